// A file chosen for a conversion that reads another kind of file.
#include "commands/other_format.h"

#include <array>
#include <memory>
#include <string_view>
#include <system_error>

#include "platform/source_file.h"

namespace {

// The length is compared first, so a start shorter than the mark, such as the 3 bytes of a tiny
// file, is no match and is not read past its end.
bool starts_with(std::span<const std::uint8_t> bytes, std::string_view mark) {
    if (bytes.size() < mark.size())
        return false;
    for (std::size_t i = 0; i < mark.size(); ++i) {
        if (bytes[i] != static_cast<std::uint8_t>(mark[i]))
            return false;
    }
    return true;
}

// The dialog's button of a conversion, without the dots of the buttons that open a chooser.
std::string_view button_name(Conversion conversion) {
    // The value of Document indexes both tables, so their order must follow that enumeration's; a
    // reordered or added enumerator needs the same change here.
    constexpr std::string_view kKolt[] = {"Convert KOLT Map", "Convert KOLT Scn",
                                          "Convert KOLT Map From Scn"};
    constexpr std::string_view kVarn[] = {"Convert VARN Map", "Convert VARN Scenario",
                                          "Convert VARN Map From Scn"};
    const auto index = static_cast<std::size_t>(conversion.document);
    return conversion.format == SourceFormat::kolt ? kKolt[index] : kVarn[index];
}

}  // namespace

std::optional<Conversion> conversion_for_start(std::span<const std::uint8_t> first_bytes) {
    if (starts_with(first_bytes, "TMAP"))
        return Conversion{SourceFormat::varn, Document::map};
    if (starts_with(first_bytes, "TSCN"))
        return Conversion{SourceFormat::varn, Document::scenario};
    return std::nullopt;
}

// The start is turned into the conversion that reads it, which is then compared with the chosen
// one. A KOLT map conversion given "TMAP" yields "a VARN map file: use Convert VARN Map" for the
// buttons, while a VARN map conversion given the same start yields nothing.
std::optional<std::string> other_format_reason(Conversion conversion,
                                               std::span<const std::uint8_t> first_bytes,
                                               CommandNames names) {
    const std::optional<Conversion> reader = conversion_for_start(first_bytes);
    if (!reader)
        return std::nullopt;
    // A scenario file is read by both scenario conversions of its format.
    if (reader->format == conversion.format &&
        reader->reads_scenario_file() == conversion.reads_scenario_file())
        return std::nullopt;
    // conversion_for_start returns no document but the map and the scenario, so these two wordings
    // cover each reader that gets here.
    std::string reason =
        reader->document == Document::map ? "a VARN map file: use " : "a VARN scenario file: use ";
    if (names == CommandNames::buttons) {
        reason += button_name(*reader);
    } else {
        reason += "--command ";
        reason += reader->name();
    }
    return reason;
}

std::optional<std::string> other_format_reason_of_file(Conversion conversion,
                                                       const std::string& path, CommandNames names,
                                                       SourceFiles* files) {
    std::error_code error;
    const std::unique_ptr<SourceFile> source =
        files != nullptr ? files->open(path, error) : open_source_file(path, error);
    // With nothing returned, convert keeps the reason the reader itself gave.
    if (!source)
        return std::nullopt;
    // A file may be shorter than the buffer, so only the bytes read are passed on; the zeros after
    // them are not judged as part of the file.
    std::array<std::uint8_t, kFormatMarkSize> start{};
    const std::size_t got = source->read(start.data(), start.size());
    return other_format_reason(conversion, std::span(start.data(), got), names);
}
