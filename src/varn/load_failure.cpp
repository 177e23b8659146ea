// Status codes and texts of a failed VARN load.
#include "varn/load_failure.h"

#include "model/conversion.h"

// Folds the detailed failure into the coarser codes that load_error_reason words for the user.
// Several causes share a code here; failure_reason works from the failure itself and keeps them
// apart.
std::int16_t status_code(const VarnLoadFailure& failure) {
    switch (failure.what) {
        case VarnFailure::none:
            return 0;
        case VarnFailure::no_file:
            return CHUNK_ERR_NOFILE;
        case VarnFailure::not_this_kind:
            return CHUNK_ERR_MAGIC;
        case VarnFailure::older_version:
            return CHUNK_ERR_OLD;
        case VarnFailure::newer_version:
            return CHUNK_ERR_NEW;
        case VarnFailure::chunk_table_short:
            return CHUNK_ERR_READ;
        // Grouped with the memory codes, so the load error text speaks of memory, while
        // failure_reason says that the table is empty.
        case VarnFailure::chunk_table_empty:
            return CHUNK_ERR_MEMORY;
        case VarnFailure::out_of_memory:
            // Before any chunk, it is the container that could not be held.
            return failure.chunk == 0 ? CHUNK_ERR_MEMORY : LOAD_ERR_MEMORY;
        // The status is the memory one although failure_reason words the same failure as bad data
        // in the chunk; the two texts differ on purpose of their callers' needs only in wording,
        // not in cause.
        case VarnFailure::negative_city_count:
            return LOAD_ERR_MEMORY;
        case VarnFailure::missing_chunk:
        case VarnFailure::chunk_unreachable:
        case VarnFailure::chunk_header_short:
        case VarnFailure::chunk_beyond_end:
        case VarnFailure::short_chunk:
        case VarnFailure::check_value:
        case VarnFailure::bad_data:
        case VarnFailure::no_scramble_mask:
        case VarnFailure::several_scramble_masks:
        case VarnFailure::masks_all_fail:
            return LOAD_ERR_DATA;
    }
    // Reached only when what holds none of the values listed above; such a failure counts as bad
    // data.
    return LOAD_ERR_DATA;
}

// Each result views a string literal, so it stays valid after the call. Codes without a case of
// their own get the default text.
std::string_view load_error_reason(std::int16_t status) {
    switch (status) {
        case CHUNK_ERR_NEW:
            return "File is from newer version of Tolvara. An update may be available.";
        case CHUNK_ERR_OLD:
            return "File is from an unsupported/out-dated version of Tolvara.";
        case CHUNK_ERR_NOFILE:
            return "Unable to find file.";
        case CHUNK_ERR_MEMORY:
            return "Game is short on memory.";
        default:
            return "File data is bad.";
    }
}

// Builds three lines: a fixed heading, the path exactly as given, and the reason, which passes
// through status_code and so has only that function's level of detail.
std::string scenario_load_error_text(const std::string& path, const VarnLoadFailure& failure) {
    std::string text = "Error loading Scn file\n";
    text += path;
    text += "\n";
    text += load_error_reason(status_code(failure));
    return text;
}

namespace {

// "the CITY chunk", or "a chunk" when none was being read.
std::string chunk_name(std::uint32_t chunk) {
    // Zero stands for no chunk, the same convention by which status_code tells a container failure
    // from a chunk failure.
    if (chunk == 0)
        return "a chunk";
    std::string name = "the ";
    // Takes the lowest byte first, the reverse of four_cc: 0x59544943 gives 0x43, 0x49, 0x54,
    // 0x59, which reads CITY.
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((chunk >> (8 * i)) & 0xFF);
        // Only 0x20 to 0x7E are copied. Where char is signed, bytes from 0x80 up are negative and
        // fail the first test, so they become question marks too.
        name += c >= 0x20 && c < 0x7F ? c : '?';
    }
    name += " chunk";
    return name;
}

// " at byte N", or nothing when the place is not known.
std::string at_byte(const std::optional<std::uint64_t>& offset) {
    // Tests whether an offset is present, not its value: offset 0 is a known place and gives " at
    // byte 0".
    return offset ? " at byte " + std::to_string(*offset) : std::string();
}

// "0x00 and 0x17", "0x00, 0x17 and 0x66".
std::string mask_list(const ScrambleMasks& masks) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string list;
    // Counts the masks still to be written, which decides the separator after each one. With three
    // masks it drops to 2 after the first (comma), 1 after the second (" and ") and 0 after the
    // last (nothing).
    std::size_t left = masks.count();
    for (unsigned mask = 0; mask < kScrambleMasks; ++mask) {
        if (!masks.test(mask))
            continue;
        list += "0x";
        // High four bits first, then the low four: mask 23 gives digits 1 and 7, written 0x17.
        list += kDigits[mask >> 4];
        list += kDigits[mask & 0xF];
        --left;
        if (left > 1)
            list += ", ";
        else if (left == 1)
            list += " and ";
    }
    return list;
}

}  // namespace

// scenario_file matters only for not_this_kind; every other text is the same for maps and
// scenarios. No failure gives an empty string.
std::string failure_reason(const VarnLoadFailure& failure, bool scenario_file) {
    switch (failure.what) {
        case VarnFailure::none:
            return {};
        case VarnFailure::no_file:
            // open_error has a meaning only here: open_chunk_file clears it once the file has
            // opened.
            return source_open_reason(failure.open_error);
        case VarnFailure::not_this_kind:
            return scenario_file ? "not a VARN scenario file" : "not a VARN map file";
        case VarnFailure::older_version:
            return "made by an older version that cannot be read";
        case VarnFailure::newer_version:
            return "made by a newer version";
        case VarnFailure::chunk_table_short:
            return "the header or the chunk table cannot be read";
        case VarnFailure::chunk_table_empty:
            return "the chunk table is empty";
        case VarnFailure::missing_chunk:
            return chunk_name(failure.chunk) + " is missing";
        case VarnFailure::chunk_unreachable:
            return chunk_name(failure.chunk) + " cannot be reached" + at_byte(failure.offset);
        case VarnFailure::chunk_header_short:
            return "the header of " + chunk_name(failure.chunk) + " is cut short" +
                   at_byte(failure.offset);
        // An offset equal to the file size also counts as beyond the end: offset 500 in a file of
        // 500 bytes. find_chunk fills in both numbers; value_or keeps the text well defined for a
        // failure that carries no offset.
        case VarnFailure::chunk_beyond_end:
            return chunk_name(failure.chunk) + " lies beyond the end of the file (offset " +
                   std::to_string(failure.offset.value_or(0)) + ", file of " +
                   std::to_string(failure.file_size) + " bytes)";
        case VarnFailure::short_chunk:
            return chunk_name(failure.chunk) + " is short";
        case VarnFailure::check_value:
            return chunk_name(failure.chunk) + " fails its check value";
        case VarnFailure::out_of_memory:
            return "out of memory";
        case VarnFailure::negative_city_count:
            return "bad data in " + chunk_name(failure.chunk) + ": the city count is negative";
        case VarnFailure::bad_data:
            return "bad data in " + chunk_name(failure.chunk) + ": " + std::string(failure.detail);
        case VarnFailure::no_scramble_mask:
            return "no scramble mask makes the check values agree";
        case VarnFailure::several_scramble_masks:
            return "the check values agree with masks " + mask_list(failure.masks) +
                   ": give --scramble-mask";
        case VarnFailure::masks_all_fail:
            return "the check value of " + chunk_name(failure.chunk) + " agrees with masks " +
                   mask_list(failure.masks) + ", but the file fails with each";
    }
    return {};
}
