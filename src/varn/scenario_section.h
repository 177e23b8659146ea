// The scenario section of a VARN scenario file: the "SDEF" description, the "SCND" counts and
// the "UNIT" blocks with their names, and the consistency pass that repairs what contradicts.
#pragma once

#include <cstdint>

#include "varn/map_section.h"
#include "varn/varn_state.h"

/// The records of "SDEF": sdef. The chunk is open; its driver closes it.
[[nodiscard]] VarnLoadFailure read_sdef_records(VarnState& state, VarnFileKind kind);
/// The records of "SCND": unit_blocks, unit_slots and unit_cnt. More than 255 blocks are bad
/// data.
[[nodiscard]] VarnLoadFailure read_scnd_records(VarnState& state, VarnFileKind kind);
/// The records of "UNIT", read when unit_blocks is above 0: the unit blocks of unit_d, then the
/// names of the live units that have one.
[[nodiscard]] VarnLoadFailure read_unit_records(VarnState& state, VarnFileKind kind);
/// The walks of the three chunks' data under one mask (masks_agreeing): they ask for the bytes
/// the readers above ask for, keeping nothing, and return false where those would fail. "UNIT"
/// takes its number of blocks from state, as its reader does.
[[nodiscard]] bool walk_sdef_records(PacketWalk& walk, const VarnState& state);
[[nodiscard]] bool walk_scnd_records(PacketWalk& walk, const VarnState& state);
[[nodiscard]] bool walk_unit_records(PacketWalk& walk, const VarnState& state);
/// The consistency pass: recounts the units, drops cities that do not stand on a city icon (the
/// last city taking the place of each), and clears city icons that have no city, with a warning
/// for each contradiction.
void check_scenario(VarnState& state);
