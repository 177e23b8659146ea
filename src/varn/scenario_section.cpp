// Loading the scenario description, counts and units, and the load-time consistency pass.
#include "varn/scenario_section.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "varn/byte_cursor.h"
#include "varn/map_section.h"
#include "varn/packed_stream.h"

namespace {

constexpr std::size_t kSdefSize = 310;
constexpr std::size_t kScndSize = 376;
constexpr std::size_t kUnitRecordSize = 14;
constexpr std::size_t kUnitBlockSize = kUnitsPerBlock * kUnitRecordSize;
// unit_flags bit: the unit may stand nowhere at load.
constexpr std::uint8_t kNoLocationAllowed = 0x04;

[[nodiscard]] VarnLoadFailure short_chunk() {
    return varn_failure(VarnFailure::short_chunk);
}

// The unit records of one block as stored.
void unit_records(std::span<const std::uint8_t, kUnitBlockSize> stored, VarnUnitBlock& block) {
    ByteCursor in(stored);
    for (VarnUnit& unit : block) {
        unit.loc = in.u16();
        unit.aboard = in.u16();
        unit.name = in.u16();
        in.skip(2);
        unit.type = in.u8();
        unit.owner = in.u8();
        unit.unit_flags = in.u8();
        in.skip(3);
    }
}

// Whether a unit has a name in the name list: a live unit whose stored name is not NO_NAME.
bool named(const VarnUnit& unit) {
    return unit.live() && unit.name != NO_NAME;
}

// The blocks "SCND" counts; more than the block table holds is bad data.
bool unit_blocks_fit(std::int16_t unit_blocks) {
    return unit_blocks <= static_cast<std::int16_t>(kMaxUnitBlocks);
}

[[nodiscard]] VarnLoadFailure read_unit_block(VarnState& state) {
    if (kUnitBlockSize > chunk_capacity(state.stream))
        return short_chunk();
    state.unit_d.emplace_back();
    std::array<std::uint8_t, kUnitBlockSize> stored{};
    if (read_chunk(state.stream, stored) != 0)
        return short_chunk();
    unit_records(stored, state.unit_d.back());
    for (const VarnUnit& unit : state.unit_d.back()) {
        if (unit.live() && (unit.unit_flags & kNoLocationAllowed) == 0 && unit.loc == NOLOC) {
            varn_warning(state, "unit_d[block][i].loc.key != NOLOC", 1795);
        }
    }
    return {};
}

[[nodiscard]] VarnLoadFailure read_unit_names(VarnState& state) {
    std::size_t named_units = 0;
    for (const VarnUnitBlock& block : state.unit_d) {
        for (const VarnUnit& unit : block)
            named_units += named(unit);
    }
    reserve_names(state.name_table, named_units, name_bytes_expected(state.stream, named_units));
    std::array<std::uint8_t, 255> room{};
    for (VarnUnitBlock& block : state.unit_d) {
        for (VarnUnit& unit : block) {
            if (!named(unit)) {
                unit.name = NO_NAME;
                continue;
            }
            // A live unit always takes a name slot; a name of length 0 is the empty text.
            std::string_view text;
            bool present = false;
            if (VarnLoadFailure failure = read_name(state.stream, text, present, room);
                failure.failed()) {
                return failure;
            }
            unit.name = add_name(state.name_table, text);
        }
    }
    return {};
}

// Adds delta to a count read from the file, wrapping as the stored 32-bit value does.
void add_to_count(std::int32_t& count, std::int32_t delta) {
    count = static_cast<std::int32_t>(static_cast<std::uint32_t>(count) +
                                      static_cast<std::uint32_t>(delta));
}

// A city stands where it belongs when its cell inside the map holds a city icon. A location
// outside the map has no cell and is no place for a city either.
bool on_city_icon(const VarnState& state, std::uint16_t loc) {
    if (loc_x(loc) >= state.mapa.width || loc_y(loc) >= state.mapa.height)
        return false;
    const auto cell = static_cast<std::size_t>(LOC2MAP(loc, state.mapa.width));
    return cell < state.map_i.size() && icon_type(state.map_i[cell]) == CITY;
}

void recount_units(VarnState& state, VarnUnitCounts& tunit_cnt) {
    for (const VarnUnitBlock& block : state.unit_d) {
        for (const VarnUnit& unit : block) {
            if (!unit.live())
                continue;
            if (unit.loc == NOLOC)
                varn_warning(state, "uptr->loc.key != NOLOC", 1671);
            // Only owners and types that the count table has a place for are counted.
            if (unit.owner >= kPlayers || unit.type >= kUnitTypes)
                continue;
            ++tunit_cnt[unit.owner][unit.type];
            ++tunit_cnt[unit.owner][NO_TYPE];
        }
    }
}

// Deletes the city in use at index: its owner has one city less, its name goes, and the last
// city in use takes its place.
void remove_city(VarnState& state, std::size_t index) {
    const std::size_t last = cities_in_use(state) - 1;
    VarnCity& city = state.city_d[index];
    // Only players 0 to 5 have a city count; any other owner is no player's.
    if (city.owner < kPlayers)
        add_to_count(state.unit_cnt[city.owner][0], -1);
    free_name(state.name_table, city.name);
    --state.city_count;
    if (index != last)
        city = state.city_d[last];
    state.city_d[last].loc = NOLOC;
    state.city_d[last].name = NO_NAME;
}

// Deletes each city that does not stand on a city icon. The rule deletes the first city in table
// order at the misplaced city's location: since every city before i stands on a city icon or
// nowhere, that is city i itself.
void check_cities(VarnState& state) {
    for (std::size_t i = 0; i < cities_in_use(state);) {
        const std::uint16_t loc = state.city_d[i].loc;
        if (loc != NOLOC && !on_city_icon(state, loc)) {
            varn_warning(state, "icon_type[map_i[LOC2MAP(city_d[m].loc)]] == CITY", 1687);
            remove_city(state, i);
            continue;  // the last city now stands at i
        }
        ++i;
    }
}

void compare_counts(VarnState& state, const VarnUnitCounts& tunit_cnt) {
    for (std::size_t p = 0; p < kPlayers; ++p) {
        for (std::size_t t = 1; t < kUnitTypes; ++t) {
            if (state.unit_cnt[p][t] != tunit_cnt[p][t]) {
                varn_warning(state, "unit_cnt[p][t] == tunit_cnt[p][t]", 1698);
            }
            state.unit_cnt[p][t] = tunit_cnt[p][t];
        }
    }
}

void clear_orphan_city_icons(VarnState& state) {
    const std::size_t width = state.mapa.width;
    if (width == 0)
        return;
    // A bit for each of the 65,536 locations: whether a city in use stands there.
    std::vector<bool> has_city(std::size_t{NOLOC} + 1, false);
    for (std::size_t i = 0; i < cities_in_use(state); ++i)
        has_city[state.city_d[i].loc] = true;
    for (std::size_t cell = 0; cell < state.map_i.size(); ++cell) {
        if (icon_type(state.map_i[cell]) != CITY)
            continue;
        const std::uint16_t loc = make_loc(static_cast<std::uint8_t>(cell % width),
                                           static_cast<std::uint8_t>(cell / width));
        if (has_city[loc])
            continue;
        // The check looks the city up twice, and a lookup without a city table warns each time.
        if (state.city_d.empty()) {
            varn_warning(state, "city_d", 1595);
            varn_warning(state, "city_d", 1595);
        }
        varn_warning(state, "find_city_in_loc(loc) != -1", 1714);
        state.map_i[cell] = 0;
    }
}

}  // namespace

VarnLoadFailure read_sdef_records(VarnState& state, VarnFileKind) {
    std::array<std::uint8_t, kSdefSize> stored{};
    if (read_chunk(state.stream, stored) != 0)
        return short_chunk();
    ByteCursor in(stored);
    VarnScenarioDef sdef;
    in.skip(3);
    sdef.num_players = in.u8();
    for (auto& line : sdef.desc_lines) {
        const auto bytes = in.bytes(line.size());
        std::transform(bytes.begin(), bytes.end(), line.begin(),
                       [](std::uint8_t b) { return static_cast<char>(b); });
    }
    state.sdef = sdef;
    return {};
}

VarnLoadFailure read_scnd_records(VarnState& state, VarnFileKind) {
    state.unit_d.clear();
    std::array<std::uint8_t, kScndSize> stored{};
    if (read_chunk(state.stream, stored) != 0)
        return short_chunk();
    ByteCursor in(stored);
    state.unit_blocks = in.i16();
    state.unit_slots = in.i16();
    for (auto& player : state.unit_cnt) {
        for (std::int32_t& count : player)
            count = in.i32();
    }
    if (!unit_blocks_fit(state.unit_blocks))
        return varn_failure(VarnFailure::bad_data, "more than 255 unit blocks");
    return {};
}

VarnLoadFailure read_unit_records(VarnState& state, VarnFileKind) {
    // Room for the blocks the chunk can hold, made once instead of growing block by block.
    const std::size_t blocks = static_cast<std::size_t>(std::min<std::uint64_t>(
        static_cast<std::uint64_t>(std::max<std::int16_t>(state.unit_blocks, 0)),
        chunk_capacity(state.stream) / kUnitBlockSize));
    state.unit_d.reserve(blocks);
    for (std::int16_t b = 0; b < state.unit_blocks; ++b) {
        if (VarnLoadFailure failure = read_unit_block(state); failure.failed())
            return failure;
    }
    return read_unit_names(state);
}

bool walk_sdef_records(PacketWalk& walk, const VarnState&) {
    return walk.skip(kSdefSize);
}

bool walk_scnd_records(PacketWalk& walk, const VarnState&) {
    std::array<std::uint8_t, kScndSize> stored{};
    return walk.take(stored) && unit_blocks_fit(ByteCursor(stored).i16());
}

bool walk_unit_records(PacketWalk& walk, const VarnState& state) {
    // The name and owner of each record are looked at where unit_records finds them, without
    // taking the record apart: the walk runs once for every mask.
    constexpr std::size_t kNameAt = 4;
    constexpr std::size_t kOwnerAt = 9;
    std::size_t named_units = 0;
    std::array<std::uint8_t, kUnitBlockSize> stored{};
    for (std::int16_t b = 0; b < state.unit_blocks; ++b) {
        if (!walk.take(stored))
            return false;
        for (std::size_t at = 0; at < kUnitBlockSize; at += kUnitRecordSize) {
            VarnUnit unit;
            unit.name =
                static_cast<std::uint16_t>(stored[at + kNameAt] | (stored[at + kNameAt + 1] << 8));
            unit.owner = stored[at + kOwnerAt];
            named_units += named(unit);
        }
    }
    for (std::size_t i = 0; i < named_units; ++i) {
        std::uint8_t length = 0;
        if (!walk.take_byte(length) || !walk.skip(length))
            return false;
    }
    return true;
}

void check_scenario(VarnState& state) {
    VarnUnitCounts tunit_cnt{};
    recount_units(state, tunit_cnt);
    check_cities(state);
    compare_counts(state, tunit_cnt);
    clear_orphan_city_icons(state);
}
