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
/// chunk, whether every file has it ("UNIT" only when the scenario counts unit blocks), and
/// whether a later chunk depends on its records ("SCND" counts the unit blocks).
struct VarnChunkHandler {
    enum class Need : std::uint8_t { always, with_unit_blocks };
    std::string_view id;
    VarnLoadFailure (*read_records)(VarnState& state, VarnFileKind kind);
    Need need;
    bool later_chunks_depend = false;
};

/// How much of a file a load reads: all of it, or, to try a scramble mask, only what the mask
/// can change: the packed chunks and the plain chunks they depend on, and no consistency pass.
enum class VarnReading : std::uint8_t { whole_file, packed_chunks };

/// The chunks of a file of kind, in the order they are read: "MAPD" and "CITY" for a map;
/// "SDEF", "MAPD", "CITY", "SCND" and "UNIT" for a scenario.
std::span<const VarnChunkHandler> varn_chunks(VarnFileKind kind);

/// The driver: for each chunk that is needed, begins it, reads its records with its handler and
/// ends it, which checks a packed chunk's check value. Stops at the first failure and returns it
/// with the chunk's id and whether it is packed; a chunk that is not in the table is
/// missing_chunk, and a check value that does not agree is check_value.
VarnLoadFailure read_varn_chunks(VarnState& state, std::span<const VarnChunkHandler> chunks,
                                 VarnFileKind kind, VarnReading reading = VarnReading::whole_file);

/// Loads the VARN file of kind at path into state, which must be empty: opens the container
/// ("TMAP" or "TSCN", version 1), reads its chunks and, for a scenario, runs the consistency pass
/// and closes the container (a map's stays open until varn_release). Returns why the load
/// failed, or a failure of none. Shows no load error; warnings go to the state's sink. Running
/// out of memory anywhere in the load is caught here and returned as out_of_memory.
VarnLoadFailure read_varn_file(VarnState& state, const std::string& path, VarnFileKind kind,
                               VarnReading reading = VarnReading::whole_file);

/// The number of scramble masks: every byte with bit 7 clear.
inline constexpr unsigned kScrambleMasks = 128;

/// What a load that finds the scramble mask leaves: why it failed (none when it did not), and
/// the mask found when it is not the state's.
struct VarnMaskedLoad {
    VarnLoadFailure failure;
    std::optional<std::uint8_t> found_mask;
};

/// Loads the VARN file of kind at path into state, which must be empty, with the state's mask;
/// when a packed chunk fails under it, finds the mask from the check values instead. Each other
/// mask is tried with a load of its own that shows nothing, reads only the packed chunks (and the
/// plain ones they depend on) and stops at its first failure; a mask fits when they all read
/// with it, every packed chunk passing its check value.
/// - With exactly one that fits, the file is loaded again with it (the state's mask becomes
///   it), and found_mask names it.
/// - With none or several, the failure is no_scramble_mask.
/// The messages of the load that is kept reach the state's sink, and only they: those of the
/// first load wait until it is known to be kept, those of the trial loads are dropped.
VarnMaskedLoad read_varn_file_finding_mask(VarnState& state, const std::string& path,
                                           VarnFileKind kind);

/// Loads a VARN map file. Returns 0, 1 when the file cannot be opened or accepted, or the
/// failed chunk's LOAD_ERR code. Shows no message.
std::int16_t load_varn_map(VarnState& state, const std::string& path);

/// Loads a VARN scenario file. Returns 0, or 1 after the "File Error!" message that says why.
std::int16_t load_varn_scenario(VarnState& state, const std::string& path);

/// Frees the whole loaded state and closes the container; the sink, the file layer and the
/// mask stay. Safe twice and after any failure.
void varn_release(VarnState& state);
