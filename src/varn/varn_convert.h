// From the loaded VARN state to the conversion model: the map and its cities, the unit type codes
// and generated unit names, and a scenario's description, players, city owners and units.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/basic_id.h"
#include "model/yorl_data.h"
#include "varn/varn_state.h"

/// Copies the map and the cities of the loaded state into model, which must be newly made and
/// empty. The cities take the ids 0, 1, 2, ... in city_d order.
void varn_map_to_model(const VarnState& state, YORLData& model);

/// The id varn_map_to_model gives the city on each square, one entry per VARN location up to
/// the highest one in use, so that each unit finds its square's city in one step. A later city
/// on the same square takes the square over.
class CitySquares {
  public:
    explicit CitySquares(const VarnState& state);
    /// The city id at loc, or -1.
    std::int32_t find(std::uint16_t loc) const { return loc < ids_.size() ? ids_[loc] : -1; }

  private:
    std::vector<std::int32_t> ids_;
};

/// The code of a VARN unit type; only the low 8 bits of type count. Type 0 (a city) gives "CI",
/// type 14 (none) the none code, and every type from 15 on "IN".
BasicId varn_unit_code(unsigned type);

/// A unit collected from a slot, waiting for its owner's player index. It is kept small, with
/// the name index instead of the name: the largest scenario collects 32,640 of them.
struct PendingUnit {
    std::int32_t id = -1;
    Loc loc;
    /// 3, or 2 for an aircraft that is neither aboard nor in a city.
    std::int32_t status = 3;
    /// The VARN owner number, 0 to 255.
    std::int32_t owner = -1;
    /// The id of the carrying unit or of the city the unit stands in; -1 for none.
    std::int32_t holder = -1;
    /// The VARN unit type, and the name index (NO_NAME: the unit has no name of its own).
    std::uint8_t type = NO_TYPE;
    std::uint16_t name = NO_NAME;
};

/// One entry per unit slot that holds a unit, in slot order; the unit in slot s has the id
/// base + s.
std::vector<PendingUnit> pending_units(const VarnState& state, std::uint32_t base);

/// The colours of the six players a VARN scenario can have, in player order.
inline constexpr std::array<PlayerEntry, 6> kVarnPlayerColors{{
    {255, 0, 0, 128, 0, 0, 0},
    {0, 0, 255, 0, 0, 128, 0},
    {255, 0, 255, 128, 0, 128, 0},
    {0, 111, 255, 128, 128, 128, 0},
    {255, 255, 0, 128, 128, 0, 0},
    {60, 215, 185, 0, 128, 0, 0},
}};

/// Adds the scenario of the loaded state to a model that varn_map_to_model filled: description,
/// players, the owners of the cities and the units.
void varn_scenario_to_model(const VarnState& state, YORLData& model);
