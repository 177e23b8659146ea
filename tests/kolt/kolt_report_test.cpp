// The summary lines the KOLT reader appends to the report while it reads, as the report box
// shows them.
#include "kolt/kolt_report.h"

#include <gtest/gtest.h>

#include <string>

#include "kolt_read.h"
#include "support/kolt_builder.h"

using namespace std::string_literals;
using kolt_read::city;
using kolt_read::Read;
using kolt_read::read_into;
using kolt_read::unit;
using test_support::kolt_code;
using test_support::kolt_map_bytes;
using test_support::kolt_scenario_bytes;
using test_support::KoltMapFields;
using test_support::KoltScenarioFields;
using test_support::KoltText;
using test_support::KoltUnitFields;

namespace {

// The worked example.
KoltMapFields worked_example() {
    // Three cities and two AR units, with two cities marked important and one of them also a
    // capital, give the three numbers of the total line: 5, 1 and 2. Roads, spawn locations,
    // region squares and wasteland stay empty, so the report has no line for them.
    KoltMapFields m;
    m.set_size(100, 60);
    m.wrap_we = 1;
    for (int i = 0; i < 12; ++i)
        m.resources.push_back({i + 1, {std::uint16_t(i), 1}});
    m.mines = {{1, 2}, {2, 2}, {3, 2}};
    KoltUnitFields c1 = city(0, 1, 1);
    c1.capital = 1;
    c1.important = 1;
    KoltUnitFields c2 = city(1, 5, 5);
    c2.important = 1;
    // The cities come first here but the report lists AR before CI, because type lines follow the
    // numeric code (0x4152 before 0x4349) and not the order of the records.
    m.units = {c1, c2, city(2, 9, 9), unit(3, "AR"), unit(4, "AR")};
    return m;
}

}  // namespace

TEST(kolt_report, worked_example_of_the_summary) {
    Read r;
    // The reader appends to what the report already holds, so this heading must still be the first
    // line afterwards.
    r.report.assign("** Map File **\r\n");
    read_into(r, kolt_map_bytes(worked_example()), KoltFileKind::map);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.report.str(),
              "** Map File **\r\n"
              "Width: 100  Height: 60, W-E wrap only\r\n"
              "\r\n"
              "12 Resources\r\n"
              "3 Mines\r\n"
              "\r\n"
              "5 Total Units, 1 capitals, 2 importants\r\n"
              "-----------\r\n"
              "2 AR\r\n"
              "3 CI\r\n"
              "\r\n");
}

TEST(kolt_report, wrap_texts) {
    const struct {
        // A wrap value other than zero turns the wrap on in the text, which is why 7 and 2 are
        // used beside 1. The model must still hold the number as it was read.
        std::uint8_t we, ns;
        const char* text;
    } cases[] = {{1, 1, "N-S and W-E wrap"},
                 {7, 0, "W-E wrap only"},
                 {0, 2, "N-S wrap only"},
                 {0, 0, "no wrap"}};
    for (const auto& c : cases) {
        KoltMapFields m;
        m.wrap_we = c.we;
        m.wrap_ns = c.ns;
        Read r;
        read_into(r, kolt_map_bytes(m), KoltFileKind::map);
        ASSERT_TRUE(r.ok);
        // A map with nothing in it gives only the size line and a blank line: a count of zero
        // prints no line, and without units the whole units block is left out.
        EXPECT_EQ(r.report.str(), "Width: 0  Height: 0, "s + c.text + "\r\n\r\n");
        EXPECT_EQ(r.model.wrap_we, c.we);
        EXPECT_EQ(r.model.wrap_ns, c.ns);
    }
}

TEST(kolt_report, every_list_line_in_order) {
    // Each reported list has its own length, from 1 to 6, so a line that is missing, swapped or
    // given another list's count changes the text.
    KoltMapFields m;
    m.set_size(4, 4);
    m.resources = {{5, {0, 0}}};
    m.roads = {{1, 0}, {2, 0}};
    m.mines = {{1, 1}, {2, 1}, {3, 1}};
    m.ctf_spawns = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    m.koth_squares = {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 2}};
    m.wasteland = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {2, 2}, {3, 0}};
    // The two strings are read between the other lists and the end of the map, yet they add no
    // line to the report.
    m.loc_strings = {{{1, 1}, "Here"}, {{2, 2}, KoltText::absent()}};
    Read r;
    read_into(r, kolt_map_bytes(m), KoltFileKind::map);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.report.str(),
              "Width: 4  Height: 4, no wrap\r\n\r\n"
              "1 Resources\r\n"
              "2 Road Squares\r\n"
              "3 Mines\r\n"
              "4 CTF Spawn Locations\r\n"
              "5 KOTH Region Squares\r\n"
              "6 Wasteland Squares\r\n");
}

TEST(kolt_report, negative_counts_are_printed_as_read_and_read_no_entries) {
    KoltMapFields m;
    m.resource_count = -3;
    m.road_count = -1;
    // The smallest 32-bit value has no positive counterpart, so printing it by negating first
    // would overflow; the full -2147483648 is expected.
    m.mine_count = INT32_MIN;
    m.wasteland_count = -2;
    m.loc_string_count = -9;
    // Only a count of zero suppresses the units block. With -4 the total and the dashes are
    // printed, followed by no type lines and the closing blank line.
    m.unit_count = -4;
    Read r;
    read_into(r, kolt_map_bytes(m), KoltFileKind::map);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.report.str(),
              "Width: 0  Height: 0, no wrap\r\n\r\n"
              "-3 Resources\r\n"
              "-1 Road Squares\r\n"
              "-2147483648 Mines\r\n"
              "-2 Wasteland Squares\r\n"
              "\r\n-4 Total Units\r\n-----------\r\n\r\n");
    EXPECT_TRUE(r.model.square_details().empty());
}

TEST(kolt_report, database_names_other_than_exactly_hcdb_are_reported) {
    const struct {
        KoltText name;
        const char* line;
    } cases[] = {
        {"HCDB", ""},
        {KoltText::absent(), ""},
        {KoltText::raw("HCDB"), ""},  // no terminator: the text is the stored bytes
        {"hcdb", "hcdb"},
        {"HCDB ", "HCDB "},
        {" HCDB", " HCDB"},
        {"Hcdb", "Hcdb"},
        {"", ""},  // present, empty text: reported with nothing after the label
        {KoltText::raw("HCDB\0junk"s), ""},
        {"Desert Set", "Desert Set"},
    };
    for (const auto& c : cases) {
        for (const bool terrain : {true, false}) {
            KoltMapFields m;
            (terrain ? m.terrain_database : m.unit_database) = c.name;
            if (!terrain && !c.name.stored)
                continue;  // an absent unit database is another case
            Read r;
            read_into(r, kolt_map_bytes(m), KoltFileKind::map);
            ASSERT_TRUE(r.ok);
            // Whether a name is present is tested before its text is taken. The comparison uses
            // the decoded text, so bytes after a terminator do not count: HCDB followed by a zero
            // and junk is still HCDB and gives no line.
            const bool reported = c.name.stored && kolt_text(c.name.stored) != "HCDB";
            // The database line comes before the size line. An empty `line` matters only when the
            // name is reported: a present but empty terrain name gives "Terrain Database: " and
            // the line break, while an absent one gives nothing at all.
            const std::string expected =
                (reported ? (terrain ? "Terrain Database: "s : "Unit Database: "s) + c.line + "\r\n"
                          : ""s) +
                "Width: 0  Height: 0, no wrap\r\n\r\n";
            EXPECT_EQ(r.report.str(), expected) << c.line << " terrain=" << terrain;
        }
    }
}

TEST(kolt_report, units_block_without_capitals_ends_the_total_after_the_count) {
    KoltMapFields m;
    m.units = {unit(0, "IN"), unit(1, "IN")};
    Read r;
    read_into(r, kolt_map_bytes(m), KoltFileKind::map);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.report.str(),
              "Width: 0  Height: 0, no wrap\r\n\r\n"
              "\r\n2 Total Units\r\n-----------\r\n2 IN\r\n\r\n");
}

TEST(kolt_report, capitals_and_importants_count_every_record) {
    KoltMapFields m;
    KoltUnitFields a = unit(0, "AR");
    a.capital = 1;  // a unit's flags count in the report although the model ignores them
    KoltUnitFields b = unit(1, "FG");
    // The total counts records whose flag is set and does not add up the values, so 3 still makes
    // "1 importants".
    b.important = 3;
    m.units = {a, b};
    Read r;
    read_into(r, kolt_map_bytes(m), KoltFileKind::map);
    ASSERT_TRUE(r.ok);
    EXPECT_NE(r.report.str().find("2 Total Units, 1 capitals, 1 importants\r\n"),
              std::string::npos);
    EXPECT_EQ(r.model.important_count, 0);
}

TEST(kolt_report, type_lines_follow_the_signed_order_of_the_full_type) {
    KoltMapFields m;
    KoltUnitFields high = unit(0, "AR");
    // As a signed number this is -2147466423, so it leads the list; an unsigned comparison would
    // put it last.
    high.type = static_cast<std::int32_t>(0x80000000u | 0x4349);  // negative: sorts first
    KoltUnitFields upper = unit(1, "AR");
    upper.type = 0x00010000 | kolt_code("AR");  // same low 16 bits as AR, its own line
    m.units = {unit(2, "TR"), upper, unit(3, "AR"), high, unit(4, "CI"), unit(5, "AR")};
    Read r;
    read_into(r, kolt_map_bytes(m), KoltFileKind::map);
    ASSERT_TRUE(r.ok);
    // The order is the negative type, AR (0x4152), CI (0x4349), TR (0x5452), then 0x00014152.
    // Lines are grouped by all 32 bits but lettered from the low 16, so CI and AR each appear
    // twice with separate counts.
    EXPECT_NE(r.report.str().find("-----------\r\n1 CI\r\n2 AR\r\n1 CI\r\n1 TR\r\n1 AR\r\n\r\n"),
              std::string::npos)
        << r.report.str();
    // The model keeps only the low 16 bits: both CI-coded records are cities.
    EXPECT_EQ(r.model.city_count, 2);
}

TEST(kolt_report, zero_bytes_of_a_type_code_are_left_out_of_its_line) {
    KoltMapFields m;
    KoltUnitFields low_only = unit(0, "AR");
    low_only.type = 0x41;  // "\0A"
    KoltUnitFields high_only = unit(1, "AR");
    high_only.type = 0x4200;  // "B\0"
    KoltUnitFields none = unit(2, "AR");
    none.type = 0;
    m.units = {low_only, high_only, none};
    Read r;
    read_into(r, kolt_map_bytes(m), KoltFileKind::map);
    ASSERT_TRUE(r.ok);
    // The types sort as 0, 0x41, 0x4200. Type 0 has no letters left, so its line is the count and
    // the space after it.
    EXPECT_NE(r.report.str().find("-----------\r\n1 \r\n1 A\r\n1 B\r\n\r\n"), std::string::npos)
        << r.report.str();
    EXPECT_EQ(r.report.str().find('\0'), std::string::npos);
}

TEST(kolt_report, players_block_with_no_players_and_no_description) {
    KoltScenarioFields s;
    Read r;
    read_into(r, kolt_scenario_bytes(s), KoltFileKind::scenario);
    ASSERT_TRUE(r.ok);
    // The last two line breaks are the blank line after the player count and the one that ends the
    // description, which is written even when the description is empty.
    EXPECT_EQ(r.report.str(), "Width: 0  Height: 0, no wrap\r\n\r\n\r\n0 players\r\n\r\n\r\n");
}

TEST(kolt_report, players_block_with_description_as_read) {
    KoltScenarioFields s;
    s.players.resize(3);
    s.description = "First line\r\nSecond line";
    Read r;
    read_into(r, kolt_scenario_bytes(s), KoltFileKind::scenario);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.report.str(),
              "Width: 0  Height: 0, no wrap\r\n\r\n"
              "\r\n3 players\r\n\r\nFirst line\r\nSecond line\r\n");
    // The report keeps the CR LF pairs of the description, while the model's copy has plain LF.
    EXPECT_EQ(r.model.description, "First line\nSecond line");
}

TEST(kolt_report, negative_player_count_reports_zero_players) {
    KoltScenarioFields s;
    s.player_count = -2;
    Read r;
    read_into(r, kolt_scenario_bytes(s), KoltFileKind::scenario);
    ASSERT_TRUE(r.ok);
    // Unlike the map's list counts, which are printed with their sign, a player count below zero
    // is shown as 0.
    EXPECT_NE(r.report.str().find("\r\n0 players\r\n"), std::string::npos);
    EXPECT_TRUE(r.model.players.empty());
}

TEST(kolt_report, a_report_longer_than_its_capacity_is_cut_at_20479_bytes) {
    KoltScenarioFields s;
    s.description = std::string(30000, 'd');
    s.map.terrain_database = std::string(500, 't');
    Read r;
    r.report.assign("** Scenario File **\r\n");
    read_into(r, kolt_scenario_bytes(s), KoltFileKind::scenario);
    // Running out of room in the report cuts the text but does not make the read fail.
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.report.size(), 20479u);
    // Building a string from the C pointer stops at the first zero byte, so equal lengths show
    // that the terminator sits right after the last kept byte and none comes earlier.
    EXPECT_EQ(std::string(r.report.c_str()).size(), 20479u);
    // The cut falls inside the description, so the line break that would end it is lost too.
    EXPECT_EQ(r.report.str().back(), 'd');
    // The model keeps the description cut to its own field.
    EXPECT_EQ(r.model.description.size(), 10239u);
}
