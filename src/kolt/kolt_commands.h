// The three KOLT conversions behind the dialog's KOLT buttons and the command-line tool.
#pragma once

#include <string>

#include "model/conversion.h"
#include "model/report_text.h"
#include "writer/documents.h"
#include "writer/output_file.h"

/// Converts the KOLT file at path into the document, written next to it under the document's
/// output suffix, and returns the outcome. The report becomes the header line ("** Map File
/// **\r\n", "** Scenario File **\r\n" or "** Scenario File (Source For Map) **\r\n") followed
/// by the summary, or "File Error" when the source cannot be read whole or the output cannot be
/// written. After a failure the outcome's reason says why, in a few words: the open's error for
/// a source that cannot be opened; for one that cannot be read, the value the reader refused
/// with its byte, or the part of the file and the byte where the stream ended; the failed file
/// call's error for the output, or what options' after_document (called once the document is
/// written) said went wrong; the document then stays. A KOLT file has no scramble mask and raises
/// no warnings.
ConversionOutcome convert_kolt(Document document, const std::string& path, ReportText& report,
                               const ConvertOptions& options = {});
