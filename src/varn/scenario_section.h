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
/// The consistency pass: recounts the units, drops cities that do not stand on a city icon,
/// and clears city icons that have no city, with a warning for each contradiction.
void check_scenario(VarnState& state);
/// Indexes the cities in use by location for find_city_in_loc; remove_city keeps the index up
/// to date, and a load drops it.
void build_city_index(VarnState& state);
/// The index of the first city in table order at loc, or -1.
std::int32_t find_city_in_loc(VarnState& state, std::uint16_t loc);
/// Deletes the city found by find_city_in_loc; the last city takes its place.
void remove_city(VarnState& state, std::uint16_t loc);
