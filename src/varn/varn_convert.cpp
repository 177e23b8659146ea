// The VARN map, its cities and a scenario's units, owners and players in the conversion model.
#include "varn/varn_convert.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "varn/map_section.h"

namespace {

// The terrain letter code a terrain type converts to. City icons convert like plain land: the
// city letter goes only on the squares of the cities in the city table.
std::uint16_t terrain_code(std::uint8_t terrain_type) {
    switch (terrain_type) {
        case WATER:
            return 'S';
        case 3:
            return 'f';
        case 4:
            return 'M';
        case 5:
            return 'r';
        case 6:
            return 'D';
        case 7:
            return 'E';
        default:
            return 'C';
    }
}

Loc model_loc(std::uint16_t loc) {
    return Loc{loc_x(loc), loc_y(loc)};
}

// Aircraft, fighters and bombers that are neither aboard nor in a city are in the air.
bool is_flying_type(std::uint8_t type) {
    return type == 2 || type == 11 || type == 12;
}

constexpr std::int32_t kStatusInAir = 2;
constexpr std::int32_t kStatusReady = 3;
constexpr std::int32_t kUnitEValue = 100;
constexpr std::uint16_t kNotAboard = 0xFFFF;

}  // namespace

void varn_map_to_model(const VarnState& state, YORLData& model) {
    const VarnMapHeader& mapa = state.mapa;
    const std::int32_t width = mapa.width;
    const std::int32_t height = mapa.height;
    // A VARN map never wraps north-south.
    model.init_grid(width, height, mapa.wrap != 0 ? 1 : 0, 0);
    // The letter of each of the 256 icons, worked out once rather than once per cell.
    std::array<char, 256> letters{};
    for (std::size_t icon = 0; icon < letters.size(); ++icon) {
        letters[icon] = terrain_letter(terrain_code(icon_type(static_cast<std::uint8_t>(icon))));
    }
    // The loader keeps exactly width x height cells; a cell it lacks stays unknown.
    const std::size_t cells = std::min(model.grid.size(), state.map_i.size());
    for (std::size_t cell = 0; cell < cells; ++cell)
        model.grid[cell] = letters[state.map_i[cell]];

    // Local to one conversion, so that the first city of every conversion has the id 0.
    std::int32_t next_city_id = 0;
    const std::size_t cities = cities_in_use(state);
    model.cities.reserve(cities);
    for (std::size_t i = 0; i < cities; ++i) {
        const VarnCity& city = state.city_d[i];
        ObjectDesc desc;
        desc.id = next_city_id++;
        desc.loc = model_loc(city.loc);
        desc.status = kStatusReady;
        desc.owner = city.owner == NO_OWNER ? -1 : city.owner;
        desc.holder = -1;
        desc.type = ID_CI;
        desc.e_value = city.e_value;
        desc.city_unit_code = varn_unit_code(city.production);
        desc.name = get_name(state.name_table, city.name);
        model.add_object(desc);
    }
}

CitySquares::CitySquares(const VarnState& state) {
    const std::size_t cities = cities_in_use(state);
    std::uint16_t highest = 0;
    for (std::size_t i = 0; i < cities; ++i)
        highest = std::max(highest, state.city_d[i].loc);
    ids_.assign(std::size_t{highest} + 1, -1);
    for (std::size_t i = 0; i < cities; ++i)
        ids_[state.city_d[i].loc] = static_cast<std::int32_t>(i);
}

BasicId varn_unit_code(unsigned type) {
    // By type: city, army, aircraft, transport, destroyer, submarine, cruiser, battleship,
    // carrier, infantry, armor, fighter, bomber, airbase, none.
    static constexpr std::array<BasicId, 15> kCodes = {ID_CI, ID_IN, ID_FI, ID_TR, ID_DD,
                                                       ID_SS, ID_CR, ID_BB, ID_AC, ID_IN,
                                                       ID_AR, ID_FI, ID_BO, ID_AB, ID_NONE};
    const unsigned low = type & 0xFFu;
    return low < kCodes.size() ? kCodes[low] : ID_IN;
}

namespace {

// Appends the generated name of unit n of a type to out.
void append_unit_name(std::string& out, std::int32_t n, std::uint8_t type) {
    static constexpr std::array<std::string_view, 14> kNouns = {
        "Unit",       "Army",    "Aircraft", "Transport", "Destroyer", "Submarine", "Cruiser",
        "Battleship", "Carrier", "Infantry", "Armor",     "Fighter",   "Bomber",    "Airbase",
    };
    // Signed remainders: the sign follows n, so no negative number ends in "st", "nd" or "rd".
    const std::int32_t b = n % 100;
    const std::int32_t e = b % 10;
    std::string_view suffix = "th";
    if (e == 1 && b != 11) {
        suffix = "st";
    } else if (e == 2 && b != 12) {
        suffix = "nd";
    } else if (e == 3 && b != 13) {
        suffix = "rd";
    }
    const std::string_view noun = type < kNouns.size() ? kNouns[type] : kNouns[0];

    std::array<char, 16> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), n);
    out.append(digits.data(), end);
    out += suffix;
    out += ' ';
    out += noun;
}

}  // namespace

std::vector<PendingUnit> pending_units(const VarnState& state, std::uint32_t base) {
    // Only the slots of the loaded blocks can hold a unit.
    const std::int32_t slots = std::min<std::int32_t>(
        state.unit_slots, static_cast<std::int32_t>(state.unit_d.size() * kUnitsPerBlock));
    std::vector<PendingUnit> units;
    units.reserve(static_cast<std::size_t>(std::max(slots, 0)));
    const CitySquares city_squares(state);

    for (std::int32_t slot = 0; slot < slots; ++slot) {
        const VarnUnit* unit = unit_in_slot(state, slot);
        if (unit == nullptr)
            continue;
        // An empty slot still uses up its number, so the unit in slot s always has the id
        // base + s. A slot of the empty-slot owner is empty like one of no type: the loader
        // gives it no name and does not count it, and it holds no unit (the product's rule).
        if (unit->type == NO_TYPE || unit->owner == NO_OWNER)
            continue;

        PendingUnit pending;
        pending.id = static_cast<std::int32_t>(base + static_cast<std::uint32_t>(slot));
        pending.loc = model_loc(unit->loc);
        pending.owner = unit->owner;
        pending.holder = unit->aboard == kNotAboard ? -1
                                                    : static_cast<std::int32_t>(base) +
                                                          static_cast<std::int16_t>(unit->aboard);
        pending.type = unit->type;
        pending.name = unit->name;
        if (pending.holder == -1) {
            // A unit standing in a city is held by the city.
            pending.holder = city_squares.find(unit->loc);
        }
        pending.status =
            pending.holder == -1 && is_flying_type(unit->type) ? kStatusInAir : kStatusReady;
        units.push_back(pending);
    }
    return units;
}

namespace {

// A unit's name: its stored name lent from the name table, or its generated name made in buffer.
std::string_view unit_name(const VarnState& state, const PendingUnit& unit, std::string& buffer) {
    if (unit.name != NO_NAME)
        return get_name(state.name_table, unit.name);
    buffer.clear();
    append_unit_name(buffer, unit.id, unit.type);
    return buffer;
}

// The player index of each owner number 0 to 255 (-1 for an owner with nothing to rank): the
// owners of the units and of every owned city (so a city whose owner has no unit gets its owner's
// own player index, the product's rule), numbered in ascending order.
std::array<std::int32_t, 256> owner_ranks(const YORLData& model,
                                          const std::vector<PendingUnit>& units) {
    std::array<std::int32_t, 256> rank_of{};
    rank_of.fill(-1);
    auto note = [&](std::int32_t owner) {
        if (owner >= 0 && owner < static_cast<std::int32_t>(rank_of.size()))
            rank_of[static_cast<std::size_t>(owner)] = 0;
    };
    for (const PendingUnit& unit : units)
        note(unit.owner);
    for (const CityRecord& city : model.cities) {
        if (city.owner >= 0)
            note(city.owner);
    }
    std::int32_t rank = 0;
    for (std::int32_t& r : rank_of) {
        if (r == 0)
            r = rank++;
    }
    return rank_of;
}

}  // namespace

void varn_scenario_to_model(const VarnState& state, YORLData& model) {
    if (state.sdef) {
        std::string description;
        for (std::size_t line = 0; line < kDescLines; ++line) {
            description += state.sdef->desc_line(line);
            description += '\n';
        }
        model.set_description(description);

        const std::size_t players =
            std::min<std::size_t>(state.sdef->num_players, kVarnPlayerColors.size());
        model.players.assign(kVarnPlayerColors.begin(), kVarnPlayerColors.begin() + players);
    }

    // Every unit is collected before any is added: the player indexes exist only once all
    // owners are known, and the scenario cities are entered before a unit of the city type
    // could add a city of its own.
    const std::vector<PendingUnit> units = pending_units(state, model.next_id);
    const std::array<std::int32_t, 256> rank_of = owner_ranks(model, units);
    // Owners are VARN owner numbers, a byte each.
    auto rank_of_owner = [&](std::int32_t owner) {
        return rank_of[static_cast<std::uint8_t>(owner)];
    };

    for (const CityRecord& city : model.cities) {
        if (city.owner < 0)
            continue;
        model.scenario_cities.push_back(ScenarioCity{city.gid, rank_of_owner(city.owner), 0, 0});
    }
    std::size_t free_units = 0;
    std::size_t new_cities = 0;
    for (const PendingUnit& unit : units) {
        if (unit.type == 0) {
            ++new_cities;
        } else if (unit.holder == -1) {
            ++free_units;
        }
    }
    model.cities.reserve(model.cities.size() + new_cities);
    model.free_units.reserve(free_units);
    model.held_units.reserve(units.size() - new_cities - free_units);

    // Generated names are made in one buffer kept over all units; stored names are lent from
    // the name table.
    std::string generated;
    for (const PendingUnit& unit : units) {
        const std::string_view name = unit_name(state, unit, generated);
        ObjectDesc desc;
        desc.id = unit.id;
        desc.loc = unit.loc;
        desc.status = unit.status;
        desc.owner = unit.owner >= 0 ? rank_of_owner(unit.owner) : unit.owner;
        desc.holder = unit.holder;
        // A unit of the city type becomes a city of the model.
        desc.type = varn_unit_code(unit.type);
        desc.e_value = kUnitEValue;
        desc.city_unit_code = ID_NONE;
        desc.name = name;
        model.add_object(desc);
    }
}
