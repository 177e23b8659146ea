// Any of the six conversions through one call: the dialog and the command-line tool run them
// with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "commands/other_format.h"
#include "model/conversion.h"
#include "model/report_text.h"
#include "varn/message_sink.h"
#include "writer/documents.h"
#include "writer/output_file.h"

/// Converts the file at path (convert_kolt or convert_varn) and returns the outcome. The report's
/// whole content is replaced with the conversion's report; the VARN reader's messages go to the
/// sink. A failure's reason is why in a few words ("no such file", "not a VARN map file", "out of
/// memory", ...); for a file whose first bytes show another kind of file, what it is and the
/// command that reads it ("a VARN map file: use Convert VARN Map").
ConversionOutcome convert(Conversion conversion, const std::string& path, ReportText& report,
                          MessageSink& sink, const ConvertOptions& options = {});

/// The number of consistency warnings in words: "1 consistency warning", "3 consistency
/// warnings".
std::string consistency_warnings_text(std::size_t count);

/// The note that tells the user which mask was found: "scramble mask 0x17, found from the check
/// values". The tool prints it after the file's messages, the dialogs after the report.
std::string found_mask_note(std::uint8_t mask);
