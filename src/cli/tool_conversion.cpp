// The tool's conversion of one file: the reader's messages kept as the tool writes them, and
// the "yorl-convert: " lines that say what became of the file.
#include "cli/tool_conversion.h"

#include <new>
#include <optional>
#include <string_view>

#include "cli/tool_output.h"
#include "commands/convert.h"
#include "commands/other_format.h"
#include "commands/outcome_text.h"
#include "picture/png_file.h"
#include "varn/message_sink.h"
#include "writer/output_file.h"

namespace {

// The reason of a conversion, or the end of a picture's, that ran out of memory.
constexpr std::string_view kOutOfMemory = "out of memory";

// convert_one, where running out of memory throws.
ConversionResult convert_one_file(Conversion conversion, const std::string& path,
                                  std::optional<std::uint8_t> scramble_mask, bool quiet,
                                  const PictureRequest& picture, const std::string& output_folder) {
    ConversionResult result;
    ReportText report;
    ToolMessageSink sink(result.messages, quiet);
    ConvertOptions options;
    options.scramble_mask = scramble_mask;
    options.command_names = CommandNames::options;
    options.output_folder = output_folder;
    // Why the picture was not written. The document is written by then: the conversion keeps
    // its own report, and the tool's line alone says what became of the picture.
    std::optional<std::string> picture_failure;
    bool picture_ran_out = false;
    if (picture.wanted) {
        options.after_document = [&picture, &picture_failure, &picture_ran_out](
                                     Conversion done, const YORLData& model,
                                     const std::string& document, std::string&) {
            std::string out_of_memory = picture_path(document) + " not written: out of memory";
            try {
                SystemFileOps file_ops;
                std::string why;
                if (!write_document_picture(done.writes_scenario_document(), model, document,
                                            picture.fit, file_ops, why))
                    picture_failure = std::move(why);
            } catch (const std::bad_alloc&) {
                picture_failure = std::move(out_of_memory);
            }
            picture_ran_out = picture_failure && picture_failure->ends_with(kOutOfMemory);
            return true;
        };
    }
    const ConversionOutcome outcome = convert(conversion, path, report, sink, options);
    result.failed = outcome.status != ConversionStatus::converted || picture_failure.has_value();
    result.repaired = !result.failed && outcome.warnings > 0;
    result.out_of_memory =
        (outcome.status != ConversionStatus::converted && outcome.reason == kOutOfMemory) ||
        picture_ran_out;
    result.report = report.str();
    result.messages += outcome_lines(conversion, path, outcome, output_folder);
    // A picture that was not written comes after the document was: the outcome is no failure.
    if (outcome.status == ConversionStatus::converted && picture_failure) {
        // The reason names the picture's path first, which is shown as the line's path is.
        const std::string& document = outcome.document_path;
        const std::string target = picture_path(document);
        std::string why = *picture_failure;
        if (why.starts_with(target))
            why = path_for_terminal(target) + why.substr(target.size());
        result.messages += tool_line(document, why);
    }
    return result;
}

}  // namespace

std::string tool_line(std::string_view path, std::string_view text) {
    std::string line = "yorl-convert: ";
    line += path_for_terminal(path);
    line += ": ";
    line += text;
    line += '\n';
    return line;
}

void ToolMessageSink::warning(std::string_view check, std::string_view file, int line) {
    if (quiet_)
        return;
    messages_ += assertion_text(check, file, line);
    messages_ += '\n';
}

void ToolMessageSink::load_error(std::string_view, std::string_view text) {
    messages_ += text;
    messages_ += '\n';
}

std::string outcome_lines(Conversion conversion, const std::string& path,
                          const ConversionOutcome& outcome, const std::string& output_folder) {
    const OutcomeWords words = outcome_words(conversion, outcome);
    std::string lines;
    // The warnings name no file: this line says whose they were.
    if (!words.warnings.empty())
        lines += tool_line(path, words.warnings);
    if (!words.mask_note.empty())
        lines += tool_line(path, words.mask_note);
    if (words.failed)
        lines += tool_line(failure_path(conversion, path, outcome, output_folder), words.reason);
    return lines;
}

ConversionOutcome outcome_for_tool(Conversion conversion, const std::string& path,
                                   ConversionOutcome outcome, SourceFiles* files) {
    // convert gives a file of another format this reason in place of its reader's.
    if (outcome.status != ConversionStatus::source_failed ||
        outcome.reason !=
            other_format_reason_of_file(conversion, path, CommandNames::buttons, files))
        return outcome;
    if (std::optional<std::string> reason =
            other_format_reason_of_file(conversion, path, CommandNames::options, files))
        outcome.reason = std::move(*reason);
    return outcome;
}

ConversionResult convert_one(Conversion conversion, const std::string& path,
                             std::optional<std::uint8_t> scramble_mask, bool quiet,
                             const PictureRequest& picture, const std::string& output_folder) {
    // The line of a file that ran out of memory is made before the conversion needs any, so
    // that it can be given when there is none left (the conversion's memory is given back by
    // then, but not necessarily all of what the result's texts had taken).
    std::string out_of_memory = tool_line(path, kOutOfMemory);
    try {
        return convert_one_file(conversion, path, scramble_mask, quiet, picture, output_folder);
    } catch (const std::bad_alloc&) {
        ConversionResult result;
        result.failed = true;
        result.out_of_memory = true;
        result.messages = std::move(out_of_memory);
        return result;
    }
}

ConversionResult folder_result(const BatchItem& item) {
    ConversionResult result;
    result.failed = item.error;
    result.skipped = !item.error;
    // A file is here for its extension, which names no conversion.
    const std::string_view problem =
        item.is_file() ? std::string_view(kNotASource) : std::string_view(item.problem);
    result.messages = tool_line(item.path, problem);
    return result;
}

ConversionResult taken_document_result(Conversion conversion, const std::string& path,
                                       const std::string& output_folder, const std::string& first) {
    ConversionResult result;
    result.failed = true;
    result.messages =
        "yorl-convert: " + path_for_terminal(path) +
        ": not converted: " + path_for_terminal(first) +
        ", given before it, writes the same document " +
        path_for_terminal(output_path(path, conversion.output_suffix(), output_folder)) + "\n";
    return result;
}
