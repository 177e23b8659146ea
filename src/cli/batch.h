// Batch conversion for the command-line tool: choosing the command for a file, collecting the
// files of directories, and running conversions in parallel with their output kept in order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The dialog's six commands.
enum class Command {
    kolt_map,
    kolt_scenario,
    kolt_map_from_scenario,
    varn_map,
    varn_scenario,
    varn_map_from_scenario,
};

/// The command's name on the command line ("kolt-map", ...).
std::string_view command_name(Command command);
std::optional<Command> command_from_name(std::string_view name);
/// The command a file's extension asks for (kol, kos, map, scn; any letter case), if any.
std::optional<Command> command_for_path(std::string_view path);
/// A scramble mask given as decimal or 0x-hex, 0 to 127.
std::optional<std::uint8_t> parse_scramble_mask(std::string_view text);

/// The files to convert, in argument order: a file stands for itself, a directory for its files
/// with one of the four extensions, sorted by name (descending into subdirectories when
/// recursive, each directory's entries sorted by name).
std::vector<std::string> expand_arguments(const std::vector<std::string>& arguments, bool recursive);

/// What one conversion left for the terminal.
struct ConversionResult {
    bool ok = false;
    std::string report;               // the report text, byte for byte
    std::vector<std::string> messages;  // the VARN reader's messages, in order
};

/// Runs one conversion of a file with a command.
ConversionResult convert_one(Command command, const std::string& path, std::uint8_t scramble_mask);

/// The document a command writes for a file: the path less its last four characters, with the
/// command's suffix.
std::string output_of(Command command, const std::string& path);

/// No earlier index.
inline constexpr std::size_t kNoEarlier = static_cast<std::size_t>(-1);

/// For each file, the nearest earlier file in the list whose conversion writes the same document
/// (the same file given twice, or a.kol beside a.map), or kNoEarlier. Paths are compared after
/// making them absolute and removing "." and ".." steps.
std::vector<std::size_t> same_output_before(const std::vector<Command>& commands,
                                            const std::vector<std::string>& files);

/// Runs convert for every index 0 .. count - 1 on up to jobs threads and hands each result to
/// deliver in index order, as soon as it and every earlier one are done. The calling thread is one
/// of the jobs; deliver may run on any of them, but never two deliveries at once. An index i with
/// after[i] not kNoEarlier starts converting only once index after[i] is done, so that a later
/// file's document replaces an earlier one's, as one job at a time would leave it; after may be
/// empty, for no such order.
void run_in_order(std::size_t count, unsigned jobs,
                  const std::function<ConversionResult(std::size_t)>& convert,
                  const std::function<void(std::size_t, ConversionResult&)>& deliver,
                  const std::vector<std::size_t>& after = {});
