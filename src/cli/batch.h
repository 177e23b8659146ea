// Batch conversion for the command-line tool: parsing the scramble mask, collecting the
// files of directories, and running conversions in parallel with their output kept in order.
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

/// The files to convert, in argument order: a file stands for itself, a directory for its files
/// with one of the four extensions, sorted by name (descending into subdirectories when
/// recursive, each directory's entries sorted by name).
std::vector<std::string> expand_arguments(const std::vector<std::string>& arguments,
                                          bool recursive);

/// What one conversion left for the terminal.
struct ConversionResult {
    ConversionStatus status = ConversionStatus::source_failed;
    std::string report;    // the report text, byte for byte
    std::string messages;  // the VARN reader's messages in order, each followed by a line feed
};

/// Runs one conversion of a file.
ConversionResult convert_one(Conversion conversion, const std::string& path,
                             std::uint8_t scramble_mask);

/// No earlier index.
inline constexpr std::size_t kNoEarlier = static_cast<std::size_t>(-1);

/// For each file, the nearest earlier file in the list whose conversion writes the same document
/// (the same file given twice, or a.kol beside a.map), or kNoEarlier. Paths are compared after
/// making them absolute and removing "." and ".." steps.
std::vector<std::size_t> same_output_before(const std::vector<Conversion>& conversions,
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
