// Any of the six conversions through one call.
#include "commands/convert.h"

#include "kolt/kolt_commands.h"
#include "varn/varn_commands.h"

ConversionOutcome convert(Conversion conversion, const std::string& path, ReportText& report,
                          MessageSink& sink, const ConvertOptions& options) {
    switch (conversion.format) {
        case SourceFormat::kolt:
            return convert_kolt(conversion.document, path, report, options);
        case SourceFormat::varn:
            return convert_varn(conversion.document, path, report, sink, options);
    }
    return {};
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
