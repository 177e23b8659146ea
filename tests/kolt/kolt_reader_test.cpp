// Reading KOLT files into the model, and the product's own rules for hostile and damaged files.
#include "kolt/kolt_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "alloc_probe.h"
#include "kolt_read.h"
#include "support/kolt_builder.h"
#include "support/piece_source.h"
#include "writer/documents.h"

using namespace std::string_literals;
using kolt_read::city;
using kolt_read::Read;
using kolt_read::read_into;
using kolt_read::unit;
using test_support::kolt_code;
using test_support::kolt_map_bytes;
using test_support::kolt_scenario_bytes;
using test_support::KoltLoc;
using test_support::KoltMapFields;
using test_support::KoltScenarioFields;
using test_support::KoltText;
using test_support::KoltUnitFields;

// The terrain is stored as whole columns, each from row 0 down, while row_text gives rows, so the
// reader has to transpose it. The columns CD, EK and MN become the rows C E M and D K N, which
// turn into the letters LEM and RKW. A width that differs from the height makes swapped dimensions
// show.
TEST(kolt_layout, terrain_grid_runs_column_by_column) {
    KoltMapFields m;
    m.width = 3;
    m.height = 2;
    // (0,0) (0,1) (1,0) (1,1) (2,0) (2,1)
    m.terrain = {'C', 'D', 'E', 'K', 'M', 'N'};
    Read r;
    read_into(r, kolt_map_bytes(m), KoltFileKind::map);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.model.row_text(0), "LEM");
    EXPECT_EQ(r.model.row_text(1), "RKW");
}

TEST(kolt_layout, terrain_codes_map_to_letters_and_case_matters) {
    KoltMapFields m;
    m.width = 16;
    m.height = 1;
    // Codes are compared as whole 16-bit values: 0x0143 has the low byte of 'C' but gives '?', not
    // 'L'. Lower case is a set of its own, so 's' gives 'A' where 'S' stays 'S', and 'c' is
    // unknown although 'C' is known. Zero and 0xFFFF end as '?' too.
    m.terrain = {'C', 'D', 'E', 'K', 'M', 'N',    'P', 'S',
                 'f', 'h', 'r', 's', 'c', 0x0143, 0,   0xFFFF};
    Read r;
    read_into(r, kolt_map_bytes(m), KoltFileKind::map);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.model.row_text(0), "LREKMWPSFHVA????");
}

TEST(kolt_layout, large_grid_in_tiles_keeps_every_square_in_place) {
    // Sizes that are not multiples of the transposition's tile.
    KoltMapFields m;
    m.width = 131;
    m.height = 77;
    // The two arrays run in parallel: each code has the same index as the letter it must become.
    const char codes[] = {'C', 'D', 'E', 'K', 'M', 'N', 'P'};
    const char letters[] = {'L', 'R', 'E', 'K', 'M', 'W', 'P'};
    // The loop over x has to be the outer one, since the terrain is stored by columns. Steps of 3
    // across and 5 down make a transposed grid show: (1,0) takes index 3, 'K', while (0,1) takes
    // index 5, 'N', which reads as 'W'.
    for (int x = 0; x < m.width; ++x) {
        for (int y = 0; y < m.height; ++y)
            m.terrain.push_back(codes[(x * 3 + y * 5) % 7]);
    }
    Read r;
    read_into(r, kolt_map_bytes(m), KoltFileKind::map);
    ASSERT_TRUE(r.ok);
    for (int y = 0; y < m.height; ++y) {
        const std::string_view row = r.model.row_text(y);
        // This has to stop the test when it fails, because the loop below indexes the row up to
        // 130.
        ASSERT_EQ(row.size(), 131u);
        for (int x = 0; x < m.width; ++x)
            ASSERT_EQ(row[x], letters[(x * 3 + y * 5) % 7]) << x << "," << y;
    }
}

// The 46 bytes are 4 for the length of each absent name, 4 each for width and height, 1 for each
// of the two wrap bytes and 4 for each of seven list counts: 8 + 8 + 2 + 28. A 0 x 0 map has no
// terrain, and an absent unit database leaves out the unit count as well.
TEST(kolt_layout, smallest_map_body_is_46_bytes) {
    KoltMapFields m;
    m.terrain_database = KoltText::absent();
    m.unit_database = KoltText::absent();
    const std::string bytes = kolt_map_bytes(m);
    ASSERT_EQ(bytes.size(), 46u);
    Read r;
    read_into(r, bytes, KoltFileKind::map);
    EXPECT_TRUE(r.ok);
    // One byte less leaves three of the four bytes of the location string count, and a count has
    // to be complete even when it is zero.
    Read cut;
    read_into(cut, bytes.substr(0, 45), KoltFileKind::map);
    EXPECT_FALSE(cut.ok);
}

// The prefix is three zeros of 4 bytes each: the player count, the triple count and the length of
// the description. A description length of 0 means that there is none, and the reader then puts in
// its default text.
TEST(kolt_layout, smallest_scenario_prefix_is_12_bytes) {
    KoltScenarioFields s;
    s.map.terrain_database = KoltText::absent();
    s.map.unit_database = KoltText::absent();
    const std::string bytes = kolt_scenario_bytes(s);
    ASSERT_EQ(bytes.size(), 12u + 46u);
    EXPECT_EQ(bytes.substr(0, 12), std::string(12, '\0'));
    Read r;
    read_into(r, bytes, KoltFileKind::scenario);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.model.description, "Converted KOLT Scenario");
    Read cut;
    read_into(cut, bytes.substr(0, 57), KoltFileKind::scenario);
    EXPECT_FALSE(cut.ok);
}

TEST(kolt_layout, absent_unit_database_ends_the_body_whatever_follows) {
    KoltMapFields m;
    m.set_size(2, 2);
    m.unit_database = KoltText::absent();
    m.units = {city(0, 0, 0)};  // not written: there is no unit section
    std::string bytes = kolt_map_bytes(m);
    // The s suffix makes a std::string of the whole literal. As a plain C string it would end at
    // its first zero byte, and nothing would be appended.
    bytes += "\x00\x00\x00\x05trailing bytes that look like a unit count"s;
    Read r;
    read_into(r, bytes, KoltFileKind::map);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.model.cities.empty());
    EXPECT_TRUE(r.model.free_units.empty());
    // The units block is left out of the report altogether, rather than shown with a total of 0.
    EXPECT_EQ(r.report.str().find("Total Units"), std::string::npos);
}

TEST(kolt_layout, unit_count_zero_ends_the_body_right_after_the_count) {
    KoltMapFields m;
    const std::string bytes = kolt_map_bytes(m);
    Read r;
    read_into(r, bytes + "junk", KoltFileKind::map);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.report.str(), "Width: 0  Height: 0, no wrap\r\n\r\n");  // no units block
    // The unit count is the last thing in the body, so dropping one byte leaves three of its four.
    Read cut;
    read_into(cut, bytes.substr(0, bytes.size() - 1), KoltFileKind::map);
    EXPECT_FALSE(cut.ok);
}

// A detail is made at the first mention of a square and updated in place after that. The resources
// make (1,1) and (2,2), the roads add (3,3) and reuse (2,2), the mine reuses (3,3), and the
// wasteland adds (0,4): the four details checked below, in that order.
TEST(kolt_layout, square_lists_fill_square_details_in_order_of_first_mention) {
    KoltMapFields m;
    m.set_size(5, 5);
    m.resources = {{10, {1, 1}}, {20, {2, 2}}, {30, {1, 1}}};  // the later value wins
    m.roads = {{3, 3}, {2, 2}};
    m.mines = {{3, 3}};
    m.ctf_spawns = {{4, 4}};  // skipped: no square detail
    // KOTH squares leave no detail either. No other list names (4,3), so a detail made for it
    // would raise the number to five.
    m.koth_squares = {{4, 3}};
    m.wasteland = {{0, 4}};
    Read r;
    read_into(r, kolt_map_bytes(m), KoltFileKind::map);
    ASSERT_TRUE(r.ok);
    const auto& d = r.model.square_details();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].x, 1);
    EXPECT_EQ(d[0].resource, 30);
    EXPECT_EQ(d[1].x, 2);
    EXPECT_EQ(d[1].resource, 20);
    EXPECT_EQ(d[1].road, 1);
    EXPECT_EQ(d[2].x, 3);
    EXPECT_EQ(d[2].road, 1);
    EXPECT_EQ(d[2].mine, 1);
    EXPECT_EQ(d[2].resource, 0);
    EXPECT_EQ(d[3].y, 4);
    EXPECT_EQ(d[3].wasteland, 1);
}

// Ids in the file start at 0 and those of the model at 1, so one is added to a unit's own id and
// to its holder's: id 4 becomes gid 5, and aboard 7 becomes holder 8.
TEST(kolt_model, unit_record_fields_reach_the_model) {
    KoltMapFields m;
    m.set_size(8, 8, 'N');
    KoltUnitFields c = city(4, 2, 3, 1);
    c.e_value = 77;
    c.production = 0x7FFF0000 | kolt_code("DD");  // only the low 16 bits count
    c.important = 1;
    c.capital = 1;
    c.name = "Port\xE9";
    KoltUnitFields free_unit = unit(9, "AR", 5, 6);
    free_unit.owner = 2;
    free_unit.status = 2;
    free_unit.name = "Tank";
    KoltUnitFields held = unit(10, "IN", 5, 6);
    held.aboard = 7;
    held.status = 4;
    m.units = {c, free_unit, held};
    Read r;
    read_into(r, kolt_map_bytes(m), KoltFileKind::map);
    ASSERT_TRUE(r.ok);

    ASSERT_EQ(r.model.cities.size(), 1u);
    const CityRecord& cr = r.model.cities[0];
    EXPECT_EQ(cr.x, 2);
    EXPECT_EQ(cr.y, 3);
    EXPECT_EQ(cr.gid, 5);
    EXPECT_EQ(cr.e_value, 77);
    // The production code DD comes out as the text DE, so codes are translated and not just
    // copied. The high half 0x7FFF has to be dropped before the lookup, or the value would match
    // no code.
    EXPECT_EQ(cr.unit_text, "DE");
    EXPECT_EQ(cr.important, 1);
    EXPECT_EQ(cr.capital, 1);
    EXPECT_EQ(cr.owner, 1);
    // The byte 0xE9 reaches the model as it is, with no change of encoding.
    EXPECT_EQ(cr.name, "Port\xE9");
    EXPECT_EQ(r.model.row_text(3)[2], 'C');  // the city's square, over the grid's "W"
    EXPECT_EQ(r.model.row_text(3)[1], 'W');

    ASSERT_EQ(r.model.free_units.size(), 1u);
    const UnitRecord& fu = r.model.free_units[0];
    EXPECT_EQ(fu.gid, 10);
    EXPECT_EQ(fu.owner, 2);
    EXPECT_EQ(fu.type_text, "AR");
    EXPECT_EQ(fu.x, 5);
    EXPECT_EQ(fu.y, 6);
    // Status 2 gives the letter L and also sets l_value; the held unit's status 4 gives U.
    EXPECT_EQ(fu.status_letter, "L");
    EXPECT_EQ(fu.l_value, 1);
    EXPECT_EQ(fu.name, "Tank");

    ASSERT_EQ(r.model.held_units.size(), 1u);
    EXPECT_EQ(r.model.held_units[0].holder_gid, 8);
    EXPECT_EQ(r.model.held_units[0].status_letter, "U");
    // This is the highest id in the file plus one, 10 + 1, and it comes from the held unit.
    EXPECT_EQ(r.model.next_id, 11u);
}

TEST(kolt_model, fg_and_sp_records_are_counted_but_dropped) {
    KoltMapFields m;
    // Id 40 sits on a record that is dropped. From the IN record alone, next_id would be 0 + 1 = 1
    // and not 41.
    m.units = {unit(0, "IN"), unit(40, "FG"), unit(5, "SP")};
    Read r;
    read_into(r, kolt_map_bytes(m), KoltFileKind::map);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.model.free_units.size(), 1u);
    EXPECT_TRUE(r.model.held_units.empty());
    EXPECT_TRUE(r.model.cities.empty());
    EXPECT_EQ(r.model.next_id, 41u);  // a dropped record still raises next_id
    // The types are listed in ascending order and not in the order of the records, which is IN,
    // FG, SP.
    EXPECT_NE(r.report.str().find("3 Total Units\r\n-----------\r\n1 FG\r\n1 IN\r\n1 SP\r\n\r\n"),
              std::string::npos)
        << r.report.str();
}

TEST(kolt_model, free_and_held_units) {
    KoltMapFields m;
    KoltUnitFields transport = unit(0, "TR");
    KoltUnitFields army = unit(1, "AR");
    // Zero is a real unit id, the transport's, so it cannot stand for "no holder". It becomes gid
    // 1, the one the transport gets.
    army.aboard = 0;
    KoltUnitFields garrison = unit(2, "IN");
    // No unit in this file has id 7. The holder is not looked up, only shifted by one to 8.
    garrison.aboard = 7;
    KoltUnitFields odd = unit(3, "IN");
    odd.aboard = -2;  // any holder but -1 is a holder
    m.units = {transport, army, garrison, odd};
    Read r;
    read_into(r, kolt_map_bytes(m), KoltFileKind::map);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.model.free_units.size(), 1u);
    EXPECT_EQ(r.model.free_units[0].gid, 1);
    ASSERT_EQ(r.model.held_units.size(), 3u);
    EXPECT_EQ(r.model.held_units[0].holder_gid, 1);
    EXPECT_EQ(r.model.held_units[1].holder_gid, 8);
    EXPECT_EQ(r.model.held_units[2].holder_gid, -1);
}

// An absent name is no error for either kind of record: both are kept, and their names are empty.
TEST(kolt_model, absent_names_become_the_empty_text) {
    KoltMapFields m;
    m.set_size(2, 2);
    KoltUnitFields c = city(0, 1, 1);
    c.name = KoltText::absent();
    KoltUnitFields u = unit(1, "AR");
    u.name = KoltText::absent();
    m.units = {c, u};
    Read r;
    read_into(r, kolt_map_bytes(m), KoltFileKind::map);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.model.cities.at(0).name, "");
    EXPECT_EQ(r.model.free_units.at(0).name, "");
}

TEST(kolt_model, names_end_at_their_terminator_or_their_stored_bytes) {
    KoltMapFields m;
    KoltUnitFields a = unit(0, "AR");
    // Raw text gets no terminator when it is written, so this name ends where its stored length of
    // 5 does.
    a.name = KoltText::raw("NoEnd");
    KoltUnitFields b = unit(1, "AR");
    // The s suffix keeps the bytes after the zero in the file. The stored length covers all ten,
    // so the reader has to take the whole text from the stream while the name stops at "Cut".
    b.name = KoltText::raw("Cut\0Hidden"s);
    m.units = {a, b};
    Read r;
    read_into(r, kolt_map_bytes(m), KoltFileKind::map);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.model.free_units.at(0).name, "NoEnd");
    EXPECT_EQ(r.model.free_units.at(1).name, "Cut");
}

// City names keep 199 bytes and unit names 299, so 500 is beyond both limits. A name that is too
// long is cut; the file is not refused for it.
TEST(kolt_model, long_names_are_cut_to_their_fields) {
    KoltMapFields m;
    m.set_size(1, 1);
    KoltUnitFields c = city(0, 0, 0);
    c.name = std::string(500, 'c');
    KoltUnitFields u = unit(1, "AR");
    u.name = std::string(500, 'u');
    m.units = {c, u};
    Read r;
    read_into(r, kolt_map_bytes(m), KoltFileKind::map);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.model.cities.at(0).name, std::string(199, 'c'));
    EXPECT_EQ(r.model.free_units.at(0).name, std::string(299, 'u'));
}

TEST(kolt_model, city_outside_the_grid_is_listed_but_marks_no_square) {
    KoltMapFields m;
    m.set_size(2, 2);
    // The first city is one column past the width of 2, the second is below the last row, and the
    // third has the highest 16-bit value in both coordinates. Checking x matters as much as
    // checking y: unchecked, (2,0) could mark a square of the next row, which is why both rows are
    // compared below.
    m.units = {city(0, 2, 0), city(1, 0, 9), city(2, 65535, 65535)};
    Read r;
    read_into(r, kolt_map_bytes(m), KoltFileKind::map);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.model.cities.size(), 3u);
    EXPECT_EQ(r.model.city_count, 3);
    EXPECT_EQ(r.model.row_text(0), "LL");
    EXPECT_EQ(r.model.row_text(1), "LL");
}

TEST(kolt_model, scenario_players_description_and_city_owners) {
    KoltScenarioFields s;
    test_support::KoltPlayerFields p1;
    p1.bp = 3;
    p1.player_aux = 99;
    p1.color_t = {255, 0, 10};
    p1.color_b = {1, 2, 3};
    // Each player has a type list of its own length. The second player's bp comes out as -1 only
    // if the reader has stepped over exactly these two entries.
    p1.type_list = {kolt_code("AR"), kolt_code("IN")};
    test_support::KoltPlayerFields p2;
    p2.bp = -1;
    s.players = {p1, p2};
    s.triples = {{1, 2, 3}, {4, 5, 6}};
    s.description = "Line one\r\nLine two";
    s.map.set_size(4, 4);
    KoltUnitFields capital = city(0, 0, 0, 2);
    capital.capital = 1;
    // Only owners from 0 up put a city into scenario_cities. Owners -1 and -7 are left out, so ids
    // 0 and 2 remain, as gids 1 and 3, in the order of the file.
    s.map.units = {city(1, 1, 1, -1), capital, city(2, 2, 2, 0), city(3, 3, 3, -7)};
    Read r;
    read_into(r, kolt_scenario_bytes(s), KoltFileKind::scenario);
    ASSERT_TRUE(r.ok);

    ASSERT_EQ(r.model.players.size(), 2u);
    const PlayerEntry& e = r.model.players[0];
    EXPECT_EQ(e.tr, 255);
    EXPECT_EQ(e.tg, 0);
    EXPECT_EQ(e.tb, 10);
    EXPECT_EQ(e.br, 1);
    EXPECT_EQ(e.bg, 2);
    EXPECT_EQ(e.bb, 3);
    EXPECT_EQ(e.bp, 3);
    EXPECT_EQ(r.model.players[1].bp, -1);
    // The CR LF pair of the file becomes a single LF in the model.
    EXPECT_EQ(r.model.description, "Line one\nLine two");

    ASSERT_EQ(r.model.scenario_cities.size(), 2u);
    EXPECT_EQ(r.model.scenario_cities[0].gid, 1);
    EXPECT_EQ(r.model.scenario_cities[0].owner, 2);
    EXPECT_EQ(r.model.scenario_cities[0].capital, 1);
    EXPECT_EQ(r.model.scenario_cities[0].s_value, 0);
    EXPECT_EQ(r.model.scenario_cities[1].gid, 3);
    EXPECT_EQ(r.model.scenario_cities[1].owner, 0);
    EXPECT_EQ(r.model.scenario_cities[1].capital, 0);
}

TEST(kolt_model, scenario_without_description) {
    KoltScenarioFields s;
    Read r;
    read_into(r, kolt_scenario_bytes(s), KoltFileKind::scenario);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.model.description, "Converted KOLT Scenario");
}

// Lengths 0 and 1 mean different things: a lone terminator is a text that is present and empty and
// stays so, while a length of 0 brings in the default text.
TEST(kolt_model, scenario_with_an_empty_description_keeps_it_empty) {
    KoltScenarioFields s;
    s.description = "";  // present: one terminator byte
    Read r;
    read_into(r, kolt_scenario_bytes(s), KoltFileKind::scenario);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.model.description, "");
}

TEST(kolt_model, map_file_fills_no_scenario_parts) {
    KoltMapFields m;
    m.set_size(2, 2);
    // In a scenario file, owner 1 would put this city into scenario_cities. The list stays empty
    // here because of the file's kind and not because of the city.
    m.units = {city(0, 0, 0, 1)};
    Read r;
    read_into(r, kolt_map_bytes(m), KoltFileKind::map);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.model.scenario_cities.empty());
    EXPECT_TRUE(r.model.players.empty());
    EXPECT_EQ(r.model.description, "");
}

// Damaged and hostile files: each is refused with nothing allocated for what it claims, and its
// reason names what was refused, with its value and the offset of its first byte, or the byte
// where the stream ended. The map cases are a 2 x 2 map with both database names "HCDB": the
// names take bytes 0 to 17, the width 18, the height 22, the terrain 28, and the counts follow
// at 36 (resources), 40 (roads), 44 (mines), 48 (CTF spawns), 52 (KOTH squares), 56
// (wasteland), 60 (location strings) and 64 (units), 68 bytes in all. A scenario's prefix of
// no players takes 12 bytes before them.
namespace {

// This is positive as a 32-bit value, so it passes the checks for numbers below 0 and has to be
// refused by comparing it with the bytes left. That many entries of 4 bytes would take
// 8,000,000,000 bytes, which does not fit in 32 bits.
constexpr std::int32_t kHuge = 2'000'000'000;

// The reason is compared in full, so new wording in the reader, or a field that moves by one byte,
// has to be carried into these texts. The name only labels a failing case.
struct DamagedCase {
    const char* name;
    std::string bytes;
    KoltFileKind kind;
    const char* reason;
};

// Each case starts from a well-formed file. An override makes the builder write a false count or
// length while the list or text itself stays as it was, so the offsets and the bytes left can be
// worked out by hand. The tests for reasons and for memory both walk this list, so a new case is
// covered by both.
std::vector<DamagedCase> damaged_cases() {
    std::vector<DamagedCase> cases;
    const auto map_case = [&](const char* name, const char* reason, auto edit) {
        KoltMapFields m;
        m.set_size(2, 2);
        edit(m);
        cases.push_back({name, kolt_map_bytes(m), KoltFileKind::map, reason});
    };
    const auto scenario_case = [&](const char* name, const char* reason, auto edit) {
        KoltScenarioFields s;
        s.map.set_size(2, 2);
        edit(s);
        cases.push_back({name, kolt_scenario_bytes(s), KoltFileKind::scenario, reason});
    };
    // The cut is made on the finished bytes, so the counts and lengths before it still describe
    // the whole file.
    const auto cut_case = [&](const char* name, const char* reason, std::string bytes,
                              std::size_t length, KoltFileKind kind) {
        cases.push_back({name, bytes.substr(0, length), kind, reason});
    };

    // Negative sizes, counts and lengths.
    map_case("negative width", "not a KOLT file: the width at byte 18 is -2, below 0",
             [](KoltMapFields& m) { m.width = -2; });
    map_case("negative height", "not a KOLT file: the height at byte 22 is -2, below 0",
             [](KoltMapFields& m) { m.height = -2; });
    // The width is the one named because it comes first. The two signs have to be checked one by
    // one: -1 times INT32_MIN is a positive number, so a look at the product alone would miss
    // them.
    map_case("both negative", "not a KOLT file: the width at byte 18 is -1, below 0",
             [](KoltMapFields& m) {
                 m.width = -1;
                 m.height = INT32_MIN;
                 m.terrain.clear();
             });
    // CTF spawns leave nothing in the model, but their count decides where the next list starts,
    // so it is checked like the others.
    map_case("negative ctf count", "not a KOLT file: the CTF spawn count at byte 48 is -1, below 0",
             [](KoltMapFields& m) { m.ctf_spawn_count = -1; });
    map_case("negative koth count",
             "not a KOLT file: the KOTH square count at byte 52 is -3, below 0",
             [](KoltMapFields& m) { m.koth_square_count = -3; });
    map_case("negative unit name length",
             // The unit record's fields before its name take 34 bytes from 68.
             "not a KOLT file: the length of a unit's name at byte 102 is -1, below 0",
             [](KoltMapFields& m) {
                 KoltUnitFields u;
                 u.name = "abc";
                 u.name.length_override = -1;
                 m.units = {u};
             });
    // The lowest 32-bit value has to be refused for its sign before it serves as a size: converted
    // to an unsigned type it would be a huge length.
    map_case("negative terrain database length",
             "not a KOLT file: the length of the terrain database name at byte 0 is "
             "-2147483648, below 0",
             [](KoltMapFields& m) { m.terrain_database.length_override = INT32_MIN; });
    scenario_case("negative description length",
                  "not a KOLT file: the length of the description at byte 8 is -5, below 0",
                  [](KoltScenarioFields& s) {
                      s.description = "Text";
                      s.description.length_override = -5;
                  });

    // A map that has no squares but rows or columns.
    map_case("width 0, height not 0",
             "not a KOLT file: the height at byte 22 is 2000000000 on a map of width 0",
             [](KoltMapFields& m) {
                 m.width = 0;
                 // A map of 0 x 2,000,000,000 squares needs no terrain bytes, so comparing with
                 // the bytes left would let it pass. It takes a rule of its own: width and height
                 // are both 0 or neither is.
                 m.height = kHuge;
                 m.terrain.clear();
             });
    // The same rule from the other side: 5 x 0 squares also need no bytes.
    map_case("height 0, width not 0",
             "not a KOLT file: the width at byte 18 is 5 on a map of height 0",
             [](KoltMapFields& m) {
                 m.height = 0;
                 m.width = 5;
                 m.terrain.clear();
             });

    // Sizes, counts and lengths larger than the rest of the file can hold.
    map_case("grid beyond the file",
             "not a KOLT file: the terrain at byte 28 is 40000 x 40000 squares, more than the "
             "40 bytes left can hold",
             [](KoltMapFields& m) {
                 // At 2 bytes a square this is 3,200,000,000 bytes, more than a signed 32-bit
                 // number holds, so the comparison needs wider arithmetic. The 40 bytes left are
                 // the 68 of the file less the 28 before the terrain.
                 m.width = 40000;
                 m.height = 40000;
             });
    // The largest sizes the fields can hold give 2 x (2^31 - 1)^2 bytes, just under 2^63, so the
    // product still fits in a signed 64-bit number.
    map_case("grid of max int squares",
             "not a KOLT file: the terrain at byte 28 is 2147483647 x 2147483647 squares, more "
             "than the 40 bytes left can hold",
             [](KoltMapFields& m) {
                 m.width = INT32_MAX;
                 m.height = INT32_MAX;
             });
    // The first height that is refused: 2 x 11 squares take 44 bytes and 40 are left. The next
    // case, with height 10, takes exactly 40.
    map_case("grid just beyond the file",
             "not a KOLT file: the terrain at byte 28 is 2 x 11 squares, more than the 40 bytes "
             "left can hold",
             [](KoltMapFields& m) { m.height = 11; });
    // The grid of 2 x 10 squares takes all of the 40 bytes, the old counts included, and passes
    // the size check. Reading then fails at byte 68, where the resource count should start.
    map_case("grid that just fits, and nothing after it",
             "not a KOLT file: the stream ends inside a square list at byte 68",
             [](KoltMapFields& m) { m.height = 10; });
    map_case("resource count",
             "not a KOLT file: the resource count at byte 36 is 2000000000, more than the 28 "
             "bytes left can hold",
             [](KoltMapFields& m) { m.resource_count = kHuge; });
    map_case("road count",
             "not a KOLT file: the road count at byte 40 is 2000000000, more than the 24 bytes "
             "left can hold",
             [](KoltMapFields& m) { m.road_count = kHuge; });
    // A boundary case: six entries of 4 bytes need 24 bytes and 20 are left, so a count of 5 would
    // still pass this check.
    map_case("mine count",
             "not a KOLT file: the mine count at byte 44 is 6, more than the 20 bytes left can "
             "hold",
             [](KoltMapFields& m) { m.mine_count = 6; });
    map_case("ctf count",
             "not a KOLT file: the CTF spawn count at byte 48 is 2000000000, more than the 16 "
             "bytes left can hold",
             [](KoltMapFields& m) { m.ctf_spawn_count = kHuge; });
    // Four entries need 16 bytes and 12 are left; three would fit exactly.
    map_case("koth count",
             "not a KOLT file: the KOTH square count at byte 52 is 4, more than the 12 bytes "
             "left can hold",
             [](KoltMapFields& m) { m.koth_square_count = 4; });
    map_case("wasteland count",
             "not a KOLT file: the wasteland count at byte 56 is 2000000000, more than the 8 "
             "bytes left can hold",
             [](KoltMapFields& m) { m.wasteland_count = kHuge; });
    map_case("location string count",
             "not a KOLT file: the location string count at byte 60 is 2000000000, more than "
             "the 4 bytes left can hold",
             [](KoltMapFields& m) { m.loc_string_count = kHuge; });
    map_case("location string length",
             // The entry's location takes 64 to 67; its text "x" and the unit count follow.
             "not a KOLT file: the length of a location string at byte 68 is 2000000000, more "
             "than the 6 bytes left",
             [](KoltMapFields& m) {
                 KoltText t("x");
                 t.length_override = kHuge;
                 m.loc_strings = {{{0, 0}, t}};
             });
    // The count is the last 4 bytes of the file, so nothing is left for even one unit.
    map_case("unit count",
             "not a KOLT file: the unit count at byte 64 is 2000000000, more than the 0 bytes "
             "left can hold",
             [](KoltMapFields& m) { m.unit_count = kHuge; });
    map_case("unit name length",
             "not a KOLT file: the length of a unit's name at byte 102 is 2000000000, more "
             "than the 0 bytes left",
             [](KoltMapFields& m) {
                 KoltUnitFields u;
                 u.name.length_override = kHuge;
                 m.units = {u};
             });
    // The raw name has no terminator, so the file ends after "abc". A length of 3 would be read,
    // and 4 is the first that is too long.
    map_case("unit name one byte beyond the file",
             "not a KOLT file: the length of a unit's name at byte 102 is 4, more than the 3 "
             "bytes left",
             [](KoltMapFields& m) {
                 KoltUnitFields u;
                 u.name = KoltText::raw("abc");
                 u.name.length_override = 4;
                 m.units = {u};
             });
    map_case("terrain database length",
             "not a KOLT file: the length of the terrain database name at byte 0 is "
             "2000000000, more than the 64 bytes left",
             [](KoltMapFields& m) { m.terrain_database.length_override = kHuge; });
    // Adding this length to the position after it, 13, would overflow 32 bits. The refusal has to
    // come from comparing the length with the 55 bytes left, not from computing where the name
    // would end.
    map_case("unit database length",
             "not a KOLT file: the length of the unit database name at byte 9 is 2147483647, "
             "more than the 55 bytes left",
             [](KoltMapFields& m) { m.unit_database.length_override = INT32_MAX; });
    // This scenario is 12 + 68 = 80 bytes long, so 76 are left after the player count. In the same
    // way 72 are left after the triple count and 68 after the length of the description.
    scenario_case("player count",
                  "not a KOLT file: the player count at byte 0 is 2000000000, more than the 76 "
                  "bytes left can hold",
                  [](KoltScenarioFields& s) { s.player_count = kHuge; });
    scenario_case("type count",
                  // The player's bp, player_aux and colours take bytes 4 to 17.
                  "not a KOLT file: a player's type count at byte 18 is 2000000000, more than "
                  "the 76 bytes left can hold",
                  [](KoltScenarioFields& s) {
                      s.players.resize(1);
                      s.players[0].type_count = kHuge;
                  });
    scenario_case("triple count",
                  "not a KOLT file: the triple count at byte 4 is 2000000000, more than the 72 "
                  "bytes left can hold",
                  [](KoltScenarioFields& s) { s.triple_count = kHuge; });
    scenario_case("description length",
                  "not a KOLT file: the length of the description at byte 8 is 2000000000, more "
                  "than the 68 bytes left",
                  [](KoltScenarioFields& s) { s.description.length_override = kHuge; });

    // Files that end inside a value: the stream ends where reading stopped.
    KoltMapFields whole;
    whole.set_size(2, 2);
    const std::string map = kolt_map_bytes(whole);
    cut_case("empty map file", "not a KOLT file: the stream ends inside the header at byte 0", map,
             0, KoltFileKind::map);
    // Two of the height's four bytes are there. The reason gives the byte where the height starts,
    // 22, and not the end of the file at 24.
    cut_case("cut inside the height",
             "not a KOLT file: the stream ends inside the header at byte 22", map, 24,
             KoltFileKind::map);
    cut_case("cut inside a wrap byte",
             "not a KOLT file: the stream ends inside the header at byte 27", map, 27,
             KoltFileKind::map);
    cut_case("cut inside the road count",
             "not a KOLT file: the stream ends inside a square list at byte 40", map, 41,
             KoltFileKind::map);
    // One byte of the unit count is missing, so a count that is zero as far as it goes is still
    // not taken for zero.
    cut_case("cut inside the unit count",
             "not a KOLT file: the stream ends inside the units at byte 64", map, 67,
             KoltFileKind::map);
    // Two players fit the count's 36 bytes with the first one's ten type codes, and the file
    // ends inside the second one's first colour.
    KoltScenarioFields players;
    players.players.resize(2);
    // Without these 40 bytes the same cut would fall at byte 31 and leave 27 bytes after the
    // player count, fewer than the 36 two players need. The count would then be refused before any
    // player was read.
    players.players[0].type_list.assign(10, kolt_code("AR"));
    cut_case("cut inside a player's colour",
             // The first player takes bytes 4 to 61; the second one's colour starts at 70.
             "not a KOLT file: the stream ends inside the players at byte 70",
             kolt_scenario_bytes(players), 71, KoltFileKind::scenario);
    // Two units fit the count's 76 bytes with the first one's long name, and the file ends
    // inside the second one's fields.
    KoltMapFields two_units;
    two_units.set_size(2, 2);
    two_units.units = {unit(0, "AR"), unit(1, "AR")};
    // With the short name "Unit" the same cut would fall at byte 120 and leave 52 bytes after the
    // unit count. That is less than the 76 two units need, so the count would be refused instead
    // of the status.
    two_units.units[0].name = std::string(100, 'n');
    cut_case("cut inside a unit's fields",
             // The first record takes bytes 68 to 206 (its name 101 of them); the second one's
             // id and location take 207 to 214, and its status at 215 is cut.
             "not a KOLT file: the stream ends inside the units at byte 215",
             kolt_map_bytes(two_units), 216, KoltFileKind::map);
    return cases;
}

}  // namespace

TEST(kolt_damaged, every_refusal_says_what_it_refused_with_its_value_and_offset) {
    for (const DamagedCase& c : damaged_cases()) {
        SCOPED_TRACE(c.name);
        KoltCursor in(c.bytes);
        YORLData model;
        ReportText report;
        const KoltFailure failure =
            read_kolt_file(in, c.kind == KoltFileKind::scenario, model, report);
        ASSERT_TRUE(failure.failed());
        EXPECT_EQ(kolt_failure_reason(failure), c.reason);

        // The same bytes arriving a few at a time through a small window give the same reason.
        test_support::PieceSource source(c.bytes, 3);
        // A window of 7 bytes is smaller than the fields of a single unit, and pieces of 3 split
        // each 4-byte value. The offsets and the bytes left in the reasons must therefore count
        // from the start of the file and not of the window.
        KoltCursor windowed(source, 7);
        YORLData windowed_model;
        ReportText windowed_report;
        EXPECT_EQ(kolt_failure_reason(read_kolt_file(windowed, c.kind == KoltFileKind::scenario,
                                                     windowed_model, windowed_report)),
                  c.reason);
    }
}

TEST(kolt_hostile, every_case_fails_without_allocating_for_its_claims) {
    for (const DamagedCase& c : damaged_cases()) {
        SCOPED_TRACE(c.name);
        // The files themselves are tiny, so a large allocation during the read could only come
        // from a number that a file claims.
        EXPECT_LT(c.bytes.size(), 1000u);
        Read r;
        // The cases and the empty model are already made at this point, so the probe measures only
        // the read.
        alloc_probe::reset();
        read_into(r, c.bytes, c.kind);
        EXPECT_FALSE(r.ok);
        // Nothing near what the file claims (gigabytes): the largest single allocation, the
        // model's tables included, stays small.
        EXPECT_LE(alloc_probe::largest(), 64u * 1024u);
    }
}

TEST(kolt_hostile, repeated_mentions_of_a_square_take_no_memory_of_their_own) {
    // Every entry of every list names the one square of the map: however many entries there
    // are, the model holds one detail and nothing grows with their number.
    for (const int mentions : {1000, 200'000}) {
        SCOPED_TRACE(mentions);
        KoltMapFields m;
        m.set_size(1, 1);
        m.unit_database = KoltText::absent();
        for (int i = 0; i < mentions; ++i) {
            m.resources.push_back({i, {0, 0}});
            m.roads.push_back({0, 0});
        }
        m.wasteland.push_back({0, 0});
        const std::string bytes = kolt_map_bytes(m);
        Read r;
        // The reset comes after the lists and the bytes are built, since those do grow with the
        // number of mentions. The limit below is the same for 1000 mentions and for 200,000.
        alloc_probe::reset();
        read_into(r, bytes, KoltFileKind::map);
        ASSERT_TRUE(r.ok);
        EXPECT_LE(alloc_probe::largest(), 4096u);
        const auto& details = r.model.square_details();
        EXPECT_LE(details.capacity(), 16u);
        ASSERT_EQ(details.size(), 1u);
        // The values run from 0 up and the last one wins: 999 in the first round and 199,999 in
        // the second.
        EXPECT_EQ(details[0].resource, mentions - 1);
        EXPECT_EQ(details[0].road, 1);
        EXPECT_EQ(details[0].mine, 0);
        EXPECT_EQ(details[0].wasteland, 1);
    }
}

// The upper bounds in the other tests would also hold with a probe that recorded nothing. The
// lower bound here, 300 x 300 = 90,000 bytes, would not.
TEST(kolt_hostile, the_probe_sees_a_real_grid_allocation) {
    KoltMapFields m;
    m.set_size(300, 300);
    Read r;
    alloc_probe::reset();
    read_into(r, kolt_map_bytes(m), KoltFileKind::map);
    ASSERT_TRUE(r.ok);
    EXPECT_GE(alloc_probe::largest(), 300u * 300u);
}

// A width and height that are both 0 are accepted, while a single 0 is refused as in the damaged
// cases above.
TEST(kolt_hostile, a_zero_by_zero_map_is_not_hostile) {
    KoltMapFields m;
    Read r;
    read_into(r, kolt_map_bytes(m), KoltFileKind::map);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.model.grid.empty());
}

TEST(kolt_hostile, counts_that_just_fit_are_read) {
    // A list count equal to what the remaining bytes can hold is not refused early: the entries
    // are there.
    KoltMapFields m;
    // With no unit section, the list's 50 x 4 = 200 bytes are followed only by the 4 bytes of the
    // location string count.
    m.unit_database = KoltText::absent();
    for (int i = 0; i < 50; ++i)
        m.wasteland.push_back({std::uint16_t(i), 0});
    Read r;
    read_into(r, kolt_map_bytes(m), KoltFileKind::map);
    ASSERT_TRUE(r.ok);
    // The 50 squares differ in x, so each gets a detail of its own. The map is 0 x 0, which shows
    // that the lists are not checked against its size.
    EXPECT_EQ(r.model.square_details().size(), 50u);
}

// Each section has at least one entry, so the cuts fall inside every kind of record as well as
// between sections. The last unit's name runs to the final byte, so no shorter file is complete.
TEST(kolt_damaged, every_prefix_of_a_scenario_fails_to_read) {
    KoltScenarioFields s;
    s.players.resize(2);
    s.players[0].type_list = {kolt_code("AR")};
    s.triples = {{1, 2, 3}};
    s.description = "Damaged";
    s.map.set_size(3, 2);
    s.map.resources = {{1, {0, 0}}};
    s.map.roads = {{1, 0}};
    s.map.mines = {{2, 0}};
    s.map.ctf_spawns = {{0, 1}};
    s.map.koth_squares = {{1, 1}};
    s.map.wasteland = {{2, 1}};
    s.map.loc_strings = {{{0, 0}, "Spot"}};
    s.map.units = {city(0, 1, 1, 0), unit(1, "AR")};
    const std::string bytes = kolt_scenario_bytes(s);
    Read whole;
    read_into(whole, bytes, KoltFileKind::scenario);
    // Without this check, a scenario that was wrong in itself would make all the prefixes fail and
    // the test pass.
    ASSERT_TRUE(whole.ok);
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        Read r;
        read_into(r, bytes.substr(0, n), KoltFileKind::scenario);
        EXPECT_FALSE(r.ok) << "prefix of " << n << " bytes";
    }
}

namespace {

TEST(kolt_layout, long_square_lists_read_in_batches_match_entry_by_entry_setting) {
    // Lists longer than the reader's batch of entries, with repeated squares across them.
    KoltMapFields m;
    m.set_size(60, 50);
    // A fixed seed gives the same lists on each run. The map has 60 x 50 = 3000 squares, so 9000
    // resources are bound to repeat some of them.
    std::mt19937 rng(5);
    const auto loc = [&] {
        return test_support::KoltLoc{static_cast<std::uint16_t>(rng() % 60),
                                     static_cast<std::uint16_t>(rng() % 50)};
    };
    for (int i = 0; i < 9000; ++i)
        m.resources.push_back({static_cast<int>(rng() % 9), loc()});
    for (int i = 0; i < 10001; ++i)
        m.roads.push_back(loc());
    for (int i = 0; i < 5000; ++i)
        m.wasteland.push_back(loc());
    YORLData want;
    // The expected model is filled through its setters, one entry at a time. The lists have to be
    // taken in the order of the file, because details are kept in order of first mention and are
    // compared by index below.
    for (const auto& r : m.resources)
        want.set_resource(r.value, {r.loc.x, r.loc.y});
    for (const auto& l : m.roads)
        want.set_road({l.x, l.y});
    for (const auto& l : m.wasteland)
        want.set_wasteland({l.x, l.y});

    const std::string bytes = kolt_map_bytes(m);
    Read r;
    read_into(r, bytes, KoltFileKind::map);
    ASSERT_TRUE(r.ok);
    // The sizes have to match before the loop, which uses one index for both lists.
    ASSERT_EQ(r.model.square_details().size(), want.square_details().size());
    for (std::size_t i = 0; i < want.square_details().size(); ++i) {
        const SquareDetail& g = r.model.square_details()[i];
        const SquareDetail& w = want.square_details()[i];
        ASSERT_EQ(std::tie(g.x, g.y, g.resource, g.road, g.mine, g.wasteland),
                  std::tie(w.x, w.y, w.resource, w.road, w.mine, w.wasteland))
            << "detail " << i;
    }

    // Cut about 10,000 bytes before the end of the road entries (after them come the 20,000
    // bytes of wasteland and a few counts), inside the second batch of roads: the read fails.
    Read cut;
    // The cut takes 30,064 bytes: the 20,024 that follow the road entries and 10,040 of the roads
    // themselves. That leaves 29,964 of the 40,004 bytes which 10,001 roads need.
    read_into(cut, bytes.substr(0, bytes.size() - 5000 * 4 - 10000 - 64), KoltFileKind::map);
    EXPECT_FALSE(cut.ok);
}

KoltScenarioFields windowed_scenario() {
    KoltScenarioFields s;
    s.players.resize(2);
    s.players[1].type_list = {kolt_code("AR"), kolt_code("IN")};
    s.triples = {{1, 2, 3}};
    s.description = "A description longer than the smallest windows of the test";
    s.map.set_size(70, 9, 'N');  // three strips of columns, the last one narrow
    // Each column gets a single 'S' at a row that moves by 5 from one column to the next: row 0,
    // then 5, then 1. Neighbouring columns therefore differ, and a column put in the wrong place
    // is likely to show.
    for (int x = 0; x < 70; ++x)
        s.map.set_terrain(x, (x * 5) % 9, 'S');
    // The square (69,8) is the last of the map, and it comes before (0,0) so that the order of
    // first mention differs from the order of the grid.
    s.map.resources = {{3, {69, 8}}, {1, {0, 0}}};
    s.map.roads = {{1, 0}, {69, 8}};
    s.map.mines = {{2, 0}};
    s.map.ctf_spawns = {{0, 1}};
    s.map.koth_squares = {{1, 1}};
    s.map.wasteland = {{2, 1}};
    s.map.loc_strings = {{{0, 0}, "Spot"}};
    // The city and the AR unit share a square, and the TR unit stands on the map's last one.
    s.map.units = {city(0, 33, 4, 1), unit(1, "AR", 33, 4), unit(2, "TR", 69, 8)};
    return s;
}

// The report and both documents of a model, for comparing two reads.
std::string everything(const YORLData& model, const ReportText& report) {
    StringSink sink;
    TextOut out(sink);
    write_scenario_document(out, model);
    write_map_document(out, model);
    // The flush has to come before sink.bytes is read, since TextOut may still hold text that has
    // not reached the sink.
    EXPECT_TRUE(out.flush());
    return report.str() + "|" + sink.bytes;
}

}  // namespace

// The expected text comes from reading the bytes straight from memory, and each pair of window and
// piece size has to reproduce it in full.
TEST(kolt_window, reading_through_any_window_gives_the_same_model_and_report) {
    const std::string bytes = kolt_scenario_bytes(windowed_scenario());
    Read whole;
    read_into(whole, bytes, KoltFileKind::scenario);
    ASSERT_TRUE(whole.ok);
    const std::string expected = everything(whole.model, whole.report);

    // A window of 1 byte is smaller than any 4-byte value, so a value has to be put together from
    // several refills. At the other end, 4096 holds many records at a time.
    for (const std::size_t window : {1u, 7u, 64u, 4096u}) {
        // A piece of 1 byte makes the source deliver less than the larger windows have room for,
        // so a short read must not be taken for the end of the file. The largest piece, 1,048,576
        // bytes, is longer than the whole scenario.
        for (const std::size_t piece : {1u, 5u, 1u << 20}) {
            SCOPED_TRACE(::testing::Message() << "window " << window << ", piece " << piece);
            test_support::PieceSource source(bytes, piece);
            KoltCursor in(source, window);
            Read r;
            r.ok = !read_kolt_file(in, true, r.model, r.report).failed();
            ASSERT_TRUE(r.ok);
            EXPECT_EQ(everything(r.model, r.report), expected);
        }
    }
}

TEST(kolt_window, a_file_that_becomes_shorter_while_it_is_read_fails_at_every_length) {
    const std::string bytes = kolt_scenario_bytes(windowed_scenario());
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        // The third argument ends the data after n bytes, although the source is built from the
        // whole scenario. This differs from the prefix test above, where the reader is given the
        // shortened bytes from the start.
        test_support::PieceSource source(bytes, 3, n);
        KoltCursor in(source, 16);
        Read r;
        const KoltFailure failure = read_kolt_file(in, true, r.model, r.report);
        // The offset may lie before n, since a value that is cut is reported by its first byte,
        // but it must not lie beyond the bytes that were delivered.
        EXPECT_TRUE(failure.failed()) << "ends after " << n << " bytes";
        // Reading stops at the end of what the file held.
        EXPECT_LE(failure.offset, n) << "ends after " << n << " bytes";
    }
}
