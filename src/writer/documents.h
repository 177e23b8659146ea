// The YORL map document and the YORL scenario document, byte for byte.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "model/conversion.h"
#include "model/yorl_data.h"
#include "writer/output_file.h"
#include "writer/text_out.h"

class SourceFiles;

/// Writes the map document of the model. Neither flushes nor closes the output.
void write_map_document(TextOut& out, const YORLData& model);

/// Writes the scenario document, with the map document in its middle. Neither flushes nor
/// closes the output.
void write_scenario_document(TextOut& out, const YORLData& model);

/// Writes the document of a conversion (the scenario document, or the map document) next to the
/// source at source_path, or in output_folder when one is given, under the conversion's output
/// suffix (output_path), with write_output_file: false on any failure, with error (when given)
/// telling why; an earlier output then stays as it was. A missing output folder, and the folders
/// above it, are made first.
bool write_conversion_document(Conversion conversion, const std::string& source_path,
                               const YORLData& model, FileOps& ops, std::error_code* error,
                               const std::string& output_folder = {});

/// What a caller does with the filled model once a conversion has written its document (a picture
/// of the map beside it): given the conversion, the model and the document's path, it returns
/// true, or false with reason telling why it failed. A failure fails the conversion; the document
/// stays.
using AfterDocument = std::function<bool(Conversion conversion, const YORLData& model,
                                         const std::string& document_path, std::string& reason)>;

/// How a conversion reads and writes; the defaults are the product's.
struct ConvertOptions {
    /// The scramble mask of packed VARN chunks (0 to 0x7F). By default the build setting, and
    /// for a file whose first packed chunk fails with it, the mask found from its check value.
    std::optional<std::uint8_t> scramble_mask;
    /// The file calls used for the output document; null for the operating system's own.
    FileOps* file_ops = nullptr;
    /// Called with the filled model once the document is written (a picture beside it); empty
    /// for nothing. Its failure fails the conversion and keeps the document.
    AfterDocument after_document;
    /// How a failure's reason names the command that reads a file of another kind: the dialog's
    /// buttons or the tool's --command.
    CommandNames command_names = CommandNames::buttons;
    /// The folder the document is written into (made when missing); empty for the source's own.
    std::string output_folder{};
    /// Where the source is opened; null for the operating system's files. A front end that
    /// keeps its sources elsewhere (the web edition) names each source as its user knows it.
    SourceFiles* source_files = nullptr;
};

/// The end every conversion shares once its model is filled: writes the document
/// (write_conversion_document with the options' file calls and folder), then runs the options'
/// after_document. Sets the outcome's document_path, and its status: converted, or output_failed
/// with the reason why. Returns whether it converted.
bool write_document_of(Conversion conversion, const std::string& source_path, const YORLData& model,
                       const ConvertOptions& options, ConversionOutcome& outcome);

/// Latin-1 to UTF-8, up to the first zero byte, into out (which is replaced).
void latin1_to_utf8(std::string_view text, std::string& out);
