// The words of a conversion's outcome that every display lays out: the reason, the failed
// document, the warnings and the mask note.
#include "commands/outcome_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/conversions.h"

namespace {

ConversionOutcome outcome(ConversionStatus status, std::string reason, std::size_t warnings = 0,
                          std::optional<std::uint8_t> mask = std::nullopt) {
    ConversionOutcome o;
    o.status = status;
    o.reason = std::move(reason);
    o.warnings = warnings;
    o.found_mask = mask;
    return o;
}

}  // namespace

TEST(outcome_text, words_of_each_outcome) {
    constexpr ConversionStatus kDone = ConversionStatus::converted;
    constexpr ConversionStatus kSource = ConversionStatus::source_failed;
    constexpr ConversionStatus kOutput = ConversionStatus::output_failed;
    const struct {
        const char* name;
        Conversion conversion;
        ConversionOutcome outcome;
        const char* reason;
        const char* warnings;
        const char* warnings_repaired;
        const char* repaired_note;
        const char* mask_note;
        const char* failure_path;  // of the source "maps/w.scn"; "" when it converted
    } cases[] = {
        {"converted", kVarnScenario, outcome(kDone, ""), "", "", "", "", "", ""},
        // A converted file's reason is not shown, whatever it holds.
        {"converted, stray reason", kVarnMap, outcome(kDone, "ignored"), "", "", "", "", "", ""},
        {"one warning", kVarnScenario, outcome(kDone, "", 1), "", "1 consistency warning",
         "1 warning repaired", "the scenario was repaired as it loaded", "", ""},
        {"map with warnings", kVarnMap, outcome(kDone, "", 3), "", "3 consistency warnings",
         "3 warnings repaired", "the map was repaired as it loaded", "", ""},
        // The map of a scenario file is read from the scenario.
        {"map of a scenario", kVarnMapFromScenario, outcome(kDone, "", 2), "",
         "2 consistency warnings", "2 warnings repaired", "the scenario was repaired as it loaded",
         "", ""},
        {"mask found", kVarnMap, outcome(kDone, "", 0, 0x17), "", "", "", "",
         "scramble mask 0x17, found from the check values", ""},
        {"source failed", kKoltMap, outcome(kSource, "no such file"), "no such file", "", "", "",
         "", "maps/w.scn"},
        // A file that did not load was not repaired into anything.
        {"source failed with warnings", kVarnScenario, outcome(kSource, "bad data", 2), "bad data",
         "2 consistency warnings", "", "", "", "maps/w.scn"},
        // The document was not written: the failure names it, and the load was repaired.
        {"output failed", kVarnScenario, outcome(kOutput, "read-only", 1, 0x7F), "read-only",
         "1 consistency warning", "", "the scenario was repaired as it loaded",
         "scramble mask 0x7F, found from the check values", "maps/w_YORL_SCN"},
        {"output failed, map", kKoltMap, outcome(kOutput, "disk full"), "disk full", "", "", "", "",
         "maps/w_YORL"},
    };
    const std::string source = "maps/w.scn";
    for (const auto& c : cases) {
        const OutcomeWords words = outcome_words(c.conversion, c.outcome);
        EXPECT_EQ(words.failed, c.outcome.status != kDone) << c.name;
        EXPECT_EQ(words.reason, c.reason) << c.name;
        EXPECT_EQ(words.warnings, c.warnings) << c.name;
        EXPECT_EQ(words.warnings_repaired, c.warnings_repaired) << c.name;
        EXPECT_EQ(words.repaired_note, c.repaired_note) << c.name;
        EXPECT_EQ(words.mask_note, c.mask_note) << c.name;
        const std::optional<std::string> document =
            failed_document(c.conversion, source, c.outcome);
        EXPECT_EQ(document.has_value(), c.outcome.status == kOutput) << c.name;
        if (words.failed) {
            EXPECT_EQ(failure_path(c.conversion, source, c.outcome), c.failure_path) << c.name;
            if (document) {
                EXPECT_EQ(*document, c.failure_path) << c.name;
            }
        }
    }
}
