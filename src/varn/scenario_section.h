// The scenario section of a VARN scenario file: the "SDEF" description, the "SCND" counts and
// the "UNIT" blocks with their names, and the consistency pass that repairs what contradicts.
#pragma once

#include <cstdint>

#include "varn/varn_state.h"

/// Reads "SDEF" into sdef. Returns 0, LOAD_ERR_DATA or LOAD_ERR_MEMORY.
std::int16_t load_sdef_section(VarnState& state);
/// Reads "SCND" and, when there are unit blocks, "UNIT" with the unit names, then runs
/// check_scenario. Needs the map section loaded. Returns 0, LOAD_ERR_DATA or LOAD_ERR_MEMORY.
std::int16_t load_scenario_section(VarnState& state);
/// The consistency pass: recounts the units, drops cities that do not stand on a city icon (the
/// last city taking the place of each), and clears city icons that have no city, with a warning
/// for each contradiction.
void check_scenario(VarnState& state);
