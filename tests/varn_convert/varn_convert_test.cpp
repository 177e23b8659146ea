// The loaded VARN state in the conversion model: unit codes and generated names, terrain and
// cities, the collected units with their ids, holders and states, the owners' player indexes,
// and a scenario's description, players and city owners.
#include "varn/varn_convert.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "loaded_file.h"

using test_support::kVarnNoOwner;
using test_support::kVarnNoType;
using test_support::kVarnWater;
using test_support::varn_city;
using test_support::varn_loc;
using test_support::varn_unit;
using test_support::VarnMapDesc;
using test_support::VarnScenarioDesc;
using test_support::VarnUnitDesc;
using varn_convert_test::LoadedFile;

namespace {

// Three cities on a 6 x 4 map with water in column 0: Alpha of player 0 at (1, 1), the neutral
// Beta at (3, 1), Gamma of player 3 at (4, 2). The cities have the ids 0, 1 and 2.
VarnScenarioDesc three_cities() {
    // Tests build on this map's numbers: the cities take ids 0 to 2, so the unit in slot n gets
    // the id 3 + n. Adding or removing a city here shifts the unit ids, generated names and gids
    // expected in the tests that use it.
    VarnScenarioDesc s;
    s.num_players = 4;
    s.map.width = 6;
    s.map.height = 4;
    for (int y = 0; y < 4; ++y)
        s.map.set_icon(0, y, kVarnWater);
    // After the location and name come the value that ends up in e_value, the production type and
    // the owner. The owners 0 and 3 leave a gap on purpose for the rank tests: player 3 must
    // become index 1 when only these two own something.
    s.map.add_city(varn_city(varn_loc(1, 1), "Alpha", 10, 1, 0));
    s.map.add_city(varn_city(varn_loc(3, 1), "Beta", 20, 1, kVarnNoOwner));
    s.map.add_city(varn_city(varn_loc(4, 2), "Gamma", 30, 1, 3));
    return s;
}

// The owner is what makes the slot empty; the missing location, holder, name and type only
// complete the picture. A slot with this owner and a real unit type is skipped just the same.
VarnUnitDesc empty_slot() {
    return varn_unit(test_support::kVarnNoLoc, 0xFFFF, std::nullopt, kVarnNoType, kVarnNoOwner);
}

// Loads the scenario, converts its map and collects its units.
std::vector<PendingUnit> collect(LoadedFile& f, const VarnScenarioDesc& s) {
    // An EXPECT, because gtest's ASSERT macros return without a value and so cannot be used in a
    // function that returns a vector. After a failed load the test goes on and reports further
    // failures.
    EXPECT_TRUE(f.load_scenario(s));
    // The map must be converted before the units are collected: this step numbers the cities,
    // leaves next_id just past them and fills the table of city ids by location from which units
    // in cities get their holder.
    varn_map_to_model(f.state, f.model);
    return pending_units(f.state, f.model.next_id);
}

// Keeps the order of the units, so comparing the result with a list checks the slot order as well
// as the ids.
std::vector<std::int32_t> ids_of(const std::vector<PendingUnit>& units) {
    std::vector<std::int32_t> ids;
    for (const PendingUnit& u : units)
        ids.push_back(u.id);
    return ids;
}

}  // namespace

// Types 0 to 13 have codes of their own or shared ones, 14 means no unit, and from 15 on every
// type checked falls back to infantry. The type is cut to its low byte first: 0x10E becomes 0x0E,
// which is 14, and 0xFF03 becomes 3, a transport.
TEST(varn_unit_code, by_type) {
    const struct {
        unsigned type;
        BasicId code;
    } cases[] = {
        {0, ID_CI},
        {1, ID_IN},
        {2, ID_FI},
        {3, ID_TR},
        {4, ID_DD},
        {5, ID_SS},
        {6, ID_CR},
        {7, ID_BB},
        {8, ID_AC},
        {9, ID_IN},
        {10, ID_AR},
        {11, ID_FI},
        {12, ID_BO},
        {13, ID_AB},
        {14, ID_NONE},
        {15, ID_IN},
        {100, ID_IN},
        {255, ID_IN},
        // Only the low 8 bits count.
        {256, ID_CI},
        {0x10E, ID_NONE},
        {0xFF03, ID_TR},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(varn_unit_code(c.type), c.code) << "type " << c.type;
    }
}

// The suffix depends on the last two digits, not just the last one: 21 gives "st", but 11 and 111
// give "th". For 1002 the last two digits are 02, so it is "nd". A negative number leaves a
// negative remainder, -22 % 10 is -2, which matches none of the special endings.
TEST(varn_unit_name, ordinal_suffixes) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {1, "1st Army"},
        {2, "2nd Army"},
        {3, "3rd Army"},
        {4, "4th Army"},
        {11, "11th Army"},
        {12, "12th Army"},
        {13, "13th Army"},
        {21, "21st Army"},
        {22, "22nd Army"},
        {23, "23rd Army"},
        {101, "101st Army"},
        {111, "111th Army"},
        {112, "112th Army"},
        {0, "0th Army"},
        {1002, "1002nd Army"},
        // The remainders keep the sign of the number.
        {-1, "-1th Army"},
        {-22, "-22th Army"},
    };
    // Type 1 gives the noun "Army" throughout, so only the ordinal varies here.
    for (const auto& [n, name] : cases)
        EXPECT_EQ(varn_unit_name(n, 1), name);
}

// The nouns are finer than the unit codes: types 1 and 9 share the code ID_IN but are "Army" and
// "Infantry". The fallbacks differ too: type 15 has the infantry code, yet its noun is the plain
// "Unit", as for types 0, 14 and 255.
TEST(varn_unit_name, nouns_by_type) {
    const std::pair<std::uint8_t, const char*> cases[] = {
        {0, "7th Unit"},      {1, "7th Army"},      {2, "7th Aircraft"}, {3, "7th Transport"},
        {4, "7th Destroyer"}, {5, "7th Submarine"}, {6, "7th Cruiser"},  {7, "7th Battleship"},
        {8, "7th Carrier"},   {9, "7th Infantry"},  {10, "7th Armor"},   {11, "7th Fighter"},
        {12, "7th Bomber"},   {13, "7th Airbase"},  {14, "7th Unit"},    {15, "7th Unit"},
        {255, "7th Unit"},
    };
    for (const auto& [type, name] : cases)
        EXPECT_EQ(varn_unit_name(7, type), name);
}

TEST(varn_map_to_model, terrain_letter_of_every_icon_range) {
    // The first and last icon of each range; city icons without a city convert like plain land,
    // and icons past the table are plain land.
    const std::vector<std::uint8_t> icons = {0,   1,   2,   33,  34,  65,  66,  97,
                                             98,  129, 130, 161, 162, 163, 164, 179,
                                             180, 187, 188, 193, 194, 195, 196, 255};
    // One row with one square per icon, so the letter at position i of the row text belongs to
    // icons[i].
    VarnMapDesc m;
    m.width = static_cast<std::uint8_t>(icons.size());
    m.height = 1;
    m.icons = icons;
    LoadedFile f;
    ASSERT_TRUE(f.load_map(m));
    varn_map_to_model(f.state, f.model);
    // Read in pairs, one pair per icon range: icons 2 and 33 give "SS", 164 and 179 give "EE". A
    // range boundary moved by one changes a letter of its pair or of the next one.
    EXPECT_EQ(f.model.row_text(0), "LLSSFFRRMMVVLLEELLEELLLL");
    EXPECT_EQ(f.model.city_count, 0);
}

TEST(varn_map_to_model, size_and_wrap) {
    // The value 7 shows that any nonzero wrap byte is reduced to 1 and not copied as it is.
    for (const int wrap : {0, 1, 7}) {
        VarnMapDesc m;
        m.width = 5;
        m.height = 3;
        m.wrap = static_cast<std::uint8_t>(wrap);
        LoadedFile f;
        ASSERT_TRUE(f.load_map(m));
        varn_map_to_model(f.state, f.model);
        EXPECT_EQ(f.model.width, 5);
        EXPECT_EQ(f.model.height, 3);
        EXPECT_EQ(f.model.wrap_we, wrap != 0 ? 1 : 0) << "wrap " << wrap;
        // The file's single wrap value acts on the west-east direction only; north-south stays 0
        // for all three values.
        EXPECT_EQ(f.model.wrap_ns, 0);
        for (std::int32_t row = 0; row < 3; ++row)
            EXPECT_EQ(f.model.row_text(row), "LLLLL");
    }
}

TEST(varn_map_to_model, cities_of_a_map_file) {
    VarnMapDesc m;
    m.width = 4;
    m.height = 3;
    m.has_map_c = 1;  // no coastal rule: every city keeps what it builds
    // The three cities cover a stored name, a missing one and a neutral owner, with values at both
    // ends of a byte. They are not added in map order, so the expected ids show that numbering
    // follows the city table and not the squares.
    m.add_city(varn_city(varn_loc(1, 0), "Harbour", 200, 3, 2));
    m.add_city(varn_city(varn_loc(3, 2), std::nullopt, 0, 14, 5));
    m.add_city(varn_city(varn_loc(0, 1), "Mill", 255, 10, kVarnNoOwner));
    LoadedFile f;
    ASSERT_TRUE(f.load_map(m));
    varn_map_to_model(f.state, f.model);

    ASSERT_EQ(f.model.cities.size(), 3u);
    EXPECT_EQ(f.model.city_count, 3);
    EXPECT_EQ(f.model.important_count, 0);
    // Ids count from 0 and gids from 1, so three cities use the ids 0 to 2 and the gids 1 to 3,
    // and next_id is the first id free for a unit.
    EXPECT_EQ(f.model.next_id, 3u);
    const struct {
        std::uint16_t x, y;
        std::int32_t gid;
        const char* name;
        std::int32_t e_value;
        const char* unit_text;
    } expected[] = {
        {1, 0, 1, "Harbour", 200, "TR"},
        {3, 2, 2, "Unknown", 0, "NE"},
        {0, 1, 3, "Mill", 255, "AR"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const CityRecord& c = f.model.cities[i];
        EXPECT_EQ(c.x, expected[i].x);
        EXPECT_EQ(c.y, expected[i].y);
        EXPECT_EQ(c.gid, expected[i].gid);
        EXPECT_EQ(c.name, expected[i].name);
        EXPECT_EQ(c.e_value, expected[i].e_value);
        EXPECT_EQ(c.unit_text, expected[i].unit_text);
        // A map file's cities have no owner, whatever the file stored.
        EXPECT_EQ(c.owner, -1);
        // The conversion marks no city as a capital or as important, in line with the
        // important_count of 0 above.
        EXPECT_EQ(c.capital, 0);
        EXPECT_EQ(c.important, 0);
    }
    // A city's square shows C in place of its terrain letter. The row number is the y coordinate
    // and the position in the row is x: the city at (3, 2) is the last letter of row 2.
    EXPECT_EQ(f.model.row_text(0), "LCLL");
    EXPECT_EQ(f.model.row_text(1), "CLLL");
    EXPECT_EQ(f.model.row_text(2), "LLLC");
    // Each city's square gives its id, every other square none.
    const std::int32_t expected_ids[3][4] = {{-1, 0, -1, -1}, {2, -1, -1, -1}, {-1, -1, -1, 1}};
    // The table holds only the city squares, three of the map's twelve; looking up any other
    // location gives -1.
    EXPECT_EQ(f.state.city_id_by_loc.size(), 3u);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(f.state.city_id_by_loc.find(varn_loc(x, y)), expected_ids[y][x])
                << "square " << x << ", " << y;
        }
    }
}

TEST(varn_map_to_model, production_codes) {
    // Production uses the same type numbers as units, but the text for a destroyer, type 4, is
    // "DE", and type 14 comes out as "NE".
    const std::vector<std::pair<std::uint8_t, const char*>> cases = {
        {1, "IN"},  {9, "IN"}, {15, "IN"}, {255, "IN"}, {2, "FI"},  {11, "FI"},
        {14, "NE"}, {4, "DE"}, {8, "AC"},  {12, "BO"},  {13, "AB"}, {0, "CI"},
    };
    VarnMapDesc m;
    m.width = static_cast<std::uint8_t>(cases.size());
    m.height = 1;
    // Without this the coastal rule would apply, and this row has no water while types 4 and 8 are
    // ships.
    m.has_map_c = 1;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // City i stands at (i, 0), so no two share a square and the records can be compared with
        // the cases by index.
        m.add_city(varn_city(varn_loc(static_cast<int>(i), 0), "C", 0, cases[i].first));
    }
    LoadedFile f;
    ASSERT_TRUE(f.load_map(m));
    varn_map_to_model(f.state, f.model);
    ASSERT_EQ(f.model.cities.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(f.model.cities[i].unit_text, cases[i].second)
            << "production " << int{cases[i].first};
    }
}

TEST(varn_map_to_model, map_without_cities) {
    VarnMapDesc m;
    m.width = 3;
    m.height = 2;
    m.set_icon(2, 1, kVarnWater);
    LoadedFile f;
    ASSERT_TRUE(f.load_map(m));
    varn_map_to_model(f.state, f.model);
    EXPECT_TRUE(f.model.cities.empty());
    EXPECT_EQ(f.model.city_count, 0);
    // With no cities the first free id is 0, so unit ids would start there.
    EXPECT_EQ(f.model.next_id, 0u);
    EXPECT_TRUE(f.state.city_id_by_loc.empty());
    EXPECT_EQ(f.model.row_text(0), "LLL");
    EXPECT_EQ(f.model.row_text(1), "LLS");
}

// Both cities keep their records and ids, but the square can name only one. The later city in the
// table replaces the earlier one, so the lookup gives the id 1, and a unit standing there would be
// held by "Second".
TEST(varn_map_to_model, two_cities_on_one_square) {
    VarnMapDesc m;
    m.width = 3;
    m.height = 1;
    m.add_city(varn_city(varn_loc(1, 0), "First"));
    m.add_city(varn_city(varn_loc(1, 0), "Second"));
    LoadedFile f;
    ASSERT_TRUE(f.load_map(m));
    varn_map_to_model(f.state, f.model);
    ASSERT_EQ(f.model.cities.size(), 2u);
    EXPECT_EQ(f.model.cities[0].name, "First");
    EXPECT_EQ(f.model.cities[1].name, "Second");
    EXPECT_EQ(f.model.row_text(0), "LCL");
    EXPECT_EQ(f.state.city_id_by_loc.size(), 1u);
    EXPECT_EQ(f.state.city_id_by_loc.find(varn_loc(1, 0)), 1);
}

// The owners in the city records are still the file's own numbers, 3 for Gamma. owner_rank reads
// them in this form to build the player indexes.
TEST(varn_map_to_model, scenario_cities_keep_their_owners) {
    LoadedFile f;
    ASSERT_TRUE(f.load_scenario(three_cities()));
    varn_map_to_model(f.state, f.model);
    ASSERT_EQ(f.model.cities.size(), 3u);
    EXPECT_EQ(f.model.cities[0].owner, 0);
    EXPECT_EQ(f.model.cities[1].owner, -1);
    EXPECT_EQ(f.model.cities[2].owner, 3);
}

TEST(varn_map_to_model, every_conversion_numbers_its_cities_from_zero) {
    VarnMapDesc m;
    m.width = 2;
    m.height = 1;
    m.add_city(varn_city(varn_loc(0, 0), "One"));
    m.add_city(varn_city(varn_loc(1, 0), "Two"));
    for (int run = 0; run < 2; ++run) {
        // A fresh file and model for each run. Numbering kept outside them would carry over and
        // give the second run the gids 3 and 4.
        LoadedFile f;
        ASSERT_TRUE(f.load_map(m));
        varn_map_to_model(f.state, f.model);
        ASSERT_EQ(f.model.cities.size(), 2u);
        EXPECT_EQ(f.model.cities[0].gid, 1) << "run " << run;
        EXPECT_EQ(f.model.cities[1].gid, 2) << "run " << run;
    }
}

TEST(varn_pending_units, empty_slots_keep_their_numbers) {
    VarnScenarioDesc s = three_cities();
    VarnUnitDesc no_owner = varn_unit(varn_loc(2, 0), 0xFFFF, std::nullopt, 1, kVarnNoOwner);
    // Slots 0, 2 and 4 hold units. Slots 1 and 3 are empty but still use up their numbers, which
    // gives the ids 3, 5 and 7. This matters because a unit aboard another names its carrier by
    // slot number.
    s.units = {varn_unit(varn_loc(2, 0)), empty_slot(), varn_unit(varn_loc(5, 3)),
               // A slot of the empty-slot owner is empty, even with a unit type.
               no_owner, varn_unit(varn_loc(5, 0))};
    LoadedFile f;
    const std::vector<PendingUnit> units = collect(f, s);
    EXPECT_EQ(ids_of(units), (std::vector<std::int32_t>{3, 5, 7}));
    // The number in a generated name is the unit's id, 3 + 2 for slot 2, and not its position
    // among the collected units.
    EXPECT_EQ(pending_unit_name(f.state, units[1]), "5th Army");
    EXPECT_EQ(pending_unit_name(f.state, units[2]), "7th Army");
    // Skipping empty slots is normal and must not be reported.
    EXPECT_TRUE(f.sink.messages.empty());
}

TEST(varn_pending_units, slots_beyond_the_loaded_blocks_are_empty) {
    VarnScenarioDesc s = three_cities();
    for (int i = 0; i < 128; ++i)
        s.units.push_back(varn_unit(varn_loc(2, 0)));
    // Both slot counts exceed the 128 stored records, and 32767 is the largest the signed 16-bit
    // field can hold. The slots without a record yield no units, and the last unit has the id 3 +
    // 127 = 130.
    for (const int slots : {300, 32767}) {
        s.unit_slots = static_cast<std::int16_t>(slots);
        LoadedFile f;
        const std::vector<PendingUnit> units = collect(f, s);
        ASSERT_EQ(units.size(), 128u) << "slots " << slots;
        EXPECT_EQ(units.back().id, 3 + 127);
    }
    // Fewer slots in use than records: only the slots in use hold units.
    s.unit_slots = 2;
    LoadedFile f;
    EXPECT_EQ(ids_of(collect(f, s)), (std::vector<std::int32_t>{3, 4}));
}

TEST(varn_pending_units, fields_of_a_unit) {
    VarnScenarioDesc s = three_cities();
    // The owner 5 is neither a city owner nor below num_players, so the raw number kept in the
    // pending unit can be told from the player index in the finished record.
    s.units = {varn_unit(varn_loc(2, 3), 0xFFFF, "Red Guard", 10, 5)};
    LoadedFile f;
    const std::vector<PendingUnit> units = collect(f, s);
    ASSERT_EQ(units.size(), 1u);
    const PendingUnit& u = units[0];
    EXPECT_EQ(u.id, 3);
    EXPECT_EQ(u.loc, (Loc{2, 3}));
    // Status 3 is the normal state on the ground or aboard; the record below shows it as the
    // letter L. Aircraft in the air have status 2.
    EXPECT_EQ(u.status, 3);
    EXPECT_EQ(u.owner, 5);
    EXPECT_EQ(u.holder, -1);
    EXPECT_EQ(u.type, 10);
    EXPECT_EQ(pending_unit_name(f.state, u), "Red Guard");

    // The function gets only the state and the model, so the units are collected again from the
    // state with the same next_id. The record therefore describes the same unit, with the gid 4
    // from the id 3.
    varn_scenario_to_model(f.state, f.model);
    ASSERT_EQ(f.model.free_units.size(), 1u);
    const UnitRecord& r = f.model.free_units[0];
    EXPECT_EQ(r.gid, 4);
    EXPECT_EQ(r.owner, 2);  // owners 0 and 3 of the cities rank before 5
    // Holder gids are also ids plus one, so the -1 for no holder becomes 0, which no city or unit
    // has as its gid.
    EXPECT_EQ(r.holder_gid, 0);
    EXPECT_EQ(r.type_text, "AR");
    EXPECT_EQ(r.x, 2);
    EXPECT_EQ(r.y, 3);
    EXPECT_EQ(r.status_letter, "L");
    EXPECT_EQ(r.l_value, 0);
    EXPECT_EQ(r.name, "Red Guard");
}

TEST(varn_pending_units, names) {
    VarnScenarioDesc s = three_cities();
    VarnUnitDesc empty_name = varn_unit(varn_loc(2, 0));
    empty_name.name_bytes = "";
    // The byte 0xF6 must come through unchanged; names are not converted to another encoding on
    // the way.
    VarnUnitDesc latin = varn_unit(varn_loc(2, 0), 0xFFFF, "K\xF6nig", 7);
    s.units = {varn_unit(varn_loc(2, 0), 0xFFFF, std::nullopt, 5), empty_name, latin,
               varn_unit(varn_loc(2, 0), 0xFFFF, std::nullopt, 0),
               varn_unit(varn_loc(2, 0), 0xFFFF, std::nullopt, 200)};
    LoadedFile f;
    const std::vector<PendingUnit> units = collect(f, s);
    ASSERT_EQ(units.size(), 5u);
    EXPECT_EQ(pending_unit_name(f.state, units[0]), "3rd Submarine");
    // A name stored with no bytes is a name, the empty one.
    EXPECT_EQ(pending_unit_name(f.state, units[1]), "");
    EXPECT_EQ(pending_unit_name(f.state, units[2]), "K\xF6nig");
    // Slots 3 and 4 have the ids 6 and 7. Type 0 and the unknown type 200 both take the noun
    // "Unit".
    EXPECT_EQ(pending_unit_name(f.state, units[3]), "6th Unit");
    EXPECT_EQ(pending_unit_name(f.state, units[4]), "7th Unit");
}

// A stored carrier slot decides first and becomes that slot's unit id; without one, a city on the
// unit's square is the holder, and otherwise there is none. Slot 3 names carrier slot 7 while
// standing on Alpha's square, so its holder is 3 + 7 = 10 and not Alpha's id 0.
TEST(varn_pending_units, holders) {
    VarnScenarioDesc s = three_cities();
    s.units = {
        varn_unit(varn_loc(2, 0), 0xFFFF, std::nullopt, 3),     // a transport at sea
        varn_unit(varn_loc(2, 0), 0),                           // aboard slot 0
        varn_unit(varn_loc(4, 2)),                              // in Gamma
        varn_unit(varn_loc(1, 1), 7),                           // aboard slot 7, on Alpha's square
        varn_unit(varn_loc(3, 1), 0xFFFF, std::nullopt, 1, 2),  // in the neutral Beta
        varn_unit(varn_loc(5, 3)),                              // on open land
        varn_unit(varn_loc(4, 1)),                              // next to Gamma
        varn_unit(varn_loc(2, 0), 0xFFFF, std::nullopt, 3),
    };
    // With many empty slots, spread over several unit blocks, the holders must not change.
    for (const std::size_t empty_slots : {0, 1100}) {
        VarnScenarioDesc padded = s;
        // The empty slots go behind the eight units, so the slot numbers, and with them the ids
        // and holders, stay as they were.
        padded.units.resize(padded.units.size() + empty_slots, empty_slot());
        LoadedFile f;
        const std::vector<PendingUnit> units = collect(f, padded);
        ASSERT_EQ(units.size(), 8u);
        // In slot order: slot 1 is aboard slot 0, id 3; slot 2 is in Gamma, id 2; slot 4 is in
        // Beta, id 1, although Beta is neutral and the unit belongs to player 2. Sharing a square
        // with another unit, as slots 0 and 7 do, makes no holder.
        const std::int32_t holders[] = {-1, 3, 2, 10, 1, -1, -1, -1};
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(units[i].holder, holders[i]) << "slot " << i << ", " << empty_slots;
    }
}

TEST(varn_pending_units, aircraft_outside_cities_are_in_the_air) {
    VarnScenarioDesc s = three_cities();
    // For each type from 1 to 13: free on open land, in the city Alpha, aboard the unit in slot 0.
    s.units.push_back(varn_unit(varn_loc(2, 0), 0xFFFF, std::nullopt, 8));
    for (std::uint8_t type = 1; type <= 13; ++type) {
        s.units.push_back(varn_unit(varn_loc(5, 3), 0xFFFF, std::nullopt, type));
        s.units.push_back(varn_unit(varn_loc(1, 1), 0xFFFF, std::nullopt, type));
        s.units.push_back(varn_unit(varn_loc(2, 0), 0, std::nullopt, type));
    }
    LoadedFile f;
    const std::vector<PendingUnit> units = collect(f, s);
    ASSERT_EQ(units.size(), 1u + 13u * 3u);
    for (std::uint8_t type = 1; type <= 13; ++type) {
        // Unit 0 is the carrier, and each type follows with three units. For type 2 this gives 4,
        // so units 4, 5 and 6 are the free one, the one in Alpha and the one aboard.
        const std::size_t at = 1 + (type - 1u) * 3u;
        // Types 2, 11 and 12 are aircraft, fighter and bomber. Being an aircraft is not enough for
        // status 2: with a city or a carrier as holder the unit has status 3 like the rest.
        const bool flying = type == 2 || type == 11 || type == 12;
        EXPECT_EQ(units[at].status, flying ? 2 : 3) << "free, type " << int{type};
        EXPECT_EQ(units[at + 1].status, 3) << "in a city, type " << int{type};
        EXPECT_EQ(units[at + 2].status, 3) << "aboard, type " << int{type};
    }
}

TEST(varn_owner_rank, owners_ranked_in_ascending_order) {
    VarnScenarioDesc s = three_cities();
    // Beta is neutral already, so with Alpha and Gamma neutral too the ranks come from the units
    // alone.
    s.map.cities[0].owner = kVarnNoOwner;
    s.map.cities[2].owner = kVarnNoOwner;
    s.units = {varn_unit(varn_loc(2, 0), 0xFFFF, std::nullopt, 1, 3),
               varn_unit(varn_loc(2, 0), 0xFFFF, std::nullopt, 1, 0),
               varn_unit(varn_loc(2, 0), 0xFFFF, std::nullopt, 1, 3)};
    LoadedFile f;
    const std::vector<PendingUnit> units = collect(f, s);
    // Owner 3 appears twice and first, yet counts once and comes after 0: the index follows the
    // owner number, not the order of the units. The neutral cities add no entry.
    EXPECT_EQ(owner_rank(f.model, units), (OwnerRank{{0, 0}, {3, 1}}));
}

TEST(varn_owner_rank, a_city_owner_without_units_has_its_own_index) {
    VarnScenarioDesc s = three_cities();
    // Beta becomes player 1's, so the cities bring in the owners 0, 1 and 3 and the units 5 and 0.
    // The two sets are merged before ranking, which moves owner 5 to index 3.
    s.map.cities[1].owner = 1;
    s.units = {varn_unit(varn_loc(2, 0), 0xFFFF, std::nullopt, 1, 5),
               varn_unit(varn_loc(2, 0), 0xFFFF, std::nullopt, 1, 0)};
    LoadedFile f;
    const std::vector<PendingUnit> units = collect(f, s);
    // Owners 0 and 5 have units; owners 1 and 3 only cities.
    EXPECT_EQ(owner_rank(f.model, units), (OwnerRank{{0, 0}, {1, 1}, {3, 2}, {5, 3}}));
}

TEST(varn_owner_rank, owner_numbers_past_the_players_ranked_and_given_to_their_objects) {
    // Any owner number up to 255 but the empty slot's is a player: units and cities get the
    // index of their owner's number among all owners' numbers in ascending order.
    VarnScenarioDesc s = three_cities();
    s.map.cities[0].owner = 200;
    s.map.cities[2].owner = 7;
    s.units = {varn_unit(varn_loc(2, 0), 0xFFFF, std::nullopt, 1, 255),
               varn_unit(varn_loc(2, 1), 0xFFFF, std::nullopt, 1, 7),
               varn_unit(varn_loc(2, 2), 0xFFFF, std::nullopt, 1, 0),
               varn_unit(varn_loc(2, 3), 0xFFFF, std::nullopt, 1, 200)};
    LoadedFile f;
    const std::vector<PendingUnit> units = collect(f, s);
    // The scenario has four players by its own count, but this limits neither the numbers nor the
    // ranking: 0, 7, 200 and 255 become 0 to 3.
    EXPECT_EQ(owner_rank(f.model, units), (OwnerRank{{0, 0}, {7, 1}, {200, 2}, {255, 3}}));

    varn_scenario_to_model(f.state, f.model);
    ASSERT_EQ(f.model.free_units.size(), 4u);
    // In slot order, the ranks of the owners 255, 7, 0 and 200.
    const std::int32_t unit_owners[] = {3, 1, 0, 2};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(f.model.free_units[i].owner, unit_owners[i]) << "unit " << i;
    ASSERT_EQ(f.model.scenario_cities.size(), 2u);
    EXPECT_EQ(f.model.scenario_cities[0].owner, 2);  // Alpha, owner 200
    EXPECT_EQ(f.model.scenario_cities[1].owner, 1);  // Gamma, owner 7
}

// Each of the six lines is followed by a line feed, even an empty one, so the description has six
// line feeds whatever the lines hold. Lines not given in a case are empty strings.
TEST(varn_scenario_to_model, description_of_six_lines) {
    const struct {
        std::array<std::string, 6> lines;
        std::string description;
    } cases[] = {
        {{"Alpha", "Beta"}, "Alpha\nBeta\n\n\n\n\n"},
        {{}, "\n\n\n\n\n\n"},
        {{"", "", "", "", "", "last"}, "\n\n\n\n\nlast\n"},
        // A line that fills its field has no terminator: it ends with the field.
        {{std::string(51, 'x'), "y"}, std::string(51, 'x') + "\ny\n\n\n\n\n"},
        // Carriage returns are dropped.
        {{"a\rb"}, "ab\n\n\n\n\n\n"},
    };
    for (const auto& c : cases) {
        VarnScenarioDesc s = three_cities();
        s.desc_lines = c.lines;
        LoadedFile f;
        ASSERT_TRUE(f.load_scenario(s));
        varn_map_to_model(f.state, f.model);
        varn_scenario_to_model(f.state, f.model);
        EXPECT_EQ(f.model.description, c.description);
    }
}

TEST(varn_scenario_to_model, players_from_the_colour_table) {
    const std::vector<PlayerEntry> colours = {
        {255, 0, 0, 128, 0, 0, 0},     {0, 0, 255, 0, 0, 128, 0},
        {255, 0, 255, 128, 0, 128, 0}, {0, 111, 255, 128, 128, 128, 0},
        {255, 255, 0, 128, 128, 0, 0}, {60, 215, 185, 0, 128, 0, 0},
    };
    // The number of players follows num_players up to the six entries of the table and stops
    // there: 9 and 255 both give 6, and 0 gives no players. The owners found on the map play no
    // part, though cities of players 0 and 3 are present in every case.
    const std::pair<std::uint8_t, std::size_t> cases[] = {{0, 0}, {1, 1}, {2, 2},
                                                          {6, 6}, {9, 6}, {255, 6}};
    for (const auto& [num_players, expected] : cases) {
        VarnScenarioDesc s = three_cities();
        s.num_players = num_players;
        LoadedFile f;
        ASSERT_TRUE(f.load_scenario(s));
        varn_map_to_model(f.state, f.model);
        varn_scenario_to_model(f.state, f.model);
        ASSERT_EQ(f.model.players.size(), expected) << "num_players " << int{num_players};
        for (std::size_t i = 0; i < expected; ++i) {
            const PlayerEntry& p = f.model.players[i];
            const PlayerEntry& e = colours[i];
            // All seven values of an entry are compared at once, in the order in which the table
            // above lists them.
            EXPECT_EQ(std::vector<std::int32_t>({p.tr, p.tg, p.tb, p.br, p.bg, p.bb, p.bp}),
                      std::vector<std::int32_t>({e.tr, e.tg, e.tb, e.br, e.bg, e.bb, e.bp}))
                << "player " << i;
        }
    }
}

TEST(varn_scenario_to_model, city_owners_and_units) {
    VarnScenarioDesc s = three_cities();
    // One unit for each destination: slot 0 is free, slot 1 is held by Alpha, and slot 2 has type
    // 0, the city type, and becomes a city. The only owners are 0 and 3, so 3 turns into index 1
    // everywhere.
    s.units = {varn_unit(varn_loc(5, 3), 0xFFFF, std::nullopt, 1, 3),
               varn_unit(varn_loc(1, 1), 0xFFFF, "Keeper", 9, 0),
               varn_unit(varn_loc(5, 0), 0xFFFF, std::nullopt, 0, 3)};
    LoadedFile f;
    ASSERT_TRUE(f.load_scenario(s));
    varn_map_to_model(f.state, f.model);
    varn_scenario_to_model(f.state, f.model);

    // The neutral Beta has no entry; Gamma's owner 3 is player 1.
    ASSERT_EQ(f.model.scenario_cities.size(), 2u);
    EXPECT_EQ(f.model.scenario_cities[0].gid, 1);
    EXPECT_EQ(f.model.scenario_cities[0].owner, 0);
    EXPECT_EQ(f.model.scenario_cities[1].gid, 3);
    EXPECT_EQ(f.model.scenario_cities[1].owner, 1);
    for (const ScenarioCity& c : f.model.scenario_cities) {
        EXPECT_EQ(c.capital, 0);
        EXPECT_EQ(c.s_value, 0);
    }

    // The unit of type 0 appears in neither unit list; only the two others are counted here and in
    // held_units.
    ASSERT_EQ(f.model.free_units.size(), 1u);
    const UnitRecord& army = f.model.free_units[0];
    EXPECT_EQ(army.gid, 4);
    EXPECT_EQ(army.owner, 1);
    EXPECT_EQ(army.name, "3rd Army");
    ASSERT_EQ(f.model.held_units.size(), 1u);
    const UnitRecord& keeper = f.model.held_units[0];
    EXPECT_EQ(keeper.gid, 5);
    // Alpha has the id 0, so the holder gid is 1. Type 9 is one of those with the infantry code.
    EXPECT_EQ(keeper.holder_gid, 1);
    EXPECT_EQ(keeper.owner, 0);
    EXPECT_EQ(keeper.type_text, "IN");

    // The unit of the city type became a fourth city, after the scenario cities were made.
    ASSERT_EQ(f.model.cities.size(), 4u);
    // The new city keeps the numbering of the slot it came from: slot 2 has the id 5, hence the
    // gid 6 and the name "5th Unit". Gids in the city list therefore need not be consecutive. Its
    // owner is the player index and no longer the file's 3.
    const CityRecord& town = f.model.cities[3];
    EXPECT_EQ(town.gid, 6);
    EXPECT_EQ(town.name, "5th Unit");
    EXPECT_EQ(town.e_value, 100);
    EXPECT_EQ(town.unit_text, "NE");
    EXPECT_EQ(town.owner, 1);
    EXPECT_EQ(f.model.city_count, 4);
    EXPECT_EQ(f.model.row_text(0), "SLLLLC");
}

TEST(varn_scenario_to_model, values_outside_the_usual_ranges) {
    VarnScenarioDesc s = three_cities();
    // A city without a location stays in the city table; it marks no square.
    s.map.cities.push_back(varn_city(test_support::kVarnNoLoc, "Nowhere", 1, 1, 2));
    // Slot 0 is aboard far below slot 0; slot 1 aboard id base - 2, which is Gamma; slot 2 has an
    // owner and a type past the tables; slot 3 has no location and is held by the city there;
    // slot 4 stands outside the map.
    VarnUnitDesc unplaced = varn_unit(test_support::kVarnNoLoc, 0xFFFF, std::nullopt, 1, 2, 0x04);
    // With the fourth city the unit ids start at 4. The carrier slot is read as a signed 16-bit
    // number: 0x8000 is -32768 and 0xFFFE is -2, and only 0xFFFF, -1, means none. Slot 1 thus gets
    // 4 - 2 = 2 as its holder, the id of Gamma, although it stands elsewhere.
    s.units = {varn_unit(varn_loc(5, 3), 0x8000), varn_unit(varn_loc(5, 3), 0xFFFE),
               varn_unit(varn_loc(5, 3), 0xFFFF, std::nullopt, 255, 255), unplaced,
               varn_unit(varn_loc(200, 100))};
    LoadedFile f;
    ASSERT_TRUE(f.load_scenario(s));
    varn_map_to_model(f.state, f.model);
    varn_scenario_to_model(f.state, f.model);

    ASSERT_EQ(f.model.cities.size(), 4u);
    // A missing location reads as 255 in both coordinates, which lies outside this map, so the
    // four rows below show only the three placed cities.
    EXPECT_EQ(f.model.cities[3].x, 255);
    EXPECT_EQ(f.model.cities[3].y, 255);
    EXPECT_EQ(f.model.row_text(0), "SLLLLL");
    EXPECT_EQ(f.model.row_text(1), "SCLCLL");
    EXPECT_EQ(f.model.row_text(2), "SLLLCL");
    EXPECT_EQ(f.model.row_text(3), "SLLLLL");

    // Owners 0, 2, 3 and 255 are the players 0 to 3.
    struct Expected {
        std::int32_t gid, owner, holder_gid;
        const char* type_text;
        std::int32_t x, y;
        const char* name;
    };
    // Type 255 has the infantry code but the noun "Unit". A unit outside the map keeps its
    // coordinates and is simply free, as no city is there.
    const Expected free_units[] = {
        {7, 3, 0, "IN", 5, 3, "6th Unit"},
        {9, 0, 0, "IN", 200, 100, "8th Army"},
    };
    // The first holder gid is negative: slot -32768 gives the id 4 - 32768, plus one for the gid.
    // No object has it, but the unit still counts as held, since only the holder -1 means free.
    // The last unit shares the missing location with "Nowhere", id 3, and so has the holder gid 4.
    const Expected held_units[] = {
        {5, 0, 4 - 32768 + 1, "IN", 5, 3, "4th Army"},
        {6, 0, 3, "IN", 5, 3, "5th Army"},
        {8, 1, 4, "IN", 255, 255, "7th Army"},
    };
    // The expected list comes in by reference to its array, so std::size still knows its length. A
    // wrong unit count leaves only this lambda, before any index runs past the shorter list, and
    // the other list is still checked.
    auto check = [](const std::vector<UnitRecord>& units, const auto& expected) {
        ASSERT_EQ(units.size(), std::size(expected));
        for (std::size_t i = 0; i < units.size(); ++i) {
            const UnitRecord& u = units[i];
            const Expected& e = expected[i];
            EXPECT_EQ(u.gid, e.gid);
            EXPECT_EQ(u.owner, e.owner) << "unit " << e.gid;
            EXPECT_EQ(u.holder_gid, e.holder_gid) << "unit " << e.gid;
            EXPECT_EQ(u.type_text, e.type_text) << "unit " << e.gid;
            EXPECT_EQ(u.x, e.x) << "unit " << e.gid;
            EXPECT_EQ(u.y, e.y) << "unit " << e.gid;
            EXPECT_EQ(u.name, e.name) << "unit " << e.gid;
        }
    };
    check(f.model.free_units, free_units);
    check(f.model.held_units, held_units);
}
