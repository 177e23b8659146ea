// One item of the command-line tool's batch: a file converted with the tool's "yorl-convert: "
// lines for standard error, or a folder's problem in such a line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "batch/batch.h"
#include "model/conversion.h"
#include "varn/message_sink.h"

class SourceFiles;

/// What one item of a batch left for the terminal.
struct ConversionResult {
    bool failed = true;
    std::optional<std::string> report;  // the report text, byte for byte; none for a folder
    /// For standard error: the VARN reader's messages in order (without the warnings when
    /// quiet), then the line "yorl-convert: PATH: N consistency warnings" when there were any,
    /// the line "yorl-convert: PATH: scramble mask 0xNN, found from the check values" when the
    /// mask was found, and for a failure the line "yorl-convert: PATH: REASON", each followed by
    /// a line feed. PATH is shown as path_for_terminal shows it.
    std::string messages;
    /// A conversion that repaired the file's consistency (with warnings) and converted.
    bool repaired = false;
    /// An item that is neither converted nor failed (a folder with nothing to convert).
    bool skipped = false;
    /// A file that failed for want of memory (its conversion or its picture): a batch of
    /// several jobs converts it again alone.
    bool out_of_memory = false;
};

/// A line of the tool's standard error: "yorl-convert: PATH: TEXT" and a line feed, PATH as
/// path_for_terminal shows it.
std::string tool_line(std::string_view path, std::string_view text);

/// Keeps the VARN reader's messages as the tool writes them: one after another in messages,
/// each followed by a line feed. When quiet, the warnings are left out (the line that counts
/// them stands for them).
class ToolMessageSink : public MessageSink {
  public:
    ToolMessageSink(std::string& messages, bool quiet) : messages_(messages), quiet_(quiet) {}
    void warning(std::string_view check, std::string_view file, int line) override;
    void load_error(std::string_view title, std::string_view text) override;

  private:
    std::string& messages_;
    bool quiet_;
};

/// The tool's lines after the reader's messages for the conversion of the file at path that
/// ended in outcome (its reason worded for the tool): "N consistency warnings" when there were
/// any, the scramble mask found, and for a failure its reason on the line of the path
/// failure_path names.
std::string outcome_lines(Conversion conversion, const std::string& path,
                          const ConversionOutcome& outcome, const std::string& output_folder = {});

/// The outcome of a conversion that named the dialogs' buttons, worded as the tool words it: a
/// file that is of another format names the tool's option for it. files opens the source as the
/// conversion opened it (the system's when null).
ConversionOutcome outcome_for_tool(Conversion conversion, const std::string& path,
                                   ConversionOutcome outcome, SourceFiles* files = nullptr);

/// Whether a picture of the map is written beside each document, and within how many pixels.
struct PictureRequest {
    bool wanted = false;
    /// 0 for the default size; N fits the picture within N x N pixels.
    std::int32_t fit = 0;
};

/// Runs one conversion of a file, with the scramble mask given, or without one the build's, or
/// the one found from the file's check values, and with the picture asked for beside its
/// document. The document goes into output_folder (made when missing), or for an empty one
/// beside the source. The reason line of a failure names the source, or the document when it is
/// the document (or its picture) that could not be written. A picture that is not written fails
/// the file, and the report stays the conversion's own: the document was written. quiet leaves
/// the warnings themselves out of the messages: the line that counts them stands for them. A file
/// that runs out of memory fails with the reason "out of memory".
ConversionResult convert_one(Conversion conversion, const std::string& path,
                             std::optional<std::uint8_t> scramble_mask, bool quiet = false,
                             const PictureRequest& picture = {},
                             const std::string& output_folder = {});

/// The words for a file named whose extension names no conversion.
inline constexpr const char* kNotASource = "skipped: not a kol, kos, map or scn file";

/// The result of an item that is not a file to convert, skipped or failed: a folder's problem,
/// a file of a folder skipped for the command, or a file named whose extension names no
/// conversion (kNotASource), each on standard error.
ConversionResult folder_result(const BatchItem& item);

/// The result of a file whose document in output_folder is the one of the file at first, given
/// before it (BatchOutputs::taken_by): failed and not converted, with the line "yorl-convert:
/// PATH: not converted: FIRST, given before it, writes the same document DOCUMENT".
ConversionResult taken_document_result(Conversion conversion, const std::string& path,
                                       const std::string& output_folder, const std::string& first);
