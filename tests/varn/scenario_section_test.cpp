// The scenario section: description, counts, units and their names, and the consistency pass
// with its warnings and repairs.
#include "varn/scenario_section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "memory_files.h"
#include "support/varn_builder.h"
#include "varn/map_section.h"
#include "varn/varn_load.h"

using test_support::kVarnCityIcon;
using test_support::kVarnWater;
using test_support::varn_city;
using test_support::varn_loc;
using test_support::varn_scenario_container;
using test_support::varn_scenario_file;
using test_support::varn_unit;
using test_support::VarnContainer;
using test_support::VarnPacking;
using test_support::VarnScenarioDesc;
using test_support::VarnUnitDesc;
using varn_test::Reader;

namespace {

// Opens a scenario file's bytes and reads its chunks as the scenario load does, then runs the
// consistency pass; the failed chunk's status code, or 0.
std::int16_t load_scenario(Reader& r, const std::string& bytes) {
    // The text goes into the in-memory files under the name "f", so a test needs no file on disk.
    // The opened file is then moved into the state's stream, which is where read_varn_chunks takes
    // its data from.
    r.put("f", bytes);
    ChunkFileOpen opened = open_chunk_file(r.files, "f", four_cc("TSCN"), 1, 1);
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros need a function returning
    // void. A failed open is therefore recorded and the helper runs on.
    EXPECT_FALSE(opened.failure.failed());
    r.state.stream.file = std::move(opened.file);
    const VarnLoadFailure failure =
        read_varn_chunks(r.state, varn_chunks(VarnFileKind::scenario), VarnFileKind::scenario);
    // A failed chunk ends the load here, so check_scenario never runs on half-read data. Warnings
    // already given while the chunks were read stay in the sink, and some tests look at them.
    if (failure.failed())
        return status_code(failure);
    check_scenario(r.state);
    return 0;
}

// Builds the file from a description and hands it to the overload above. Tests that damage the
// container first pass their own bytes to that overload.
std::int16_t load_scenario(Reader& r, const VarnScenarioDesc& s, const VarnPacking& packing = {}) {
    return load_scenario(r, varn_scenario_file(s, packing));
}

using Warnings = std::vector<std::pair<std::string, int>>;

// Turns the sink's messages into pairs of check text and line number, in the order they were
// reported, so one comparison covers which checks fired, how often and in what sequence. A message
// of another kind or from another file fails the test on the spot.
Warnings warnings(const Reader& r) {
    Warnings out;
    for (const auto& m : r.sink.messages) {
        EXPECT_TRUE(m.is_warning);
        EXPECT_EQ(m.file, "VARNMapStuff");
        out.emplace_back(m.check, m.line);
    }
    return out;
}

// Expected warnings as text and line number. Both parts must match, so changing either in the code
// under test breaks these tests even when the check itself behaves the same.
const std::pair<std::string, int> kLoadNoLoc{"unit_d[block][i].loc.key != NOLOC", 1795};
const std::pair<std::string, int> kRecountNoLoc{"uptr->loc.key != NOLOC", 1671};
const std::pair<std::string, int> kCityIcon{"icon_type[map_i[LOC2MAP(city_d[m].loc)]] == CITY",
                                            1687};
const std::pair<std::string, int> kCount{"unit_cnt[p][t] == tunit_cnt[p][t]", 1698};
const std::pair<std::string, int> kOrphan{"find_city_in_loc(loc) != -1", 1714};
const std::pair<std::string, int> kNoTable{"city_d", 1595};

// A unit with its own name that is not aboard anything: 0xFFFF fills the aboard field.
VarnUnitDesc named(std::uint16_t loc, std::string name, std::uint8_t type, std::uint8_t owner) {
    return varn_unit(loc, 0xFFFF, std::move(name), type, owner);
}

}  // namespace

// A scenario with nothing to repair must come through unchanged under every packing, and without a
// single warning from the load or the consistency pass.
TEST(varn_scenario_section, loads_description_counts_units_and_names) {
    VarnScenarioDesc s;
    s.num_players = 3;
    s.desc_lines = {"Alpha", "", std::string(51, 'w'), "Delta"};
    s.map.add_city(varn_city(varn_loc(2, 2), "Home", 9, 1, 1));
    s.units = {named(varn_loc(1, 1), "1st Guard", 1, 0),
               varn_unit(varn_loc(2, 2), 0xFFFF, std::nullopt, 3, 1),
               varn_unit(varn_loc(2, 2), 1, std::nullopt, 9, 1)};
    // Fills slots 3 to 129 with empty units, so that "Last" lands in slot 130. Blocks hold 128
    // units, which makes it the third unit of the second block and proves that slot lookup crosses
    // the block boundary.
    s.units.resize(130, varn_unit(test_support::kVarnNoLoc, 0xFFFF, std::nullopt, 14, 6));
    s.units.push_back(named(varn_loc(4, 4), "Last", 12, 5));
    // The same scenario unpacked, packed, and packed with explicit mask settings. The expected
    // values below do not depend on which one is used.
    const VarnPacking packings[] = {{false}, {true}, {true, test_support::kVarnMask, 5}};
    for (const VarnPacking& packing : packings) {
        Reader r;
        ASSERT_EQ(load_scenario(r, s, packing), 0);
        const VarnState& st = r.state;
        ASSERT_TRUE(st.sdef.has_value());
        EXPECT_EQ(st.sdef->num_players, 3);
        EXPECT_EQ(st.sdef->desc_line(0), "Alpha");
        EXPECT_EQ(st.sdef->desc_line(1), "");
        EXPECT_EQ(st.sdef->desc_line(2), std::string(51, 'w'));
        EXPECT_EQ(st.sdef->desc_line(3), "Delta");
        EXPECT_EQ(st.sdef->desc_line(5), "");
        EXPECT_EQ(st.unit_blocks, 2);
        EXPECT_EQ(st.unit_slots, 131);
        ASSERT_EQ(st.unit_d.size(), 2u);

        // Slot 0 is checked field by field, and the pointer is asserted first because the
        // following lines dereference it.
        const VarnUnit* u0 = unit_in_slot(st, 0);
        ASSERT_NE(u0, nullptr);
        EXPECT_EQ(u0->loc, varn_loc(1, 1));
        EXPECT_EQ(u0->aboard, 0xFFFF);
        EXPECT_EQ(get_name(st.name_table, u0->name), "1st Guard");
        EXPECT_EQ(u0->type, 1);
        EXPECT_EQ(u0->owner, 0);
        EXPECT_EQ(unit_in_slot(st, 1)->name, NO_NAME);
        EXPECT_EQ(unit_in_slot(st, 2)->aboard, 1);
        EXPECT_EQ(unit_in_slot(st, 2)->type, 9);
        // One of the filler slots: it lies inside a loaded block, so the lookup gives a record,
        // but that record is not live.
        EXPECT_FALSE(unit_in_slot(st, 129)->live());
        const VarnUnit* last = unit_in_slot(st, 130);
        EXPECT_EQ(get_name(st.name_table, last->name), "Last");
        EXPECT_EQ(last->owner, 5);
        EXPECT_EQ(last->type, 12);
        // The city's name came first.
        EXPECT_EQ(get_name(st.name_table, 0), "Home");

        // Column 0 counts cities, and columns 1 to 14 belong to units, with 14 also holding the
        // total. Player 1 has one city and units of types 3 and 9, hence 1 in column 0, 1 in
        // column 3 and 2 in column 14.
        EXPECT_EQ(st.unit_cnt[1][0], 1);
        EXPECT_EQ(st.unit_cnt[1][3], 1);
        EXPECT_EQ(st.unit_cnt[1][14], 2);
        EXPECT_EQ(st.unit_cnt[5][12], 1);
        // The filler slots have no location either, yet they raise no warning, since the location
        // checks pass over empty slots.
        EXPECT_TRUE(r.sink.messages.empty());
    }
}

// Checks which units own an entry in the name list and how an entry's bytes become text. An entry
// of length 0 still gives a real name with empty text, which is not the same as NO_NAME.
TEST(varn_scenario_section, unit_name_list) {
    struct Case {
        const char* name;
        VarnUnitDesc unit;
        std::optional<std::string> expected;  // none: NO_NAME
    };
    // Sets the entry's raw bytes directly, so that a case can leave out the closing zero or put
    // one in the middle.
    auto with_bytes = [](std::string bytes) {
        VarnUnitDesc u = varn_unit(varn_loc(1, 1));
        u.name_bytes = std::move(bytes);
        return u;
    };
    // Owner 6 makes the slot empty although it has a location and a type. Its stored name is 5
    // rather than 0xFFFF, so a reader that looked only at the stored name would take the next
    // unit's entry for this slot.
    auto empty_slot_with_name = [] {
        VarnUnitDesc u = varn_unit(varn_loc(1, 1), 0xFFFF, std::nullopt, 1, 6);
        u.stored_name = 5;
        return u;
    };
    const Case cases[] = {
        {"named", named(varn_loc(1, 1), "Scout", 1, 0), "Scout"},
        {"stored name 0xFFFF: no entry", varn_unit(varn_loc(1, 1)), std::nullopt},
        {"empty slot: no entry, whatever its name", empty_slot_with_name(), std::nullopt},
        {"length 0: the empty text", with_bytes(""), ""},
        {"no zero byte", with_bytes("Ab"), "Ab"},
        {"text ends at the first zero", with_bytes(std::string("A\0b", 3)), "A"},
    };
    for (const Case& c : cases) {
        VarnScenarioDesc s;
        // A named unit after the case checks that the name list stays in step.
        s.units = {c.unit, named(varn_loc(2, 2), "After", 1, 0)};
        for (bool packed : {false, true}) {
            Reader r;
            ASSERT_EQ(load_scenario(r, s, {packed}), 0) << c.name;
            const VarnUnit* u = unit_in_slot(r.state, 0);
            // NO_NAME is ruled out by an ASSERT before the lookup, so an empty expected text
            // cannot be mistaken for a missing name.
            if (c.expected) {
                ASSERT_NE(u->name, NO_NAME) << c.name;
                EXPECT_EQ(get_name(r.state.name_table, u->name), *c.expected) << c.name;
            } else {
                EXPECT_EQ(u->name, NO_NAME) << c.name;
            }
            // If the case's unit consumed an entry too many or too few, this unit would get the
            // wrong text or none.
            EXPECT_EQ(get_name(r.state.name_table, unit_in_slot(r.state, 1)->name), "After")
                << c.name;
        }
    }
}

// With a block count of 0 no units are read, so the recount finds zero everywhere and any stored
// unit count above zero is a mismatch.
TEST(varn_scenario_section, no_unit_blocks) {
    VarnScenarioDesc s;
    s.units = {varn_unit(varn_loc(1, 1))};
    s.unit_blocks = 0;
    test_support::VarnCounts counts{};
    // Two unit counts that no unit backs up, one under a type and one in the total column, plus a
    // city count. The first two give one warning each and are reset to 0.
    counts[0][1] = 3;
    counts[2][14] = 1;
    counts[5][0] = 9;
    s.unit_cnt = counts;
    Reader r;
    VarnContainer c = varn_scenario_container(s);
    ASSERT_EQ(c.chunks.back().id, "SCND");  // no "UNIT" chunk at all
    ASSERT_EQ(load_scenario(r, c.bytes()), 0);
    EXPECT_TRUE(r.state.unit_d.empty());
    EXPECT_EQ(warnings(r), (Warnings{kCount, kCount}));
    EXPECT_EQ(r.state.unit_cnt[0][1], 0);
    EXPECT_EQ(r.state.unit_cnt[2][14], 0);
    EXPECT_EQ(r.state.unit_cnt[5][0], 9);  // city counts are neither compared nor changed
    EXPECT_EQ(unit_in_slot(r.state, 0), nullptr);
}

// The load and the recount each look for live units without a location, but they differ on the
// flag 0x04.
TEST(varn_scenario_section, units_without_location) {
    VarnScenarioDesc s;
    VarnUnitDesc exempt = varn_unit(test_support::kVarnNoLoc);
    // This flag exempts the unit from the load's check only. The recount still reports it, which
    // is why the list below has two load warnings (slots 0 and 128) but three from the recount
    // (slots 0, 1 and 128).
    exempt.flags = 0x04;
    s.units = {varn_unit(test_support::kVarnNoLoc), exempt, varn_unit(varn_loc(1, 1))};
    // Empty slots fill the rest of the first block, so the last unit opens the second block and
    // the load's check is seen to run for both.
    s.units.resize(128, varn_unit(test_support::kVarnNoLoc, 0xFFFF, std::nullopt, 14, 6));
    s.units.push_back(varn_unit(test_support::kVarnNoLoc, 0xFFFF, std::nullopt, 2, 3));
    Reader r;
    ASSERT_EQ(load_scenario(r, s), 0);
    // The load's check of each block first, then the recount's.
    EXPECT_EQ(warnings(r),
              (Warnings{kLoadNoLoc, kLoadNoLoc, kRecountNoLoc, kRecountNoLoc, kRecountNoLoc}));
}

// The recount adds each unit once under its type and once under column 14, and the result replaces
// the stored table. Each case gives the stored counts and the warnings they should cause.
TEST(varn_scenario_section, recount) {
    struct Case {
        const char* name;
        VarnUnitDesc unit;
        std::vector<std::tuple<int, int, int>> counts;  // player, type, count
        Warnings warnings;
    };
    const Case cases[] = {
        {"counted under its type and in the total",
         varn_unit(varn_loc(1, 1), 0xFFFF, std::nullopt, 4, 2),
         {{2, 4, 1}, {2, 14, 1}},
         {}},
        {"type 14 counts twice in the total",
         varn_unit(varn_loc(1, 1), 0xFFFF, std::nullopt, 14, 2),
         {{2, 14, 2}},
         {}},
        {"a stored count that differs",
         varn_unit(varn_loc(1, 1), 0xFFFF, std::nullopt, 4, 2),
         {{2, 4, 5}, {2, 14, 1}},
         {kCount}},
        // Owners above 5 and types above 14 have no place in the count table.
        {"owner 7 is not counted", varn_unit(varn_loc(1, 1), 0xFFFF, std::nullopt, 4, 7), {}, {}},
        {"type 15 is not counted", varn_unit(varn_loc(1, 1), 0xFFFF, std::nullopt, 15, 0), {}, {}},
        {"uncounted unit still warned about",
         varn_unit(test_support::kVarnNoLoc, 0xFFFF, std::nullopt, 200, 255),
         {},
         {kLoadNoLoc, kRecountNoLoc}},
    };
    for (const Case& c : cases) {
        VarnScenarioDesc s;
        s.units = {c.unit};
        test_support::VarnCounts stored{};
        for (auto [p, t, n] : c.counts)
            stored[static_cast<std::size_t>(p)][static_cast<std::size_t>(t)] = n;
        // The stored table is always set explicitly, so a case can disagree with its units. With 5
        // stored for player 2 and type 4 but one such unit present, the check warns and the table
        // ends up with 1.
        s.unit_cnt = stored;
        Reader r;
        ASSERT_EQ(load_scenario(r, s), 0) << c.name;
        EXPECT_EQ(warnings(r), c.warnings) << c.name;
        // Worked out from the unit alone, never from the stored counts, because a wrong stored
        // count must not survive. The bounds test also keeps the indexing inside the table; for
        // type 14 both increments hit the same cell and give 2.
        VarnUnitCounts expected{};
        if (c.unit.owner < 6 && c.unit.type <= 14) {
            ++expected[c.unit.owner][c.unit.type];
            ++expected[c.unit.owner][14];
        }
        EXPECT_EQ(r.state.unit_cnt, expected) << c.name;
    }
}

// Removal fills the gap with the last city instead of shifting the rest, so the order Zero, One,
// Two becomes Two, One.
TEST(varn_scenario_section, misplaced_city_is_removed_and_the_last_takes_its_place) {
    VarnScenarioDesc s;
    s.map.add_city(varn_city(varn_loc(1, 1), "Zero", 0, 14, 3));
    // Has to come after add_city, which puts a city icon on the cell; this overwrites it and
    // leaves the city misplaced.
    s.map.set_icon(1, 1, kVarnWater);
    s.map.add_city(varn_city(varn_loc(2, 1), "One", 0, 14, 6));
    s.map.add_city(varn_city(varn_loc(3, 1), "Two", 0, 14, 4));
    Reader r;
    ASSERT_EQ(load_scenario(r, s), 0);
    EXPECT_EQ(warnings(r), Warnings{kCityIcon});
    const VarnState& st = r.state;
    // Only city_count shrinks. The table keeps its three records, so code walking the cities must
    // go by the count and not by the vector's size.
    ASSERT_EQ(st.city_count, 2);
    EXPECT_EQ(get_name(st.name_table, st.city_d[0].name), "Two");
    EXPECT_EQ(st.city_d[0].loc, varn_loc(3, 1));
    EXPECT_EQ(get_name(st.name_table, st.city_d[1].name), "One");
    // The record past the end is cleared, and the removed city's name slot is free again.
    ASSERT_EQ(st.city_d.size(), 3u);
    EXPECT_EQ(st.city_d[2].loc, NOLOC);
    EXPECT_EQ(st.city_d[2].name, NO_NAME);
    EXPECT_EQ(get_name(st.name_table, 0), "Unknown");
    // The owner's city count loses the city.
    EXPECT_EQ(st.unit_cnt[3][0], 0);
    EXPECT_EQ(st.unit_cnt[4][0], 1);
}

// Zero is removed and Two moves into place 0, but Two is misplaced as well. The pass must look at
// place 0 again before moving on: Two goes too, and One ends up there. Stepping ahead after a
// removal would leave Two on water.
TEST(varn_scenario_section, city_moved_into_a_removed_place_is_checked_next) {
    VarnScenarioDesc s;
    s.map.add_city(varn_city(varn_loc(1, 1), "Zero"));
    s.map.add_city(varn_city(varn_loc(2, 1), "One"));
    s.map.add_city(varn_city(varn_loc(3, 1), "Two"));
    s.map.set_icon(1, 1, kVarnWater);
    s.map.set_icon(3, 1, kVarnWater);
    Reader r;
    ASSERT_EQ(load_scenario(r, s), 0);
    EXPECT_EQ(warnings(r), (Warnings{kCityIcon, kCityIcon}));
    ASSERT_EQ(r.state.city_count, 1);
    EXPECT_EQ(get_name(r.state.name_table, r.state.city_d[0].name), "One");
}

// A city may stand on a city icon or have no location at all. Any other place gets it removed with
// one warning.
TEST(varn_scenario_section, where_a_city_may_stand) {
    struct Case {
        const char* name;
        std::uint16_t loc;
        bool kept;
    };
    const Case cases[] = {
        {"on a city icon", varn_loc(2, 3), true},
        {"nowhere (NOLOC)", NOLOC, true},
        {"on plain land", varn_loc(4, 4), false},
        // A location outside the 8 x 6 map has no cell.
        {"right of the map", varn_loc(8, 1), false},
        {"below the map", varn_loc(1, 6), false},
        {"far outside the map", varn_loc(254, 200), false},
    };
    for (const Case& c : cases) {
        VarnScenarioDesc s;
        // The city goes straight into the list, without add_city, so no icon is set for it. Only
        // the first case then gets one.
        s.map.cities = {varn_city(c.loc, "Town", 0, 14, 2)};
        if (c.loc == varn_loc(2, 3))
            s.map.set_icon(2, 3, kVarnCityIcon);
        // For (8, 1) a bare cell index would be 1 * 8 + 8 = 16, a valid cell in the next row, so
        // the column has to be checked on its own and not just the index.
        Reader r;
        ASSERT_EQ(load_scenario(r, s), 0) << c.name;
        EXPECT_EQ(r.state.city_count, c.kept ? 1 : 0) << c.name;
        EXPECT_EQ(warnings(r), c.kept ? Warnings{} : Warnings{kCityIcon}) << c.name;
    }
}

// Owner 9 has no row in the count table, which covers players 0 to 5. Removing the city must not
// touch, or index, a count for it.
TEST(varn_scenario_section, removed_city_of_no_player_changes_no_count) {
    VarnScenarioDesc s;
    s.map.add_city(varn_city(varn_loc(1, 1), "Odd", 0, 14, 9));
    s.map.set_icon(1, 1, kVarnWater);
    Reader r;
    ASSERT_EQ(load_scenario(r, s), 0);
    EXPECT_EQ(r.state.city_count, 0);
    EXPECT_EQ(r.state.unit_cnt, VarnUnitCounts{});
}

// Cells 0 and 47 are the two ends of the 8 x 6 map, so a scan that starts late or stops early
// misses one. Icon 194 shows that more than one icon value counts as a city. Each orphan icon is
// replaced by 0, while the icon under a real city stays.
TEST(varn_scenario_section, orphan_city_icons_in_the_first_and_last_cell) {
    VarnScenarioDesc s;
    s.map.add_city(varn_city(varn_loc(4, 2), "Kept"));
    s.map.set_icon(0, 0, kVarnCityIcon);
    s.map.set_icon(7, 5, 194);
    Reader r;
    ASSERT_EQ(load_scenario(r, s), 0);
    EXPECT_EQ(warnings(r), (Warnings{kOrphan, kOrphan}));
    EXPECT_EQ(r.state.map_i.front(), 0);
    EXPECT_EQ(r.state.map_i.back(), 0);
    EXPECT_EQ(r.state.map_i[LOC2MAP(varn_loc(4, 2), 8)], kVarnCityIcon);
}

// Without any cities, each city icon leads to two warnings about the table before the orphan
// warning. The list shows that one cell is finished, icon cleared, before the next is looked at.
TEST(varn_scenario_section, city_icons_without_a_city_table) {
    VarnScenarioDesc s;
    s.map.set_icon(3, 0, kVarnCityIcon);
    s.map.set_icon(5, 4, 181);
    Reader r;
    ASSERT_EQ(load_scenario(r, s), 0);
    EXPECT_EQ(warnings(r), (Warnings{kNoTable, kNoTable, kOrphan, kNoTable, kNoTable, kOrphan}));
    EXPECT_EQ(r.state.map_i[3], 0);
    EXPECT_EQ(r.state.map_i[LOC2MAP(varn_loc(5, 4), 8)], 0);
}

// One fault for each check, so the warning list records the order. The location check at load
// comes first, then the recount, the misplaced cities, the comparison of counts and finally the
// orphan icons.
TEST(varn_scenario_section, passes_run_in_order) {
    VarnScenarioDesc s;
    s.map.add_city(varn_city(varn_loc(1, 1), "Wet"));
    s.map.set_icon(1, 1, kVarnWater);
    s.map.set_icon(6, 4, kVarnCityIcon);
    s.units = {varn_unit(NOLOC)};
    // All stored counts are zero, so the single unit differs twice, once under its type and once
    // in the total, which explains the pair of count warnings.
    s.unit_cnt = test_support::VarnCounts{};
    Reader r;
    ASSERT_EQ(load_scenario(r, s), 0);
    EXPECT_EQ(warnings(r),
              (Warnings{kLoadNoLoc, kRecountNoLoc, kCityIcon, kCount, kCount, kOrphan}));
}

// The 300 cities share a location with no city icon, so each must be removed with its own warning.
// The one good city is last in the table, is moved to the front by the first removal and must
// survive the rest.
TEST(varn_scenario_section, many_cities_on_one_wrong_cell) {
    VarnScenarioDesc s;
    for (int i = 0; i < 300; ++i)
        s.map.cities.push_back(varn_city(varn_loc(5, 5), "Same"));
    s.map.add_city(varn_city(varn_loc(1, 2), "Good"));
    Reader r;
    ASSERT_EQ(load_scenario(r, s), 0);
    EXPECT_EQ(warnings(r).size(), 300u);
    ASSERT_EQ(r.state.city_count, 1);
    EXPECT_EQ(get_name(r.state.name_table, r.state.city_d[0].name), "Good");
}

TEST(varn_scenario_section, random_tables_are_checked_as_the_rule_says) {
    // Cities on the cells of a small map, some on city icons and some not, a few nowhere or
    // outside the map. The rule: for each misplaced city in table order, the first city in table
    // order at its location is deleted and the last city takes its place; then every city icon
    // without a city in use is cleared.
    const std::vector<std::uint16_t> outside = {NOLOC, varn_loc(9, 1), varn_loc(2, 7)};
    // Each seed gives a fixed sequence, so a failure can be repeated from the seed in its message.
    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::mt19937 random(seed);
        // The state is filled by hand and only check_scenario runs, so neither a file nor the
        // chunk reader plays a part.
        test_support::RecordingSink sink;
        VarnState st(sink);
        st.mapa.width = 4;
        st.mapa.height = 3;
        for (int cell = 0; cell < 12; ++cell)
            st.map_i.push_back(random() % 2 == 0 ? kVarnCityIcon : test_support::kVarnLand);
        const std::size_t count = 1 + random() % 200;
        std::vector<std::uint16_t> expected;
        for (std::size_t i = 0; i < count; ++i) {
            // Values 0 to 2 pick one of the three outside locations, the other 37 a cell of the 4
            // x 3 map. For example, 7 gives column 7 % 4 = 3 and row 7 / 4 % 3 = 1. With up to 200
            // cities on 12 cells, shared locations are common.
            const auto pick = static_cast<unsigned>(random() % 40);
            expected.push_back(pick < outside.size() ? outside[pick]
                                                     : varn_loc(static_cast<int>(pick % 4),
                                                                static_cast<int>(pick / 4 % 3)));
            st.city_d.push_back(VarnCity{expected.back(), NO_NAME, 0, NO_TYPE, NO_OWNER});
        }
        st.city_count = static_cast<std::int16_t>(count);
        // Copied before the pass runs, because the pass clears icons in the state's own map and
        // the model below needs the map as it was.
        std::vector<std::uint8_t> icons = st.map_i;
        check_scenario(st);

        // The bounds are tested before the lookup: (2, 7) would give index 7 * 4 + 2 = 30 in a
        // vector of 12 cells.
        auto on_city_icon = [&](std::uint16_t loc) {
            return loc_x(loc) < 4 && loc_y(loc) < 3 && icon_type(icons[LOC2MAP(loc, 4)]) == CITY;
        };
        std::ptrdiff_t removed = 0;
        // The index moves on only past a city that stays. After a removal the same place holds
        // another city, which is examined in turn.
        for (std::size_t i = 0; i < expected.size();) {
            if (expected[i] == NOLOC || on_city_icon(expected[i])) {
                ++i;
                continue;
            }
            const auto first = std::find(expected.begin(), expected.end(), expected[i]);
            *first = expected.back();
            // The last entry is copied before it is dropped. If the removed city is itself the
            // last one, the copy changes nothing and the pop alone removes it.
            expected.pop_back();
            ++removed;
        }
        std::ptrdiff_t cleared = 0;
        // Runs on the list that is left after the removals, since an icon whose only cities were
        // removed would count as an orphan.
        for (std::size_t cell = 0; cell < icons.size(); ++cell) {
            const std::uint16_t loc =
                varn_loc(static_cast<int>(cell % 4), static_cast<int>(cell / 4));
            if (icon_type(icons[cell]) == CITY &&
                std::find(expected.begin(), expected.end(), loc) == expected.end()) {
                icons[cell] = 0;
                ++cleared;
            }
        }
        // A wrong count stops the test here, before the record loop reports a mismatch for many
        // cities at once.
        ASSERT_EQ(static_cast<std::size_t>(st.city_count), expected.size()) << "seed " << seed;
        // Goes up to the original number of cities, so the records freed at the end are checked
        // too: they must hold NOLOC.
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_EQ(st.city_d[i].loc, i < expected.size() ? expected[i] : NOLOC)
                << "seed " << seed << ", city " << i;
        }
        EXPECT_EQ(st.map_i, icons) << "seed " << seed;
        const std::vector<std::string> checks = sink.checks();
        // Counts by check text only, so messages from other checks do not disturb the totals.
        EXPECT_EQ(std::count(checks.begin(), checks.end(), kCityIcon.first), removed);
        EXPECT_EQ(std::count(checks.begin(), checks.end(), kOrphan.first), cleared);
    }
}

// The stored slot count of 1000 is kept as it is, but only one block of 128 exists. The lookup
// must go by the loaded blocks: slot 127 gives a record, although an empty one, while 128, 999 and
// -1 give null.
TEST(varn_scenario_section, unit_slots_beyond_the_blocks_are_empty) {
    VarnScenarioDesc s;
    s.units = {varn_unit(varn_loc(1, 1))};
    s.unit_slots = 1000;
    Reader r;
    ASSERT_EQ(load_scenario(r, s), 0);
    EXPECT_EQ(r.state.unit_slots, 1000);
    EXPECT_NE(unit_in_slot(r.state, 127), nullptr);
    EXPECT_EQ(unit_in_slot(r.state, 128), nullptr);
    EXPECT_EQ(unit_in_slot(r.state, 999), nullptr);
    EXPECT_EQ(unit_in_slot(r.state, -1), nullptr);
}

// Each case damages one thing in an otherwise good file and expects the data error. The exception
// is a negative block count, which loads as no units even though a "UNIT" chunk is present.
TEST(varn_scenario_section, section_errors) {
    VarnScenarioDesc s;
    s.units = {named(varn_loc(1, 1), "Named", 1, 0), varn_unit(varn_loc(2, 2))};
    // Every call builds a fresh container, so one case's damage cannot leak into the next. The
    // changes address chunks by position: 0 is "SDEF", 3 is "SCND" and 4 is "UNIT".
    auto with = [&](auto change) {
        VarnContainer c = varn_scenario_container(s, {true});
        change(c);
        return c.bytes();
    };
    // The counts claim a number of blocks; the "UNIT" chunk holds one.
    auto with_blocks = [&](std::int16_t blocks) {
        return with([&](VarnContainer& c) {
            // Only a copy of the description gets the new block count and only "SCND" is rebuilt
            // from it, so the "UNIT" chunk still holds the single block.
            VarnScenarioDesc t = s;
            t.unit_blocks = blocks;
            c.chunks[3] = test_support::varn_packed_chunk("SCND", test_support::varn_scnd_data(t));
        });
    };
    const struct {
        const char* name;
        std::string bytes;
        std::int16_t result;
    } cases[] = {
        {"no SDEF", with([](VarnContainer& c) { c.chunks.erase(c.chunks.begin()); }),
         LOAD_ERR_DATA},
        {"SDEF short", with([](VarnContainer& c) {
             c.chunks[0] = test_support::varn_packed_chunk("SDEF", std::string(309, 'd'));
         }),
         LOAD_ERR_DATA},
        {"no SCND", with([](VarnContainer& c) { c.chunks.erase(c.chunks.begin() + 3); }),
         LOAD_ERR_DATA},
        {"SCND check value wrong", with([](VarnContainer& c) { c.chunks[3].data.back() ^= 4; }),
         LOAD_ERR_DATA},
        {"no UNIT", with([](VarnContainer& c) { c.chunks.pop_back(); }), LOAD_ERR_DATA},
        {"UNIT check value wrong", with([](VarnContainer& c) { c.chunks[4].data.back() ^= 4; }),
         LOAD_ERR_DATA},
        {"UNIT block cut short", with([&](VarnContainer& c) {
             // A block takes 1792 bytes, 14 for each of its 128 units, so 1000 bytes end inside
             // it. The next case keeps the whole block and 3 bytes more, which ends inside the
             // name list that follows.
             c.chunks[4] = test_support::varn_packed_chunk(
                 "UNIT", test_support::varn_unit_data(s).substr(0, 1000));
         }),
         LOAD_ERR_DATA},
        {"UNIT names cut short", with([&](VarnContainer& c) {
             c.chunks[4] = test_support::varn_packed_chunk(
                 "UNIT", test_support::varn_unit_data(s).substr(0, 1792 + 3));
         }),
         LOAD_ERR_DATA},
        {"more blocks than the chunk holds", with_blocks(2), LOAD_ERR_DATA},
        {"255 blocks claimed", with_blocks(255), LOAD_ERR_DATA},
        {"256 blocks", with_blocks(256), LOAD_ERR_DATA},
        {"negative blocks: no units", with_blocks(-3), 0},
    };
    for (const auto& c : cases) {
        // A new Reader for each case, so nothing read by an earlier one can hide a failure.
        Reader r;
        EXPECT_EQ(load_scenario(r, c.bytes), c.result) << c.name;
    }
}

TEST(varn_scenario_section, more_than_255_blocks_are_refused_before_the_units) {
    VarnScenarioDesc s;
    // All 256 blocks really are in the file, so the refusal comes from the limit on the count and
    // not from missing data.
    s.units.resize(256 * 128, varn_unit(varn_loc(1, 1)));
    Reader r;
    EXPECT_EQ(load_scenario(r, s), LOAD_ERR_DATA);
    // The count is stored before it is refused, so the state shows 256 although no block was read.
    EXPECT_EQ(r.state.unit_blocks, 256);
    EXPECT_TRUE(r.state.unit_d.empty());
    EXPECT_TRUE(r.sink.messages.empty());
}

// The file claims 200 blocks but its data ends 10 bytes into the second. The table must grow as
// blocks are read and not by the claimed number, so it ends with one block.
TEST(varn_scenario_section, blocks_past_the_chunk_are_not_allocated) {
    VarnScenarioDesc s;
    // A unit without a location, so that the first block leaves a warning as proof that it was
    // checked. The recount's warning is absent because the failed load never reaches
    // check_scenario.
    s.units = {varn_unit(NOLOC)};
    s.unit_blocks = 200;
    VarnContainer c = varn_scenario_container(s);
    c.chunk("UNIT").data = test_support::varn_unit_data(s).substr(0, 1792 + 10);
    Reader r;
    EXPECT_EQ(load_scenario(r, c.bytes()), LOAD_ERR_DATA);
    EXPECT_EQ(r.state.unit_d.size(), 1u);
    // The first block was read and checked before the second was refused.
    EXPECT_EQ(warnings(r), Warnings{kLoadNoLoc});
}
