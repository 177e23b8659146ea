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
/// chunk, the walk that asks for the same bytes of packed data under any mask keeping nothing
/// (masks_agreeing), whether every file has it ("UNIT" only when the scenario counts unit
/// blocks), and the most bytes its reader can ask for, whatever the records say.
struct VarnChunkHandler {
    enum class Need : std::uint8_t { always, with_unit_blocks };
    std::string_view id;
    VarnLoadFailure (*read_records)(VarnState& state, VarnFileKind kind);
    bool (*walk_records)(PacketWalk& walk, const VarnState& state);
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
[[nodiscard]] VarnLoadFailure read_varn_chunks(VarnState& state,
                                               std::span<const VarnChunkHandler> chunks,
                                               VarnFileKind kind);

/// Loads the VARN file of kind at path into state, which must be empty: opens the container
/// ("TMAP" or "TSCN", version 1), reads its chunks and, for a scenario, runs the consistency pass
/// and closes the container (a map's stays open until varn_release). Returns why the load
/// failed, or a failure of none. Shows no load error; warnings go to the state's sink. Running
/// out of memory anywhere in the load is caught here and returned as out_of_memory.
[[nodiscard]] VarnLoadFailure read_varn_file(VarnState& state, const std::string& path,
                                             VarnFileKind kind);

/// The scramble masks under which the packed chunk with id of a file of kind at path agrees
/// with its check value as its reader reads it (masks_agreeing), the chunks read before it being
/// in state (the "UNIT" chunk reads as many blocks as state.unit_blocks). Reads the chunk's
/// stored bytes from its first data byte to the end of the file, or as many as its reader could
/// take with their check value. None when the file or the chunk cannot be read.
ScrambleMasks masks_reading_chunk(const VarnState& state, const std::string& path,
                                  VarnFileKind kind, std::uint32_t id);

/// What a load that finds the scramble mask leaves: why it failed (none when it did not), and
/// the mask found when it is not the state's.
struct VarnMaskedLoad {
    VarnLoadFailure failure;
    std::optional<std::uint8_t> found_mask;
};

/// Loads the VARN file of kind at path into state, which must be empty, with the state's mask;
/// when its first packed chunk fails under it, finds the mask from that chunk.
/// - A load that succeeds, that fails outside a packed chunk or for want of memory, or that
///   fails after a packed chunk's check value agreed (the file is damaged, not of another mask),
///   is kept as it is.
/// - Otherwise another mask fits when the first packed chunk, read as its reader reads it under
///   that mask, agrees with its check value (masks_reading_chunk).
/// - With exactly one, the file is loaded again with it (the state's mask becomes it) and
///   found_mask names it, whether that load succeeds or not.
/// - With several, the file is loaded with each, and those under which it loads are kept: with
///   one, that load is kept and found_mask names it; with several the failure is
///   several_scramble_masks naming them; with none, masks_all_fail naming the masks that fit the
///   first packed chunk. Want of memory in any of these loads is out_of_memory.
/// - With none the failure is no_scramble_mask.
/// Failures other than a kept load's keep the first load's messages and warning count. The
/// messages of the load that is kept reach the state's sink, and only they.
[[nodiscard]] VarnMaskedLoad read_varn_file_finding_mask(VarnState& state, const std::string& path,
                                                         VarnFileKind kind);

/// Frees the whole loaded state and closes the container; the sink, the file layer and the
/// mask stay. Safe twice and after any failure.
void varn_release(VarnState& state);
