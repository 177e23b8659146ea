// The words every display shows for one conversion's outcome.
#include "commands/outcome_text.h"

#include "commands/convert.h"
#include "writer/output_file.h"

// Each field is filled only when it applies, so a front end can test for an empty string instead
// of the status. With 3 warnings a converted file gets "3 consistency warnings" and "3 warnings
// repaired"; one whose document could not be written gets the first and the repaired note, but not
// the second.
OutcomeWords outcome_words(Conversion conversion, const ConversionOutcome& outcome) {
    OutcomeWords words;
    words.failed = outcome.status != ConversionStatus::converted;
    if (words.failed)
        words.reason = outcome.reason;
    if (outcome.warnings > 0) {
        words.warnings = consistency_warnings_text(outcome.warnings);
        // A file that did not load was not repaired into anything.
        if (outcome.status != ConversionStatus::source_failed) {
            words.repaired_note = conversion.reads_scenario_file()
                                      ? "the scenario was repaired as it loaded"
                                      : "the map was repaired as it loaded";
        }
        if (!words.failed) {
            words.warnings_repaired = outcome.warnings == 1
                                          ? std::string("1 warning repaired")
                                          : std::to_string(outcome.warnings) + " warnings repaired";
        }
    }
    // The mask is told whatever the status, so a failed conversion can carry the note too.
    if (outcome.found_mask)
        words.mask_note = found_mask_note(*outcome.found_mask);
    return words;
}

std::optional<std::string> failed_document(Conversion conversion, const std::string& path,
                                           const ConversionOutcome& outcome,
                                           const std::string& output_folder) {
    if (outcome.status != ConversionStatus::output_failed)
        return std::nullopt;
    // The path is worked out again from the source, so output_folder must be the one the
    // conversion wrote to.
    return output_path(path, conversion.output_suffix(), output_folder);
}

std::string failure_path(Conversion conversion, const std::string& path,
                         const ConversionOutcome& outcome, const std::string& output_folder) {
    return failed_document(conversion, path, outcome, output_folder).value_or(path);
}
