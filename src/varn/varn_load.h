// The VARN reader's entry points: load a map file, load a scenario file, release the state; and
// the table of the chunks each kind of file is read from, with the one driver that reads them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "varn/map_section.h"
#include "varn/varn_state.h"

/// One chunk a load reads: its id (key 0), the function that reads its records from the open
/// chunk, whether every file has it ("UNIT" only when the scenario counts unit blocks), and the
/// most bytes its reader can ask for, whatever the records say.
struct VarnChunkHandler {
    enum class Need : std::uint8_t { always, with_unit_blocks };
    std::string_view id;
    VarnLoadFailure (*read_records)(VarnState& state, VarnFileKind kind);
    Need need;
    std::uint64_t most_bytes;
};

/// The chunks of a file of kind, in the order they are read: "MAPD" and "CITY" for a map;
/// "SDEF", "MAPD", "CITY", "SCND" and "UNIT" for a scenario.
std::span<const VarnChunkHandler> varn_chunks(VarnFileKind kind);

/// The driver: for each chunk that is needed, begins it, reads its records with its handler and
/// ends it, which checks a packed chunk's check value. Stops at the first failure and returns it
/// with the chunk's id and whether it is packed; a chunk that is not in the table is
/// missing_chunk, and a check value that does not agree is check_value. Each packed chunk whose
/// check value agrees sets state.packed_chunk_agreed.
VarnLoadFailure read_varn_chunks(VarnState& state, std::span<const VarnChunkHandler> chunks,
                                 VarnFileKind kind);

/// Loads the VARN file of kind at path into state, which must be empty: opens the container
/// ("TMAP" or "TSCN", version 1), reads its chunks and, for a scenario, runs the consistency pass
/// and closes the container (a map's stays open until varn_release). Returns why the load
/// failed, or a failure of none. Shows no load error; warnings go to the state's sink. Running
/// out of memory anywhere in the load is caught here and returned as out_of_memory.
VarnLoadFailure read_varn_file(VarnState& state, const std::string& path, VarnFileKind kind);

/// What a load that finds the scramble mask leaves: why it failed (none when it did not), and
/// the mask found when it is not the state's.
struct VarnMaskedLoad {
    VarnLoadFailure failure;
    std::optional<std::uint8_t> found_mask;
};

/// Loads the VARN file of kind at path into state, which must be empty, with the state's mask;
/// when its first packed chunk fails under it, finds the mask from that chunk's check value.
/// - A load that succeeds, that fails outside a packed chunk or for want of memory, or that
///   fails after a packed chunk's check value agreed (the file is damaged, not of another mask),
///   is kept as it is.
/// - Otherwise a mask fits when the first packed chunk's stored bytes are its packets and their
///   check value under it (masks_agreeing); what the records hold plays no part.
/// - With exactly one that fits, other than the state's, the file is loaded again with it (the
///   state's mask becomes it) and found_mask names it, whether that load succeeds or not; with
///   the state's own, the first load stays.
/// - With none the failure is no_scramble_mask, with several several_scramble_masks naming them;
///   both keep the first load's messages.
/// The messages of the load that is kept reach the state's sink, and only they.
VarnMaskedLoad read_varn_file_finding_mask(VarnState& state, const std::string& path,
                                           VarnFileKind kind);

/// Frees the whole loaded state and closes the container; the sink, the file layer and the
/// mask stay. Safe twice and after any failure.
void varn_release(VarnState& state);
