// Batch conversion, for the command-line tool and the dialogs alike: parsing the scramble mask,
// collecting the files of directories, the conversion each file is given, and running
// conversions in parallel with their output kept in order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/conversion.h"

/// A scramble mask given as decimal or 0x-hex, 0 to 127.
std::optional<std::uint8_t> parse_scramble_mask(std::string_view text);

/// One item of a batch: a file to convert, or a folder that gives none, with why.
struct BatchItem {
    std::string path;
    /// Empty for a file to convert; else why the folder gives no file ("permission denied",
    /// "no files to convert").
    std::string problem;
    /// Whether the problem is an error (a folder that cannot be listed is; one with nothing to
    /// convert is not).
    bool error = false;

    bool is_file() const { return problem.empty(); }
    friend bool operator==(const BatchItem&, const BatchItem&) = default;
};

/// The items of a batch, in argument order: a file stands for itself, a directory for its files
/// with one of the four extensions, sorted by name (descending into subdirectories when
/// recursive, each directory's entries sorted by name). A directory that cannot be listed is an
/// item with the error's reason; a directory argument without a file to convert is an item that
/// says so.
std::vector<BatchItem> expand_arguments(const std::vector<std::string>& arguments, bool recursive);

/// The items of a batch with what each of them is converted with.
struct BatchPlan {
    std::vector<BatchItem> items;
    /// For each item, its conversion; none for an item that is not a file to convert, for a file
    /// that is not there ("no such file") and for a file whose extension names no conversion.
    std::vector<std::optional<Conversion>> conversions;
    /// The first file whose extension names no conversion (its index), or none.
    std::optional<std::size_t> first_unknown;
    /// How many items are files with a conversion.
    std::size_t converting = 0;
    /// How many items are files (the others are folders that give none).
    std::size_t files = 0;

    std::vector<std::string> paths() const;
};

/// expand_arguments, then each file's conversion: the command given, or else the one its
/// extension names. A file whose extension names none and that is not there is "no such file",
/// an error; one that is there is left without a conversion (the tool refuses the run, the dialog
/// skips the file). When the arguments give no file at all, every folder's problem is an error.
BatchPlan plan_batch(const std::vector<std::string>& arguments, bool recursive,
                     std::optional<Conversion> command = std::nullopt);

/// A path as the tool's own lines show it: its control characters (C0, DEL and the UTF-8 C1
/// ones) escaped as \n, \t, \r or \xNN for each byte, so that a file name neither breaks a
/// line in two nor drives a terminal; every other byte as it is.
std::string path_for_terminal(std::string_view path);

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
};

/// Whether a picture of the map is written beside each document, and within how many pixels.
struct PictureRequest {
    bool wanted = false;
    /// 0 for the default size; N fits the picture within N x N pixels.
    std::int32_t fit = 0;
};

/// Runs one conversion of a file, with the scramble mask given, or without one the build's, or
/// the one found from the file's check values, and with the picture asked for beside its
/// document. The reason line of a failure names the source, or the document when it is the
/// document (or its picture) that could not be written. quiet leaves the warnings themselves out
/// of the messages: the line that counts them stands for them.
ConversionResult convert_one(Conversion conversion, const std::string& path,
                             std::optional<std::uint8_t> scramble_mask, bool quiet = false,
                             const PictureRequest& picture = {});

/// The result of an item that is not a file to convert: its problem on standard error.
ConversionResult folder_result(const BatchItem& item);

/// Whether nothing is found at path (a link that leads nowhere neither): such a file is "no
/// such file" whatever its extension.
bool nothing_at(const std::string& path);

/// The line break of standard output: this system's.
#ifdef _WIN32
inline constexpr std::string_view kOutputLineBreak = "\r\n";
#else
inline constexpr std::string_view kOutputLineBreak = "\n";
#endif

/// A report as standard output receives it: its lines ended with kOutputLineBreak and one more
/// after it. When several files convert (named), a line "==> PATH <==" (PATH as
/// path_for_terminal shows it) before it, and before
/// that an empty line unless it is the first report printed.
std::string report_output(std::string_view report, const std::string& path, bool named, bool first);

/// No earlier index.
inline constexpr std::size_t kNoEarlier = static_cast<std::size_t>(-1);

/// For each file, the nearest earlier file in the list whose conversion writes the same document
/// (the same file given twice, a.kol beside a.map, or a file reached through a link to its
/// folder), or kNoEarlier; an entry without a conversion writes nothing. Documents are the same
/// when their names are and their folders are one folder: folders are compared by their real
/// paths, with every link, "." and ".." resolved (a folder that does not exist, by its absolute
/// path without "." and ".." steps).
std::vector<std::size_t> same_output_before(
    const std::vector<std::optional<Conversion>>& conversions,
    const std::vector<std::string>& files);

/// Runs convert for every index 0 .. count - 1 on up to jobs threads and hands each result to
/// deliver in index order, as soon as it and every earlier one are done. The calling thread is one
/// of the jobs; deliver may run on any of them, but never two deliveries at once. An index i with
/// after[i] not kNoEarlier starts converting only once index after[i] is done, so that a later
/// file's document replaces an earlier one's, as one job at a time would leave it; after may be
/// empty, for no such order. A file whose convert throws std::bad_alloc is delivered as a failed
/// result without messages; a thread that cannot be started, or that finds no memory before its
/// first file, leaves the files to the others.
void run_in_order(std::size_t count, unsigned jobs,
                  const std::function<ConversionResult(std::size_t)>& convert,
                  const std::function<void(std::size_t, ConversionResult&)>& deliver,
                  const std::vector<std::size_t>& after = {});
