// The words every display shows for one conversion's outcome: the tool's lines, the dialogs'
// reason and warnings lines, the batch lines and the web page's. Each front end only lays them
// out.
#pragma once

#include <optional>
#include <string>

#include "model/conversion.h"

struct OutcomeWords {
    /// Whether the conversion failed.
    bool failed = false;
    /// After a failure, why in a few words (the conversion's reason; may be empty).
    std::string reason;
    /// "3 consistency warnings", or empty when the load raised none.
    std::string warnings;
    /// "1 warning repaired", "3 warnings repaired" for a converted file with warnings, or empty.
    std::string warnings_repaired;
    /// "the scenario was repaired as it loaded" (or the map) when warnings were raised by a load
    /// that was kept; empty otherwise, as for a file that did not load.
    std::string repaired_note;
    /// "scramble mask 0x17, found from the check values", or empty when no mask was found.
    std::string mask_note;
};

/// The words for the outcome of a conversion.
OutcomeWords outcome_words(Conversion conversion, const ConversionOutcome& outcome);

/// After a failed output, the document of the source at path that could not be written (in
/// output_folder when the conversion wrote there): a failure line names the document, not the
/// source, when the source was read but its document not written. None otherwise.
std::optional<std::string> failed_document(Conversion conversion, const std::string& path,
                                           const ConversionOutcome& outcome,
                                           const std::string& output_folder = {});

/// The path a failure line names: the failed document, or the source at path.
std::string failure_path(Conversion conversion, const std::string& path,
                         const ConversionOutcome& outcome, const std::string& output_folder = {});
