// The example KOLT files under examples/, made by the builder, and their converted documents
// under tests/golden/. YORL_UPDATE_EXAMPLES=1 rewrites the examples, YORL_UPDATE_GOLDEN=1 the
// golden documents and reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kolt/kolt_commands.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/kolt_builder.h"

using namespace std::string_literals;
using test_support::check_example;
using test_support::check_golden;
using test_support::file_exists;
using test_support::kolt_code;
using test_support::kolt_map_bytes;
using test_support::kolt_scenario_bytes;
using test_support::KoltMapFields;
using test_support::KoltPlayerFields;
using test_support::KoltScenarioFields;
using test_support::KoltText;
using test_support::KoltUnitFields;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

namespace {

// Rows of KOLT terrain codes, top row first, into the column-by-column grid.
void set_rows(KoltMapFields& m, const std::vector<std::string>& rows) {
    // The width comes from the first row alone, so all rows must be as long as that one. at(0)
    // throws on an empty list.
    m.set_size(static_cast<std::int32_t>(rows.at(0).size()),
               static_cast<std::int32_t>(rows.size()));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            // x is the position within a row and y the row's index: the P in the island's ninth
            // row goes to column 7, row 8. The cast keeps a code above 127 from turning negative.
            m.set_terrain(static_cast<int>(x), static_cast<int>(y),
                          static_cast<unsigned char>(rows[y][x]));
        }
    }
}

// The array reference accepts a literal of exactly two letters plus its terminator, so a type code
// of another length does not compile. An owner of -1 marks a neutral unit.
KoltUnitFields record(std::int32_t id, const char (&type)[3], std::uint16_t x, std::uint16_t y,
                      std::int32_t owner, KoltText name) {
    // Fields not set here keep the defaults of KoltUnitFields, and the callers change those that
    // matter to them.
    KoltUnitFields u;
    u.id = id;
    u.type = kolt_code(type);
    u.loc = {x, y};
    u.owner = owner;
    u.name = std::move(name);
    return u;
}

// A small island with every kind of terrain, every square list, cities and units.
KoltMapFields island_map() {
    KoltMapFields m;
    set_rows(m, {
                    "NNNNNNNNNNNNNNNN",
                    "NNNNNCCCCNNNNNNN",
                    "NNNCCCffCCCNNNNN",
                    "NNCCfffhhCCCNNNN",
                    "NNCDfMMhhhCCENNN",
                    "NNNCCMMMhrrCCNNN",
                    "NNNKCCsshrCCSNNN",
                    "NNNNCCsssCCNNNNN",
                    "NNNNNCCPCNNNXNNN",
                    "NNNNNNNNNNNNNNNN",
                });
    m.wrap_we = 1;
    // Lists may share a square: (6, 3) has a resource and a road, (9, 4) a resource and a mine.
    m.resources = {{3, {6, 3}}, {5, {9, 4}}, {2, {7, 7}}};
    m.roads = {{5, 2}, {6, 2}, {7, 3}, {6, 3}};
    m.mines = {{6, 4}, {9, 4}};
    m.ctf_spawns = {{3, 3}, {11, 5}};
    m.koth_squares = {{6, 5}, {7, 5}, {6, 6}};
    m.wasteland = {{8, 7}};
    m.loc_strings = {{{12, 8}, "Lighthouse"}, {{6, 4}, "Old Mine"}};

    // The ids match the positions in m.units below. Keep both in step when adding a unit, since
    // aboard refers to a carrier by this number.
    KoltUnitFields harbor = record(0, "CI", 4, 2, 0, "Harbor");
    harbor.capital = 1;
    harbor.important = 1;
    harbor.e_value = 12;
    harbor.production = kolt_code("TR");
    KoltUnitFields hilltop = record(1, "CI", 9, 3, -1, "Hilltop");
    hilltop.e_value = 4;
    hilltop.production = kolt_code("AR");
    // 0xE9 is an accented e in Latin-1 and not valid UTF-8 by itself, so this name takes a
    // non-ASCII byte through the conversion.
    KoltUnitFields cafe = record(2, "CI", 11, 6, -1, "Caf\xE9 Town");
    cafe.production = kolt_code("DD");
    KoltUnitFields army = record(3, "AR", 6, 3, 0, "First Army");
    KoltUnitFields transport = record(4, "TR", 3, 2, 0, "Ferry");
    // The passenger has no name at all, and it stands on the same square as the transport that
    // carries it, id 4.
    KoltUnitFields passenger = record(5, "IN", 3, 2, 0, KoltText::absent());
    passenger.aboard = 4;
    m.units = {harbor, hilltop, cafe, army, transport, passenger};
    return m;
}

// A scenario for three players on an archipelago, with a description, owned and neutral
// cities, free and held units, and square details.
KoltScenarioFields conquest_scenario() {
    KoltScenarioFields s;
    KoltPlayerFields red;
    red.bp = 1;
    red.player_aux = 100;
    red.color_t = {200, 30, 30};
    red.color_b = {90, 0, 0};
    red.type_list = {kolt_code("AR"), kolt_code("IN"), kolt_code("TR")};
    KoltPlayerFields blue;
    blue.bp = 2;
    blue.player_aux = 100;
    blue.color_t = {30, 60, 220};
    blue.color_b = {0, 0, 90};
    blue.type_list = {kolt_code("FI"), kolt_code("DD")};
    // Green sets neither player_aux nor type_list, so the scenario also covers a player with those
    // defaults.
    KoltPlayerFields green;
    green.bp = 0;
    green.color_t = {40, 180, 60};
    green.color_b = {255, 255, 255};
    // A unit's owner is a position in this list: 0 is red, 1 blue and 2 green. Reordering the
    // players would hand their cities and units to others.
    s.players = {red, blue, green};
    s.triples = {{1, 0, 5}, {2, 1, 5}};
    // The text has three lines parted by CR LF. The break inside the last sentence is in the
    // source only, as adjacent literals are joined.
    s.description =
        "Conquer the archipelago.\r\nHold every port for ten turns.\r\nNeutral towns join the "
        "first player to reach them.";

    // A reference, so what follows fills the map inside s, and returning s carries it along.
    KoltMapFields& m = s.map;
    // Unlike the island, which keeps the default name, this map names its own terrain database.
    m.terrain_database = "Archipelago Terrain";
    set_rows(m, {
                    "NNNNNNNNNNNNNNNNNNNN",
                    "NCCCNNNNNNNNNNNCCCNN",
                    "NCfCCNNNNNNNNNCChCCN",
                    "NCCMCNNNNSNNNNCMMCNN",
                    "NNCCNNNNNSSNNNNCCNNN",
                    "NNNNNNNNNNNNNNNNNNNN",
                    "NNNNNNNCCCCNNNNNNNNN",
                    "NNNNNNCCrrCCNNNNNNNN",
                    "NNNNNNCssDDCNNNNNNNN",
                    "NNNNNNNCCCCNNNNNNNNN",
                    "NNNNNNNNNNNNNNNNNNNN",
                    "NNNNNNNNNNNNNNNNNNNN",
                });
    m.wrap_we = 1;
    m.wrap_ns = 1;
    // Square (8, 7) is used heavily: it has a resource, a koth square, a location text, the city
    // Crown and the flag.
    m.resources = {{4, {2, 2}}, {6, {16, 2}}, {3, {8, 7}}, {8, {9, 8}}};
    m.roads = {{7, 6}, {8, 6}, {9, 6}, {9, 7}};
    m.mines = {{3, 3}, {15, 3}, {16, 3}};
    m.wasteland = {{7, 8}, {9, 8}};
    m.koth_squares = {{8, 7}, {9, 7}};
    m.loc_strings = {{{8, 7}, "Crown Hill"}};

    // As on the island, ids run in the order of m.units, here 0 to 13, and the aboard values below
    // depend on that.
    KoltUnitFields redport = record(0, "CI", 2, 1, 0, "Redport");
    redport.capital = 1;
    redport.important = 1;
    redport.e_value = 10;
    redport.production = kolt_code("TR");
    KoltUnitFields bluehaven = record(1, "CI", 16, 1, 1, "Bluehaven");
    bluehaven.capital = 1;
    bluehaven.important = 1;
    bluehaven.e_value = 10;
    bluehaven.production = kolt_code("DD");
    KoltUnitFields greenfield = record(2, "CI", 8, 9, 2, "Greenfield");
    greenfield.capital = 1;
    greenfield.production = kolt_code("IN");
    KoltUnitFields crown = record(3, "CI", 8, 7, -1, "Crown");
    crown.important = 1;
    crown.e_value = 20;
    crown.production = kolt_code("AR");
    // 0xFC is a u with umlaut in Latin-1. The escape ends before the h, which is no hex digit.
    KoltUnitFields mill = record(4, "CI", 15, 2, -1, "M\xFChle");
    mill.production = kolt_code("ST");
    KoltUnitFields outpost = record(5, "CI", 3, 4, 0, "Outpost");
    outpost.production = kolt_code("SC");

    // The status values set from here on differ from unit to unit (0, 4, 2, 3), so a mix-up
    // between units would change the golden document.
    KoltUnitFields army = record(6, "AR", 3, 2, 0, "Red Guard");
    army.status = 0;
    KoltUnitFields transport = record(7, "TR", 4, 1, 0, "Red Ferry");
    transport.status = 4;
    // Held by transport 7 and placed on its square, (4, 1). The fighter further down is held by a
    // city in the same way.
    KoltUnitFields cargo = record(8, "IN", 4, 1, 0, "Marines");
    cargo.aboard = 7;
    cargo.status = 2;
    KoltUnitFields destroyer = record(9, "DD", 13, 2, 1, "Blue Lance");
    destroyer.status = 3;
    KoltUnitFields fighter = record(10, "FI", 16, 1, 1, "Blue Wing");
    fighter.aboard = 1;  // held by the city Bluehaven
    KoltUnitFields militia = record(11, "IN", 9, 9, 2, KoltText::absent());
    KoltUnitFields flag = record(12, "FG", 8, 7, -1, "Flag");
    KoltUnitFields spawn = record(13, "SP", 8, 8, -1, "Spawn");
    m.units = {redport,   bluehaven, greenfield, crown,   mill,    outpost, army,
               transport, cargo,     destroyer,  fighter, militia, flag,    spawn};
    return s;
}

}  // namespace

// A change to either function above alters these bytes and fails here until the examples are
// rewritten. The other tests build their bytes afresh and do not read the committed files.
TEST(kolt_examples, committed_examples_are_what_the_builder_makes) {
    check_example("island.kol", kolt_map_bytes(island_map()));
    check_example("conquest.kos", kolt_scenario_bytes(conquest_scenario()));
}

TEST(kolt_golden, island_map) {
    TempDir dir;
    write_file(dir.file("island.kol"), kolt_map_bytes(island_map()));
    ReportText report;
    // The output lands beside the source and its name comes from the source's stem, so island.kol
    // becomes island_YORL in the temporary directory.
    convert_kolt(Document::map, dir.file("island.kol"), report);
    // This has to stop the test, because the next check reads the file. The report is printed to
    // show why no document was written.
    ASSERT_TRUE(file_exists(dir.file("island_YORL"))) << report.str();
    check_golden("kolt_island", "island_YORL", read_file(dir.file("island_YORL")));
    check_golden("kolt_island", "report.txt", report.str());
}

TEST(kolt_golden, conquest_scenario) {
    TempDir dir;
    write_file(dir.file("conquest.kos"), kolt_scenario_bytes(conquest_scenario()));
    ReportText report;
    convert_kolt(Document::scenario, dir.file("conquest.kos"), report);
    ASSERT_TRUE(file_exists(dir.file("conquest_YORL_SCN"))) << report.str();
    check_golden("kolt_conquest", "conquest_YORL_SCN", read_file(dir.file("conquest_YORL_SCN")));
    check_golden("kolt_conquest", "report_scn.txt", report.str());

    // The same source gives a second document, told apart by its _M suffix. The report object is
    // reused, so the scenario's report has to be compared before this call.
    convert_kolt(Document::map_from_scenario, dir.file("conquest.kos"), report);
    ASSERT_TRUE(file_exists(dir.file("conquest_YORL_SCN_M"))) << report.str();
    check_golden("kolt_conquest", "conquest_YORL_SCN_M",
                 read_file(dir.file("conquest_YORL_SCN_M")));
    check_golden("kolt_conquest", "report_scn_m.txt", report.str());
}

TEST(kolt_examples, a_damaged_island_is_refused_for_what_was_damaged) {
    // The island's header: both database names "HCDB" take bytes 0 to 17, its width 16 bytes 18
    // to 21, its height bytes 22 to 25. Each case overwrites bytes of the example; the stream
    // goes on after them, so none of them is an early end.
    const struct {
        const char* name;
        // Offset from the start of the file. Each name takes a four-byte length and five bytes of
        // text, hence 18 for the width after two of them.
        std::size_t at;
        // The zero byte needs the s suffix: without it the string would be empty and the replace
        // below would damage nothing.
        std::string bytes;
        // The numbers follow from the bytes. Height 10 is 00 00 00 0A: 80 in its first byte gives
        // 0x8000000A, or -2147483638, and 01 in its second gives 0x0001000A, or 65546. The 730
        // bytes left depend on the island's total size, so a change to island_map that alters its
        // length changes that text too.
        const char* why;
    } cases[] = {
        {"width -1", 18, "\xFF\xFF\xFF\xFF",
         "not a KOLT file: the width at byte 18 is -1, below 0"},
        {"height's first byte", 22, "\x80",
         "not a KOLT file: the height at byte 22 is -2147483638, below 0"},
        {"height's second byte", 23, "\x01",
         "not a KOLT file: the terrain at byte 28 is 16 x 65546 squares, more than the 730 "
         "bytes left can hold"},
        {"width 0", 21, "\x00"s,
         "not a KOLT file: the height at byte 22 is 10 on a map of width 0"},
    };
    const std::string island = kolt_map_bytes(island_map());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages its own copy, so one case's bytes never carry over into the next.
        std::string bytes = island;
        // As many bytes go in as come out, which keeps the file's length and all later offsets as
        // they were.
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        // A fresh directory for each case, so the check for an absent output can't be upset by an
        // earlier one.
        TempDir dir;
        write_file(dir.file("island.kol"), bytes);
        ReportText report;
        const ConversionOutcome outcome =
            convert_kolt(Document::map, dir.file("island.kol"), report);
        EXPECT_EQ(outcome.status, ConversionStatus::source_failed);
        EXPECT_EQ(outcome.reason, c.why);
        // The report says no more than this; the exact cause is found in outcome.reason alone.
        EXPECT_EQ(report.str(), "File Error");
        EXPECT_FALSE(file_exists(dir.file("island_YORL")));
    }
}
