// The scenario section of a VARN scenario file: the "SDEF" description, the "SCND" counts and
// the "UNIT" blocks with their names, and the consistency pass that repairs what contradicts.
#pragma once

#include <cstdint>
#include <set>
#include <utility>

#include "varn/varn_state.h"

/// Reads "SDEF" into sdef. Returns 0, LOAD_ERR_DATA or LOAD_ERR_MEMORY.
std::int16_t load_sdef_section(VarnState& state);
/// Reads "SCND" and, when there are unit blocks, "UNIT" with the unit names, then runs
/// check_scenario. Needs the map section loaded. Returns 0, LOAD_ERR_DATA or LOAD_ERR_MEMORY.
std::int16_t load_scenario_section(VarnState& state);
/// The consistency pass: recounts the units, drops cities that do not stand on a city icon,
/// and clears city icons that have no city, with a warning for each contradiction.
void check_scenario(VarnState& state);

/// The cities in use by location, for the consistency pass: (location, city index) pairs in
/// order, so that the first city in table order at a location is the first pair of that
/// location. It stays right while the cities change only through remove_city.
using CityIndex = std::set<std::pair<std::uint16_t, std::int32_t>>;

/// Indexes the cities in use of state by location.
CityIndex index_cities(const VarnState& state);
/// The index of the first city in table order at loc, or -1.
std::int32_t find_city_in_loc(VarnState& state, const CityIndex& index, std::uint16_t loc);
/// Deletes the city found by find_city_in_loc; the last city takes its place.
void remove_city(VarnState& state, CityIndex& index, std::uint16_t loc);
