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

/// How a conversion reads and writes; the defaults are the product's.
struct ConvertOptions {
    /// The scramble mask of packed VARN chunks (0 to 0x7F). By default the build setting, and
    /// for a file whose check values fail with it, the mask found from them.
    std::optional<std::uint8_t> scramble_mask;
    /// The file calls used for the output document; null for the operating system's own.
    FileOps* file_ops = nullptr;
    /// Called with the filled model once the document is written (a picture beside it); empty
    /// for nothing. Its failure fails the conversion and keeps the document.
    AfterDocument after_document;
    /// How a failure's reason names the command that reads a file of another kind: the dialog's
    /// buttons or the tool's --command.
    CommandNames command_names = CommandNames::buttons;
};

/// Converts the file at path (convert_kolt or convert_varn). The report's whole content is
/// replaced with the conversion's report; the VARN reader's messages go to the sink. After a
/// failure reason (when given) receives why, in a few words ("no such file", "not a VARN map
/// file", "no space left on device", ...); for a file whose first bytes show another kind of
/// file, what it is and the command that reads it ("a VARN map file: use Convert VARN Map").
/// found_mask (when given) receives the scramble mask found from a VARN file's check values, when
/// one was.
ConversionStatus convert(Conversion conversion, const std::string& path, ReportText& report,
                         MessageSink& sink, const ConvertOptions& options = {},
                         std::string* reason = nullptr,
                         std::optional<std::uint8_t>* found_mask = nullptr);

/// convert, with everything it tells besides the report in one value: the status, the reason of
/// a failure, the scramble mask found and the number of consistency warnings the VARN reader
/// raised (every one of them, whatever the sink does with it).
ConversionOutcome convert_with_outcome(Conversion conversion, const std::string& path,
                                       ReportText& report, MessageSink& sink,
                                       const ConvertOptions& options = {});

/// The number of consistency warnings in words: "1 consistency warning", "3 consistency
/// warnings".
std::string consistency_warnings_text(std::size_t count);

/// The note that tells the user which mask was found: "scramble mask 0x17, found from the check
/// values". The tool prints it after the file's messages, the dialogs after the report.
std::string found_mask_note(std::uint8_t mask);
