// What one conversion does: the legacy format it reads and the document it writes. The dialog's
// six commands and the command-line tool's six commands are these six conversions; their names,
// output suffixes and the conversion a file extension asks for are given here once.
#pragma once

#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_names.h"

/// The legacy format of the source file.
enum class SourceFormat : std::uint8_t { kolt, varn };

/// The kind of source file read and the document written from it.
enum class Document : std::uint8_t {
    map,                // a map file into a map document
    scenario,           // a scenario file into a scenario document
    map_from_scenario,  // a scenario file into the map document of its map alone
};

/// How a conversion ended. Its report text tells the user; the status tells the caller.
enum class ConversionStatus : std::uint8_t {
    converted,      // the document was written
    source_failed,  // the source could not be opened or read whole: nothing was written
    output_failed,  // the document could not be written: an earlier output is kept
};

/// How a failure's reason names the command that reads a file: by the dialog's button or by the
/// command-line tool's --command.
enum class CommandNames : std::uint8_t { buttons, options };

/// What a conversion tells its caller besides its report text: every conversion returns one.
struct ConversionOutcome {
    ConversionStatus status = ConversionStatus::source_failed;
    /// After a failure, why in a few words ("no such file", "not a VARN map file", ...).
    std::string reason;
    /// The scramble mask found from a VARN file's check values, when one was.
    std::optional<std::uint8_t> found_mask;
    /// The consistency warnings the VARN reader raised in the load that was kept, each one
    /// counted, shown or not.
    std::size_t warnings = 0;
    /// The path of the document the conversion wrote, or tried to write; empty when the source
    /// failed and no document was begun.
    std::string document_path{};
};

/// The short reason, in lower case, that a failed file call gives: "no such file", "permission
/// denied", "no space left on device", ...; empty for no error. A failed conversion carries one
/// for the command-line tool's standard error (the report text stays the product's).
inline std::string reason_for(std::error_code error) {
    if (!error)
        return {};
    const struct {
        std::errc code;
        const char* text;
    } kShort[] = {
        {std::errc::no_such_file_or_directory, "no such file"},
        {std::errc::too_many_symbolic_link_levels, "a link loop"},
        {std::errc::is_a_directory, "is a folder"},
        {std::errc::not_enough_memory, "out of memory"},
#ifdef _WIN32
        // What Windows' refusals of a file another program holds open (a sharing or lock
        // violation) and of a read-only document stand for; the C library's words for them
        // ("Resource device", "Read-only file system") would puzzle a Windows user.
        {std::errc::device_or_resource_busy, "in use by another program"},
        {std::errc::read_only_file_system, "read-only"},
#else
        {std::errc::device_or_resource_busy, "device or resource busy"},
#endif
    };
    for (const auto& known : kShort) {
        if (error == known.code)
            return known.text;
    }
    // The system's own words otherwise ("Permission denied", "No space left on device").
    std::string text = error.message();
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

/// The reason a source file could not be opened: reason_for, where the open's refusal of
/// anything but a regular file (a pipe, a device) reads "not a regular file".
inline std::string source_open_reason(std::error_code error) {
    if (error == std::errc::invalid_argument)
        return "not a regular file";
    return reason_for(error);
}

/// The reason a document could not be written: reason_for the failed call's error, or a general
/// one where the call left none.
inline std::string output_failure_reason(std::error_code error) {
    std::string text = reason_for(error);
    return text.empty() ? "the document could not be written" : text;
}

struct Conversion {
    SourceFormat format;
    Document document;

    friend constexpr bool operator==(Conversion, Conversion) = default;

    constexpr bool reads_scenario_file() const { return document != Document::map; }
    constexpr bool writes_scenario_document() const { return document == Document::scenario; }

    /// The name on the command line: "kolt-map", "varn-map-from-scenario", ...
    constexpr std::string_view name() const {
        constexpr std::string_view kKolt[] = {"kolt-map", "kolt-scenario",
                                              "kolt-map-from-scenario"};
        constexpr std::string_view kVarn[] = {"varn-map", "varn-scenario",
                                              "varn-map-from-scenario"};
        const auto index = static_cast<std::size_t>(document);
        return format == SourceFormat::kolt ? kKolt[index] : kVarn[index];
    }

    /// What the output name adds to the source path less its last four characters: "_YORL" for
    /// the map document of a map file, "_YORL_SCN" for a scenario document, "_YORL_SCN_M" for the
    /// map document of a scenario file.
    constexpr std::string_view output_suffix() const {
        constexpr std::string_view kSuffixes[] = {"_YORL", "_YORL_SCN", "_YORL_SCN_M"};
        return kSuffixes[static_cast<std::size_t>(document)];
    }
};

/// The six conversions, in the order the command line lists them.
inline constexpr std::array<Conversion, 6> kConversions = {{
    {SourceFormat::kolt, Document::map},
    {SourceFormat::kolt, Document::scenario},
    {SourceFormat::kolt, Document::map_from_scenario},
    {SourceFormat::varn, Document::map},
    {SourceFormat::varn, Document::scenario},
    {SourceFormat::varn, Document::map_from_scenario},
}};

/// The conversion of a command-line name, if any.
constexpr std::optional<Conversion> conversion_named(std::string_view name) {
    for (const Conversion conversion : kConversions) {
        if (conversion.name() == name)
            return conversion;
    }
    return std::nullopt;
}

/// The conversion a file's extension asks for, in any letter case: kol a KOLT map, kos a KOLT
/// scenario, map a VARN map, scn a VARN scenario; none for any other extension or none at all.
inline std::optional<Conversion> conversion_for_path(std::string_view path) {
    const std::size_t slash = path.find_last_of(kFolderSeparators);
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return std::nullopt;
    }
    const std::string_view extension = path.substr(dot + 1);
    auto is = [extension](std::string_view wanted) {
        if (extension.size() != wanted.size())
            return false;
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(extension[i])) != wanted[i])
                return false;
        }
        return true;
    };
    if (is("kol"))
        return Conversion{SourceFormat::kolt, Document::map};
    if (is("kos"))
        return Conversion{SourceFormat::kolt, Document::scenario};
    if (is("map"))
        return Conversion{SourceFormat::varn, Document::map};
    if (is("scn"))
        return Conversion{SourceFormat::varn, Document::scenario};
    return std::nullopt;
}
