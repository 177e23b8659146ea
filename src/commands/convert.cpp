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

ConversionStatus convert(Conversion conversion, const std::string& path, ReportText& report,
                         MessageSink& sink, const ConvertOptions& options, std::string* reason,
                         std::optional<std::uint8_t>* found_mask) {
    SystemFileOps system;
    FileOps& file_ops = options.file_ops != nullptr ? *options.file_ops : system;
    // Whether the document was written when memory ran out: then it stays, and the conversion
    // failed after it (as when its picture cannot be written).
    bool document_written = false;
    AfterDocument after_document;
    if (options.after_document) {
        after_document = [&](Conversion done, const YORLData& model,
                             const std::string& document_path, std::string& why) {
            document_written = true;
            return options.after_document(done, model, document_path, why);
        };
    }
    // Any allocation of a conversion may fail, in the reader, in building the model, in writing
    // the document or in what follows it: the conversion then fails with that reason, and the
    // memory it held is given back for the next one.
    ConversionStatus status = ConversionStatus::source_failed;
    try {
        switch (conversion.format) {
            case SourceFormat::kolt:
                status = convert_kolt(conversion.document, path, report, file_ops, reason,
                                      after_document);
                break;
            case SourceFormat::varn:
                status =
                    convert_varn(conversion.document, path, report, sink, options.scramble_mask,
                                 file_ops, reason, found_mask, after_document);
                break;
        }
    } catch (const std::bad_alloc&) {
        report.assign(failure_report(conversion.format));
        if (reason != nullptr)
            *reason = "out of memory";
        return document_written ? ConversionStatus::output_failed : ConversionStatus::source_failed;
    }
    // The readers tell only that the file is not theirs; its first bytes may tell what it is.
    if (status == ConversionStatus::source_failed && reason != nullptr) {
        if (std::optional<std::string> other =
                other_format_reason_of_file(conversion, path, options.command_names))
            *reason = std::move(*other);
    }
    return status;
}

namespace {

// Passes every message on and counts the warnings.
class CountingSink : public MessageSink {
  public:
    explicit CountingSink(MessageSink& inner) : inner_(inner) {}
    void warning(std::string_view check, std::string_view file, int line) override {
        ++warnings;
        inner_.warning(check, file, line);
    }
    void load_error(std::string_view caption, std::string_view text) override {
        inner_.load_error(caption, text);
    }
    std::size_t warnings = 0;

  private:
    MessageSink& inner_;
};

}  // namespace

ConversionOutcome convert_with_outcome(Conversion conversion, const std::string& path,
                                       ReportText& report, MessageSink& sink,
                                       const ConvertOptions& options) {
    ConversionOutcome outcome;
    CountingSink counting(sink);
    outcome.status =
        convert(conversion, path, report, counting, options, &outcome.reason, &outcome.found_mask);
    outcome.warnings = counting.warnings;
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
