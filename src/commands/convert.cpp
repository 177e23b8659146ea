// Any of the six conversions through one call.
#include "commands/convert.h"

#include <new>
#include <string_view>
#include <utility>

#include "kolt/kolt_commands.h"
#include "varn/varn_commands.h"

namespace {

// The report of a failed conversion, the same words its reader gives any failure.
std::string_view failure_report(SourceFormat format) {
    return format == SourceFormat::kolt ? "File Error" : "Conversion Failed\n\n";
}

}  // namespace

ConversionOutcome convert(Conversion conversion, const std::string& path, ReportText& report,
                          MessageSink& sink, const ConvertOptions& options) {
    // Whether the document was written when memory ran out: then it stays, and the conversion
    // failed after it (as when its picture cannot be written).
    bool document_written = false;
    std::string written_path;
    ConversionOutcome outcome;
    // Any allocation of a conversion may fail, in the reader, in building the model, in writing
    // the document or in what follows it: the conversion then fails with that reason, and the
    // memory it held is given back for the next one.
    try {
        ConvertOptions watched = options;
        if (options.after_document) {
            watched.after_document = [&](Conversion done, const YORLData& model,
                                         const std::string& document_path, std::string& why) {
                document_written = true;
                written_path = document_path;
                return options.after_document(done, model, document_path, why);
            };
        }
        switch (conversion.format) {
            case SourceFormat::kolt:
                outcome = convert_kolt(conversion.document, path, report, watched);
                break;
            case SourceFormat::varn:
                outcome = convert_varn(conversion.document, path, report, sink, watched);
                break;
        }
    } catch (const std::bad_alloc&) {
        report.assign(failure_report(conversion.format));
        outcome = ConversionOutcome{};
        outcome.status =
            document_written ? ConversionStatus::output_failed : ConversionStatus::source_failed;
        outcome.reason = "out of memory";
        outcome.document_path = std::move(written_path);
        return outcome;
    }
    // The readers tell only that the file is not theirs; its first bytes may tell what it is.
    if (outcome.status == ConversionStatus::source_failed) {
        if (std::optional<std::string> other = other_format_reason_of_file(
                conversion, path, options.command_names, options.source_files))
            outcome.reason = std::move(*other);
    }
    return outcome;
}

std::string consistency_warnings_text(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " consistency warning" : " consistency warnings");
}

std::string found_mask_note(std::uint8_t mask) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string note = "scramble mask 0x";
    note += kDigits[mask >> 4];
    note += kDigits[mask & 0xF];
    note += ", found from the check values";
    return note;
}
