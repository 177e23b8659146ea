// Why a VARN load failed: one value, set where the failure happens and carried out of the loads
// unchanged. The status codes of the container and the sections, and the texts the tool and the
// dialogs show, are all derived from it.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

/// Open errors of the container, as the scenario load's message tells them apart.
inline constexpr std::int16_t CHUNK_ERR_MEMORY = -10;
inline constexpr std::int16_t CHUNK_ERR_NOFILE = -11;
inline constexpr std::int16_t CHUNK_ERR_READ = -12;
inline constexpr std::int16_t CHUNK_ERR_MAGIC = -13;
inline constexpr std::int16_t CHUNK_ERR_OLD = -14;
inline constexpr std::int16_t CHUNK_ERR_NEW = -15;
/// Section errors: a chunk missing, short or failing its check value, or a buffer that could
/// not be had.
inline constexpr std::int16_t LOAD_ERR_DATA = -2;
inline constexpr std::int16_t LOAD_ERR_MEMORY = -4;

/// The number of scramble masks: every byte with bit 7 clear.
inline constexpr unsigned kScrambleMasks = 128;
/// A set of scramble masks, mask n at bit n.
using ScrambleMasks = std::bitset<kScrambleMasks>;

/// What failed.
enum class VarnFailure : std::uint8_t {
    none,
    /// The file cannot be opened.
    no_file,
    /// The magic is not the one of the kind of file loaded.
    not_this_kind,
    older_version,
    newer_version,
    /// The file header or the chunk table is short.
    chunk_table_short,
    /// The chunk table has no bytes, which cannot be held.
    chunk_table_empty,
    /// The chunk table has no entry with the chunk's id and key.
    missing_chunk,
    /// The system refused to move to the chunk's place (offset: that place).
    chunk_unreachable,
    /// The file ends inside the chunk's header (offset: where reading stopped).
    chunk_header_short,
    /// The chunk table puts the chunk at or past the end of the file (offset: its place;
    /// file_size: the file's length).
    chunk_beyond_end,
    /// A chunk's data end before its reader has what it needs.
    short_chunk,
    /// A packed chunk's check value is missing or does not agree with its packets.
    check_value,
    out_of_memory,
    /// A city count below 0, which no city table can be made for.
    negative_city_count,
    /// The chunk's records contradict themselves (detail says how).
    bad_data,
    /// The check value of the first packed chunk agrees with no scramble mask.
    no_scramble_mask,
    /// It agrees with several, and the file loads with each (masks names them).
    several_scramble_masks,
    /// It agrees with several (masks names them), and the file fails to load with each.
    masks_all_fail,
};

/// A load's failure; what is none after a load that succeeded.
struct [[nodiscard]] VarnLoadFailure {
    VarnFailure what = VarnFailure::none;
    /// The chunk being read (its four-character id as four_cc gives it), 0 when none was.
    std::uint32_t chunk = 0;
    /// Whether that chunk is packed.
    bool packed = false;
    /// The byte of the file where the failure was found, when it is known: where reading stood
    /// when it failed, where the check value was to be read, or the place that could not be
    /// reached.
    std::optional<std::uint64_t> offset;
    /// For chunk_beyond_end: the length of the file.
    std::uint64_t file_size = 0;
    /// For bad_data: what is wrong, in a few words.
    std::string_view detail;
    /// For no_file: the open's error.
    std::error_code open_error;
    /// For several_scramble_masks and masks_all_fail: the masks the check value agrees with.
    ScrambleMasks masks;

    bool failed() const { return what != VarnFailure::none; }
};

/// A failure of what, not yet placed in a chunk.
[[nodiscard]] inline VarnLoadFailure varn_failure(VarnFailure what, std::string_view detail = {}) {
    VarnLoadFailure failure;
    failure.what = what;
    failure.detail = detail;
    return failure;
}

/// The status code a failure has: 0, a CHUNK_ERR code for a file the container refuses (its
/// memory error when the container itself could not be held), or LOAD_ERR_DATA or
/// LOAD_ERR_MEMORY for a failure inside a chunk.
[[nodiscard]] std::int16_t status_code(const VarnLoadFailure& failure);

/// The reason the scenario load's message ends with, for a status code.
std::string_view load_error_reason(std::int16_t status);

/// The "File Error!" message of a scenario that did not load.
std::string scenario_load_error_text(const std::string& path, const VarnLoadFailure& failure);

/// Why a file did not load, in a few words, for the tool and the dialogs: "no such file", "not
/// a VARN map file", "the CITY chunk fails its check value", ...
std::string failure_reason(const VarnLoadFailure& failure, bool scenario_file);
