// yorl-convert: converts VARN and KOLT maps and scenarios from the command line, the same way the
// dialog's six commands do, for batches of files and on machines without a display. Here are its
// options and its run: the batch's plan, run in order on its jobs, each file's lines and report
// written as they come, and the summary. What it makes of one file is in tool_conversion.h, how
// its lines and standard output look in tool_output.h.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "batch/batch.h"
#include "cli/scramble_mask.h"
#include "cli/tool_conversion.h"
#include "cli/tool_output.h"
#include "model/conversion.h"
#include "platform/terminal.h"
#include "writer/output_file.h"

namespace {

constexpr int kUsageError = 2;
// Where the help's descriptions start.
constexpr std::size_t kHelpColumn = 24;

// A one-line progress bar on standard error, redrawn in place; cleared before any other text
// goes to standard error so the two never mix on one line.
class Progress {
  public:
    Progress(bool enabled, std::size_t total) : enabled_(enabled), total_(total) {}
    void clear() {
        if (enabled_)
            std::fputs("\r\033[K", stderr);
    }
    void show(std::size_t done) {
        if (!enabled_)
            return;
        constexpr int kWidth = 30;
        const int filled = static_cast<int>(done * kWidth / total_);
        std::fprintf(stderr, "\r[%.*s%*s] %zu/%zu", filled, "##############################",
                     kWidth - filled, "", done, total_);
        std::fflush(stderr);
    }

  private:
    bool enabled_;
    std::size_t total_;
};

// What --help prints after the options: the exit statuses and three examples. The same text on
// every system (names without a folder read the same on each).
constexpr const char* kExamples =
    "  yorl-convert island.kol\n"
    "      writes the map document island_YORL beside the file\n"
    "  yorl-convert --recursive --quiet maps\n"
    "      converts every .kol, .kos, .map and .scn file in the folder maps and in\n"
    "      its subfolders, printing only the failures\n"
    "  yorl-convert --command varn-map-from-scenario invasion.scn\n"
    "      writes the scenario's map alone: invasion_YORL_SCN_M";

std::string help_footer() {
    return std::string(
               "Exit status:\n"
               "  0  every file converted\n"
               "  1  a file could not be converted or was skipped (standard error says why),\n"
               "     there was no file to convert, or standard output could not be written\n"
               "  2  a mistake on the command line\n"
               "\n"
               "Examples:\n") +
           kExamples;
}

// A usage error: its one line on standard error, and the status that says so. What the user
// typed is shown as a path is, its control characters escaped.
int usage_error(const std::string& what) {
    write_text(stderr, "yorl-convert: " + what + "\n");
    return kUsageError;
}

// The options that take a value, as they may be typed.
constexpr std::string_view kValueOptions[] = {"--command", "--scramble-mask", "--jobs", "-j",
                                              "--picture-size"};

// The first option given an empty value ("--picture-size=", "--command ''") or none at all (the
// last argument), as typed; none when every value option has a value. The parser would take the
// next argument for the value of "--picture-size=", or say that a value is missing in words of
// its own.
std::optional<std::string_view> option_without_value(const std::vector<std::string>& arguments) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--")
            break;
        for (const std::string_view option : kValueOptions) {
            if (argument == option) {
                if (i + 1 == arguments.size() || arguments[i + 1].empty())
                    return option;
                ++i;  // the value, whatever it reads
                break;
            }
            if (option.starts_with("--") && argument.size() == option.size() + 1 &&
                argument.starts_with(option) && argument.back() == '=')
                return option;
        }
    }
    return std::nullopt;
}

// Standard output, whose writes may fail (a full disk, a closed stream, an I/O error): the first
// failure is said on standard error once, and the run's status is then 1. A broken pipe ends
// the program as the system makes it.
class StandardOutput {
  public:
    void write(std::string_view text) {
        errno = 0;
        write_text(stdout, text);
        // A write larger than the buffer goes out at once, and may fail before the flush.
        check(errno);
    }
    // Flushes what is buffered and notes a failure; true when every write so far went out.
    bool flush() {
        check(0);
        return ok_;
    }
    bool ok() const { return ok_; }

  private:
    void check(int earlier_error) {
        errno = 0;
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
            failed(errno != 0 ? errno : earlier_error);
    }
    void failed(int error) {
        if (!ok_)
            return;
        ok_ = false;
        std::clearerr(stdout);
        std::string reason = reason_for(std::error_code(error, std::generic_category()));
        if (reason.empty())
            reason = "it could not be written";
        write_text(stderr, "yorl-convert: standard output: " + reason + "\n");
    }
    bool ok_ = true;
};

// The picture's size as a plain decimal number from 1 to 4096: no sign, no space, no other base.
std::optional<std::int32_t> parse_picture_size(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || text.front() == '-' || ec != std::errc() ||
        end != text.data() + text.size() || value < 1 || value > 4096) {
        return std::nullopt;
    }
    return value;
}

// Counts an item of the batch as it is delivered.
void count_item(BatchCounts& counts, const ConversionResult& result) {
    if (result.failed)
        ++counts.failed;
    else if (result.skipped)
        ++counts.skipped;
    else if (result.repaired)
        ++counts.with_warnings;
    else
        ++counts.converted;
}

// "7 files: 5 converted (1 with consistency warnings repaired), 1 failed, 1 skipped"
std::string summary_text(const BatchCounts& counts) {
    std::string line = std::to_string(counts.items()) +
                       " files: " + std::to_string(counts.converted + counts.with_warnings) +
                       " converted";
    if (counts.with_warnings > 0)
        line +=
            " (" + std::to_string(counts.with_warnings) + " with consistency warnings repaired)";
    line += ", " + std::to_string(counts.failed) + " failed, " + std::to_string(counts.skipped) +
            " skipped";
    return line;
}

#ifdef _WIN32
// The arguments as a Windows user means them: "/?" asks for the help, as it does of Windows' own
// commands. A quoted folder that ends in a backslash ("C:\Maps\Old Campaign\", as PowerShell's
// completion writes it) reaches the program as C:\Maps\Old Campaign" (the backslash escapes the
// closing quote); no Windows name holds a quote, so a final one is dropped.
void take_windows_arguments(std::vector<std::string>& arguments) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::string& argument = arguments[i];
        if (argument == "/?")
            argument = "--help";
        else if (argument.size() > 1 && argument.back() == '"')
            argument.pop_back();
    }
}
#endif

// What the command line asks for, read and checked.
struct ToolOptions {
    std::string command_text;
    // Without --scramble-mask the mask is the build's, or the one a file's check values agree
    // with.
    std::optional<std::uint8_t> mask;
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    bool quiet = false;
    bool recursive = false;
    PictureRequest picture;
    std::string output_dir;
    std::vector<std::string> arguments;
};

// Reads the options into `options`. Returns the program's status where the run ends here: a
// usage error, the help or the version printed, or the help shown to a double-click.
std::optional<int> parse_options(std::vector<std::string> program_arguments, ToolOptions& options) {
    CLI::App app{
        "Converts VARN and KOLT maps and scenarios into YORL documents, written next to\n"
        "each source file or in the folder --output-dir names.",
        "yorl-convert"};
    // The options are the same on every system: an argument "/x" is a path, never an option (the
    // parser would take it for one on Windows by default).
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", std::string("yorl-convert ") + YORL_VERSION);
    app.footer(help_footer());
    // The help reads in an 80-column terminal: each option's value has a name of its own, and the
    // descriptions are broken into lines that start in one column.
    app.get_formatter()->column_width(kHelpColumn);

    std::string mask_text;
    std::vector<std::string> conversion_names;
    for (const Conversion conversion : kConversions) {
        conversion_names.emplace_back(conversion.name());
    }

    app.add_option("--command", options.command_text,
                   "the conversion: kolt-map, kolt-scenario,\n"
                   "kolt-map-from-scenario, varn-map, varn-scenario or\n"
                   "varn-map-from-scenario (default: from each file's\n"
                   "extension: kol, kos, map, scn)")
        ->option_text("CMD")
        ->check(CLI::IsMember(conversion_names));
    CLI::Option* mask_option =
        app.add_option("--scramble-mask", mask_text,
                       "scramble mask of packed VARN chunks, 0 to 127,\n"
                       "decimal or 0x-hex (default: the build's setting, or\n"
                       "for a file whose check values fail with it, the mask\n"
                       "found from them)");
    mask_option->option_text("MASK");
    app.add_option("--jobs,-j", options.jobs,
                   "conversions run at once, 1 to 1024 (default: the\n"
                   "number of cores)")
        ->option_text("N")
        ->check(CLI::Range(1u, 1024u));
    app.add_flag("--quiet,-q", options.quiet, "print only the failures");
    app.add_flag("--recursive,-r", options.recursive,
                 "descend into subdirectories of directory arguments");
    std::string picture_size_text;
    CLI::Option* picture_option = app.add_flag("--picture", options.picture.wanted,
                                               "also write a PNG picture of the map beside each\n"
                                               "document (its name plus .png)");
    CLI::Option* picture_size_option =
        app.add_option("--picture-size", picture_size_text,
                       "with --picture: fit the picture within N x N pixels,\n"
                       "1 to 4096 (default: up to 512 pixels for a small map,\n"
                       "one pixel a square for a large one, at most 4096 a\n"
                       "side)");
    picture_size_option->option_text("N")->needs(picture_option);
    CLI::Option* output_dir_option =
        app.add_option("--output-dir", options.output_dir,
                       "write the documents (and pictures) in DIR, made\n"
                       "when missing, instead of beside their sources; the\n"
                       "folders below each directory argument are mirrored\n"
                       "there");
    output_dir_option->option_text("DIR");
    // A file that does not exist or cannot be opened is not a usage error: its conversion fails
    // with its own report, as the dialog's would, and the other files still convert.
    app.add_option("FILE", options.arguments,
                   "files to convert, or directories whose files to\n"
                   "convert")
        ->option_text("...");
    // An option the tool does not know is a usage error of its own, named as such; left to the
    // parser, a lone one would read as a missing FILE.
    app.allow_extras();

    // Started by a double-click, the tool would flash a window that closes at once: it shows
    // how it is used instead, until a key is pressed.
    if (program_arguments.size() == 1 && console_is_own()) {
        write_text(stdout, app.help());
        wait_for_key(
            "\nyorl-convert is a command-line tool: run it from Command Prompt or "
            "PowerShell.\nPress any key to close this window.\n");
        return kUsageError;
    }
#ifdef _WIN32
    take_windows_arguments(program_arguments);
#endif
    if (const auto option = option_without_value(program_arguments))
        return usage_error(std::string(*option) + " needs a value");
    std::vector<const char*> argv;
    for (const std::string& argument : program_arguments)
        argv.push_back(argument.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& e) {
        // --help and --version end the parse too, and print what they were asked for.
        if (e.get_exit_code() == 0) {
            std::ostringstream text;
            const int status = app.exit(e, text, text);
            StandardOutput output;
            output.write(text.str());
            return output.ok() ? status : 1;
        }
        return usage_error(path_for_terminal(e.what()));
    }
    if (const std::vector<std::string> unknown = app.remaining(); !unknown.empty())
        return usage_error("unknown option " + path_for_terminal(unknown.front()));
    if (options.arguments.empty())
        return usage_error("FILE is required: give the files or folders to convert");
    if (picture_size_option->count() > 0) {
        const auto parsed = parse_picture_size(picture_size_text);
        if (!parsed)
            return usage_error(
                "--picture-size" +
                (picture_size_text.empty() ? "" : " " + path_for_terminal(picture_size_text)) +
                ": give a whole number from 1 to 4096");
        options.picture.fit = *parsed;
    }

    if (output_dir_option->count() > 0 && options.output_dir.empty())
        return usage_error("--output-dir: give a folder");

    if (mask_option->count() > 0) {
        const auto parsed = parse_scramble_mask(mask_text);
        if (!parsed)
            return usage_error("--scramble-mask" +
                               (mask_text.empty() ? "" : " " + path_for_terminal(mask_text)) +
                               ": give a number from 0 to 127 (decimal or 0x-hex)");
        options.mask = parsed;
    }
    return std::nullopt;
}

// What the run prints of its files as they are delivered, in order: each file's messages on
// standard error, its report on standard output, the progress bar; and what it counts of them.
class BatchPrinter {
  public:
    BatchPrinter(const ToolOptions& options, const BatchPlan& plan, const BatchOutputs& outputs,
                 const std::vector<std::string>& files)
        : options_(options),
          plan_(plan),
          outputs_(outputs),
          files_(files),
          progress_(!options.quiet && files.size() > 1 && stderr_is_terminal(), files.size()),
          // With several files each report is preceded by the name of its source.
          named_(plan.converting > 1) {}

    // Prints item i's lines and report, and counts it.
    void print(std::size_t i, ConversionResult& result) {
        const std::optional<Conversion>& conversion = plan_.conversions[i];
        // A file named whose extension names no conversion is skipped, and the run has not
        // done all it was asked: it says so even when quiet.
        const bool named_unknown = plan_.items[i].is_file() && !conversion;
        all_ok_ = all_ok_ && !result.failed && !named_unknown;
        count_item(counts_, result);
        if (!options_.quiet || result.failed || named_unknown) {
            progress_.clear();
            try {
                print_lines(i, result);
            } catch (const std::bad_alloc&) {
                std::fputs("yorl-convert: out of memory\n", stderr);
                all_ok_ = false;
            }
        }
        progress_.show(i + 1);
    }

    // Ends the run's printing: the progress bar cleared, and for several files the summary.
    // Returns the program's status.
    int finish() {
        progress_.clear();
        // Several files end with what became of them all, after the last file's lines.
        if (!options_.quiet && files_.size() > 1)
            write_text(stderr, "yorl-convert: " + summary_text(counts_) + "\n");
        return all_ok_ && output_.flush() ? 0 : 1;
    }

  private:
    void print_lines(std::size_t i, ConversionResult& result) {
        const std::optional<Conversion>& conversion = plan_.conversions[i];
        const std::string& file = files_[i];
        // A file failed with no text only where its thread had no memory left to say why.
        if (result.failed && result.messages.empty() && !result.report)
            result.messages = "yorl-convert: " + path_for_terminal(file) + ": out of memory\n";
        // Standard error is unbuffered: a file's messages, thousands of them for a damaged
        // scenario, go out with one write. In a Windows console, file names and messages are
        // written as the console shows them.
        const auto for_terminal = [&](const std::string& text) {
            const std::string document =
                conversion ? output_path(file, conversion->output_suffix(), outputs_.folders[i])
                           : std::string();
            return with_paths_for_terminal(text, {file, document});
        };
        if (errors_on_terminal_)
            write_text(stderr, for_terminal(result.messages));
        else
            write_text(stderr, result.messages);
        if (result.report) {
            std::string out = report_output(*result.report, file, named_, first_report_);
            first_report_ = false;
            if (output_on_terminal_)
                out = for_terminal(out);
            output_.write(out);
        }
    }

    const ToolOptions& options_;
    const BatchPlan& plan_;
    const BatchOutputs& outputs_;
    const std::vector<std::string>& files_;
    Progress progress_;
    const bool named_;
    // On a terminal, the paths inside the reader's messages and the reports are shown as the
    // tool's own lines show them; to a file or a pipe every byte goes as it is.
    const bool errors_on_terminal_ = is_terminal(stderr);
    const bool output_on_terminal_ = is_terminal(stdout);
    bool all_ok_ = true;
    bool first_report_ = true;
    StandardOutput output_;
    BatchCounts counts_;
};

// Converts what the options name, printing each file's lines as it is done. Returns the
// program's status.
int run_batch(const ToolOptions& options) {
    const BatchPlan plan = plan_batch(
        options.arguments, options.recursive,
        options.command_text.empty() ? std::nullopt : conversion_named(options.command_text));
    // A file whose extension names no conversion is skipped while others convert; alone, or
    // beside nothing else to convert, it is a mistake on the command line.
    if (plan.first_unknown && plan.converting == 0) {
        return usage_error(path_for_terminal(plan.items[*plan.first_unknown].path) +
                           ": unknown extension; use kol, kos, map or scn, or give --command");
    }
    const std::vector<std::string> files = plan.paths();
    const BatchOutputs outputs = plan_outputs(plan, options.output_dir);
    BatchPrinter printer(options, plan, outputs, files);
    run_in_order(
        files.size(), options.jobs,
        [&](std::size_t i) {
            const std::optional<Conversion>& conversion = plan.conversions[i];
            if (!conversion)
                return folder_result(plan.items[i]);
            if (const std::size_t first = outputs.taken_by[i]; first != kNoEarlier)
                return taken_document_result(*conversion, files[i], outputs.folders[i],
                                             files[first]);
            return convert_one(*conversion, files[i], options.mask, options.quiet, options.picture,
                               outputs.folders[i]);
        },
        // convert_one says why a file failed for want of memory; where even that takes more
        // than there is, the file has failed with no text, and its delivery says why.
        [](std::size_t) {
            ConversionResult result;
            result.out_of_memory = true;
            return result;
        },
        [&](std::size_t i, ConversionResult& result) { printer.print(i, result); },
        // One job at a time converts in argument order anyway.
        options.jobs > 1 ? outputs.after : std::vector<std::size_t>{},
        // A file that ran out of memory beside others is converted again alone after them.
        [](const ConversionResult& result) { return result.out_of_memory; });
    return printer.finish();
}

// The whole program, with its arguments in UTF-8, the program's name first.
int run(std::vector<std::string> program_arguments) {
    use_binary_standard_streams();
    ToolOptions options;
    if (const std::optional<int> status = parse_options(std::move(program_arguments), options))
        return *status;
    return run_batch(options);
}

// run, where memory that runs out outside every file's conversion (in reading the arguments,
// listing folders or printing) ends the run with that reason instead of an abort.
template <typename Arguments>
int run_in_memory(const Arguments& arguments) {
    try {
        return run(arguments());
    } catch (const std::bad_alloc&) {
        std::fputs("yorl-convert: out of memory\n", stderr);
        return 1;
    }
}

}  // namespace

#ifdef _WIN32
// Windows hands the arguments over in UTF-16, which names every file; the narrow ones would be
// in the ANSI code page.
int wmain(int argc, wchar_t** argv) {
    return run_in_memory([&] { return utf8_arguments(argc, argv); });
}
#else
int main(int argc, char** argv) {
    return run_in_memory([&] { return std::vector<std::string>(argv, argv + argc); });
}
#endif
