// Any of the six conversions through one call.
#include "commands/convert.h"

#include "kolt/kolt_commands.h"
#include "varn/varn_commands.h"

ConversionStatus convert(Conversion conversion, const std::string& path, ReportText& report,
                         MessageSink& sink, const ConvertOptions& options, std::string* reason,
                         std::optional<std::uint8_t>* found_mask) {
    SystemFileOps system;
    FileOps& file_ops = options.file_ops != nullptr ? *options.file_ops : system;
    switch (conversion.format) {
        case SourceFormat::kolt:
            return convert_kolt(conversion.document, path, report, file_ops, reason,
                                options.after_document);
        case SourceFormat::varn:
            return convert_varn(conversion.document, path, report, sink, options.scramble_mask,
                                file_ops, reason, found_mask, options.after_document);
    }
    return ConversionStatus::source_failed;
}

std::string found_mask_note(std::uint8_t mask) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string note = "scramble mask 0x";
    note += kDigits[mask >> 4];
    note += kDigits[mask & 0xF];
    note += ", found from the check values";
    return note;
}
