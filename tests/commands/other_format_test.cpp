// A file of another kind than the conversion reads: what its first bytes say it is, and the
// command that reads it, by button and by --command; and convert() giving that reason.
#include "commands/other_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "commands/convert.h"
#include "support/conversions.h"
#include "support/files.h"
#include "support/recording_sink.h"

namespace {

using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// The span views the characters without copying them, so the text must outlive it. The length
// comes from the view, so no terminator is needed and an empty text gives an empty span.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string example(std::string_view name) {
    return read_file(std::string(YORL_SOURCE_DIR) + "/examples/" + std::string(name));
}

}  // namespace

// Each row pairs a conversion with the start of a file, and the answer depends on both: "TMAP"
// gives a reason for kVarnScenario, which does not read maps, but none for kVarnMap, which does.
TEST(other_format, the_first_bytes_name_the_file_and_the_command_that_reads_it) {
    // The first eight bytes of a real KOLT map, which name no kind, so even kVarnMap gets no
    // reason for them. They are held in a string of their own because the rows keep only views,
    // which must stay valid through the loop.
    const std::string kolt_map = example("island.kol").substr(0, 8);
    const struct {
        Conversion conversion;
        std::string_view start;
        // An empty optional, not an empty text, stands for no judgement. In each row both wordings
        // are set or both are empty, since CommandNames changes the words and not the verdict.
        std::optional<std::string> buttons;
        std::optional<std::string> options;
    } cases[] = {
        {kKoltMap, "TMAP\1\0\0\0", "a VARN map file: use Convert VARN Map",
         "a VARN map file: use --command varn-map"},
        {kKoltScenario, "TSCN\1\0\0\0", "a VARN scenario file: use Convert VARN Scenario",
         "a VARN scenario file: use --command varn-scenario"},
        {kKoltMapFromScenario, "TMAP", "a VARN map file: use Convert VARN Map",
         "a VARN map file: use --command varn-map"},
        {kVarnMap, "TSCN", "a VARN scenario file: use Convert VARN Scenario",
         "a VARN scenario file: use --command varn-scenario"},
        {kVarnScenario, "TMAP", "a VARN map file: use Convert VARN Map",
         "a VARN map file: use --command varn-map"},
        {kVarnMapFromScenario, "TMAPxxxx", "a VARN map file: use Convert VARN Map",
         "a VARN map file: use --command varn-map"},
        // The conversion reads files of that kind: the reader's own reason stands.
        {kVarnMap, "TMAP", std::nullopt, std::nullopt},
        {kVarnScenario, "TSCN", std::nullopt, std::nullopt},
        {kVarnMapFromScenario, "TSCN", std::nullopt, std::nullopt},
        // No mark, or only part of one: nothing is judged.
        {kVarnMap, kolt_map, std::nullopt, std::nullopt},
        {kKoltMap, kolt_map, std::nullopt, std::nullopt},
        {kKoltMap, "TMA", std::nullopt, std::nullopt},
        {kKoltMap, "", std::nullopt, std::nullopt},
        {kKoltMap, "tmap", std::nullopt, std::nullopt},
        {kKoltMap, "XTMAP", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Several rows share a start, so a failure is traced by the conversion as well as the
        // bytes.
        SCOPED_TRACE(std::string(c.conversion.name()) + " on \"" + std::string(c.start) + "\"");
        EXPECT_EQ(other_format_reason(c.conversion, bytes_of(c.start), CommandNames::buttons),
                  c.buttons);
        EXPECT_EQ(other_format_reason(c.conversion, bytes_of(c.start), CommandNames::options),
                  c.options);
    }
}

TEST(other_format, convert_gives_the_reason_for_a_file_of_another_kind) {
    TempDir dir;
    // Each file is stored under an extension that belies its content, so a reason naming the kind
    // can only come from the bytes: continent.kol holds a VARN map, and invasion.map a VARN
    // scenario.
    write_file(dir.file("continent.kol"), example("continent.map"));
    write_file(dir.file("invasion.map"), example("invasion.scn"));
    write_file(dir.file("island.map"), example("island.kol"));
    const struct {
        Conversion conversion;
        // The name inside the temporary folder. missing.kol is never written there, so its row
        // covers a source that cannot be opened.
        std::string file;
        CommandNames names;
        std::string reason;
    } cases[] = {
        {kKoltMap, "continent.kol", CommandNames::buttons, "a VARN map file: use Convert VARN Map"},
        {kKoltMap, "continent.kol", CommandNames::options,
         "a VARN map file: use --command varn-map"},
        {kVarnMap, "invasion.map", CommandNames::buttons,
         "a VARN scenario file: use Convert VARN Scenario"},
        // Files that show no kind, or cannot be read, keep the reader's reason.
        {kVarnMap, "island.map", CommandNames::buttons, "not a VARN map file"},
        {kKoltMap, "missing.kol", CommandNames::buttons, "no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ReportText report;
        test_support::RecordingSink sink;
        ConvertOptions options;
        // The wording travels in the options: continent.kol is converted twice, and only this
        // value makes its two reasons differ.
        options.command_names = c.names;
        const ConversionOutcome outcome =
            convert(c.conversion, dir.file(c.file), report, sink, options);
        // A file of another kind fails as a source, like a missing one, and not as an output.
        EXPECT_EQ(outcome.status, ConversionStatus::source_failed);
        EXPECT_EQ(outcome.reason, c.reason);
    }
    // Nothing was written beside the sources.
    EXPECT_EQ(dir.entries(),
              (std::vector<std::string>{"continent.kol", "invasion.map", "island.map"}));
}
