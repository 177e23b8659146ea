// The three VARN conversions behind the dialog's VARN buttons and the command-line tool.
#pragma once

#include <string>

#include "model/conversion.h"
#include "model/report_text.h"
#include "varn/message_sink.h"
#include "writer/documents.h"
#include "writer/output_file.h"

/// Converts the VARN file at path into the document, written next to it under the document's
/// output suffix, and returns the outcome. The report becomes "File Converted\n\n" followed by
/// the output path, or "Conversion Failed\n\n" when the file does not load or the output cannot
/// be written (no file is left then, and an earlier output stays as it was). The reader's
/// warnings, and the load error of a scenario, go to the sink; the outcome counts the warnings.
/// The scramble mask is options' (0 to 0x7F); without one, the build's mask is used and, when the
/// file's first packed chunk fails with it, the mask is found from its check value: the outcome
/// then names it. After a failure the outcome's reason says why, in a few words: the open's
/// error for a file that cannot be opened, the container's refusal ("not a VARN map file", ...),
/// the chunk that is missing, short, fails its check value or holds bad data, or the failed file
/// call's error for the output, or what options' after_document (called once the document is
/// written) said went wrong; the document then stays.
ConversionOutcome convert_varn(Document document, const std::string& path, ReportText& report,
                               MessageSink& sink, const ConvertOptions& options = {});
