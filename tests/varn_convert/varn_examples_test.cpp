// The example VARN files under examples/, made by the builder, and their converted documents and
// reports under tests/golden/. YORL_UPDATE_EXAMPLES=1 rewrites the examples, YORL_UPDATE_GOLDEN=1
// the golden documents and reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/golden.h"
#include "support/recording_sink.h"
#include "support/varn_builder.h"
#include "varn/varn_commands.h"

using namespace test_support;

namespace {

// The examples are stored with the product's default scramble mask, whatever mask this build
// reads with; the conversions below use this build's mask.
constexpr std::uint8_t kDefaultMask = 0x5A;

// Rows of map letters, top row first: "~" sea, "." plain land, "f" forest, "m" mountains,
// "h" hills, "s" swamp, "d" desert, "*" a city's square.
void draw(VarnMapDesc& m, const std::vector<std::string>& rows) {
    m.width = static_cast<std::uint8_t>(rows.at(0).size());
    m.height = static_cast<std::uint8_t>(rows.size());
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            std::uint8_t icon = kVarnLand;
            switch (rows[y][x]) {
                case '~':
                    icon = static_cast<std::uint8_t>(kVarnWater + (x + y) % 32);
                    break;
                case 'f':
                    icon = 34;
                    break;
                case 'm':
                    icon = 98;
                    break;
                case 'h':
                    icon = 66;
                    break;
                case 's':
                    icon = 130;
                    break;
                case 'd':
                    icon = 164;
                    break;
                case '*':
                    icon = kVarnCityIcon;
                    break;
                default:
                    break;
            }
            m.set_icon(static_cast<int>(x), static_cast<int>(y), icon);
        }
    }
}

// A continent in a sea that wraps west-east, with ports, inland towns and unnamed villages.
// The map chunk is packed, the city chunk plain.
std::string continent_map(std::uint8_t mask = kVarnMask) {
    VarnMapDesc m;
    draw(m, {
                "~~~~~~~~~~~~~~~~~~~~~~~~",
                "~~~~~*...ff~~~~~~~~~~~~~",
                "~~~~..fffmmm..*~~~~~~~~~",
                "~~~*..ffmmmhh....~~~~~~~",
                "~~~~...*.mmhh..ss.~~~~~~",
                "~~~~~..dd..*...sss*~~~~~",
                "~~~~~~.ddd....ff..~~~~~~",
                "~~~~~~~.*d..fff*.~~~~~~~",
                "~~~~~~~~~...ff..~~~~~~~~",
                "~~~~~~~~~~*..~~~~~~~~~~~",
                "~~~~~~~~~~~~~~~~~~~~~~~~",
            });
    m.wrap = 1;
    m.add_city(varn_city(varn_loc(5, 1), "Northport", 40, 3, 0));
    m.add_city(varn_city(varn_loc(14, 2), "Eastwatch", 25, 4, 1));
    m.add_city(varn_city(varn_loc(3, 3), "Westhaven", 30, 1));
    m.add_city(varn_city(varn_loc(7, 4), "Kronberg", 55, 10));
    m.add_city(varn_city(varn_loc(11, 5), std::nullopt, 10, 14));
    m.add_city(varn_city(varn_loc(18, 5), "Marais", 20, 6));
    m.add_city(varn_city(varn_loc(8, 7), "Sandfurt", 15, 9));
    m.add_city(varn_city(varn_loc(15, 7), std::nullopt, 5, 1));
    m.add_city(varn_city(varn_loc(10, 9),
                         "S\xFC"
                         "dkap",
                         35, 5));
    VarnContainer c = varn_map_container(m, {true, mask});
    c.chunk("CITY") = varn_plain_chunk("CITY", varn_city_data(m));
    return c.bytes();
}

// Three players invade a neutral island across two straits. Transports carry armies, cities
// hold their garrisons, fighters fly patrols, and one slot is empty. Every chunk is packed but
// the description.
std::string invasion_scenario(std::uint8_t mask = kVarnMask) {
    VarnScenarioDesc s;
    s.num_players = 3;
    s.desc_lines = {"Invasion",
                    "Red and Blue race for the island of Vell;",
                    "Green holds the south and waits.",
                    "",
                    "Neutral towns fall to whoever",
                    "takes them first."};
    VarnMapDesc& m = s.map;
    draw(m, {
                "~~~~~~~~~~~~~~~~~~~~",
                "~*..~~~~~~~~~~~~..*~",
                "~..f~~~~~~~~~~~~.m.~",
                "~.*.~~~~..*.~~~~*..~",
                "~~~~~~~.ffmm.~~~~~~~",
                "~~~~~~~*.mmh..~~~~~~",
                "~~~~~~~~.ss*.~~~~~~~",
                "~~~~~~~~~..~~~~~~~~~",
                "~~~~~~~~~*d.~~~~~~~~",
                "~~~~~~~~~~~~~~~~~~~~",
            });
    m.add_city(varn_city(varn_loc(1, 1), "Redmouth", 30, 3, 0));
    m.add_city(varn_city(varn_loc(2, 3), "Scarlet Hill", 10, 1, 0));
    m.add_city(varn_city(varn_loc(18, 1), "Bluecastle", 30, 3, 1));
    m.add_city(varn_city(varn_loc(16, 3), std::nullopt, 10, 11, 1));
    m.add_city(varn_city(varn_loc(10, 3), "Vell", 50, 10));
    m.add_city(varn_city(varn_loc(7, 5), "Ostmark", 20, 14));
    m.add_city(varn_city(varn_loc(11, 6), std::nullopt, 15, 9));
    m.add_city(varn_city(varn_loc(9, 8), "Greenshore", 25, 4, 2));
    s.units = {
        // Red: a transport with two armies aboard, a garrison, a fighter on patrol.
        varn_unit(varn_loc(4, 1), 0xFFFF, "Red Ferry", 3, 0),
        varn_unit(varn_loc(4, 1), 0, "1st Red Guards", 1, 0),
        varn_unit(varn_loc(4, 1), 0, std::nullopt, 10, 0),
        varn_unit(varn_loc(1, 1), 0xFFFF, std::nullopt, 9, 0),
        varn_unit(varn_loc(6, 2), 0xFFFF, "Red Hawk", 11, 0),
        // An empty slot.
        varn_unit(kVarnNoLoc, 0xFFFF, std::nullopt, kVarnNoType, kVarnNoOwner),
        // Blue: a transport with one army, a destroyer escort, a bomber in its city.
        varn_unit(varn_loc(15, 2), 0xFFFF, std::nullopt, 3, 1),
        varn_unit(varn_loc(15, 2), 6, "Blue Lancers", 1, 1),
        varn_unit(varn_loc(14, 2), 0xFFFF, "Swift", 4, 1),
        varn_unit(varn_loc(18, 1), 0xFFFF, std::nullopt, 12, 1),
        // Green: a garrison, a submarine, a carrier with a fighter aboard.
        varn_unit(varn_loc(9, 8), 0xFFFF, "Shore Watch", 9, 2),
        varn_unit(varn_loc(8, 8), 0xFFFF, std::nullopt, 5, 2),
        varn_unit(varn_loc(12, 8), 0xFFFF, "Verdant", 8, 2),
        varn_unit(varn_loc(12, 8), 12, std::nullopt, 2, 2),
    };
    VarnContainer c = varn_scenario_container(s, {true, mask});
    c.chunk("SDEF") = varn_plain_chunk("SDEF", varn_sdef_data(s));
    return c.bytes();
}

// A report names the output by its full path: the golden reports write the directory the
// conversion ran in as "<dir>".
std::string report_in(const TempDir& dir, const ReportText& report) {
    std::string text = report.str();
    std::string directory = dir.path();
    if (directory.ends_with('/'))
        directory.pop_back();
    if (const std::size_t at = text.find(directory); at != std::string::npos)
        text.replace(at, directory.size(), "<dir>");
    return text;
}

std::size_t count_of(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + 1)) {
        ++n;
    }
    return n;
}

}  // namespace

TEST(varn_examples, committed_examples_are_what_the_builder_makes) {
    check_example("continent.map", continent_map(kDefaultMask));
    check_example("invasion.scn", invasion_scenario(kDefaultMask));
}

TEST(varn_examples, continent_converts) {
    TempDir dir;
    write_file(dir.file("continent.map"), continent_map());
    ReportText report;
    RecordingSink sink;
    convert_varn(Document::map, dir.file("continent.map"), report, sink);
    ASSERT_EQ(report.str(), "File Converted\n\n" + dir.file("continent_YORL"));
    EXPECT_TRUE(sink.messages.empty());
    const std::string document = read_file(dir.file("continent_YORL"));
    EXPECT_NE(document.find("<MDA W=\"24\" H=\"11\" VW=\"F\" HW=\"T\" NC=\"9\""),
              std::string::npos);
    EXPECT_EQ(count_of(document, "<CD "), 9u);
    EXPECT_EQ(count_of(document, "[Unknown]"), 2u);
    EXPECT_NE(document.find("<N><![CDATA[S\xC3\xBC"
                            "dkap]]></N>"),
              std::string::npos);
}

TEST(varn_examples, invasion_converts) {
    TempDir dir;
    write_file(dir.file("invasion.scn"), invasion_scenario());
    ReportText report;
    RecordingSink sink;
    convert_varn(Document::scenario, dir.file("invasion.scn"), report, sink);
    ASSERT_EQ(report.str(), "File Converted\n\n" + dir.file("invasion_YORL_SCN"));
    EXPECT_TRUE(sink.messages.empty());
    const std::string document = read_file(dir.file("invasion_YORL_SCN"));
    EXPECT_EQ(count_of(document, "<SPLYI "), 3u);
    EXPECT_EQ(count_of(document, "<CD "), 8u);
    // Five owned cities; the three neutral ones have no entry.
    EXPECT_EQ(count_of(document, "<SCNC "), 5u);
    EXPECT_EQ(count_of(document, "<SCNU "), 13u);
    // The armies aboard Red Ferry (G 9) and the fighter aboard Verdant (G 21).
    EXPECT_EQ(count_of(document, " H=\"9\" "), 2u);
    EXPECT_EQ(count_of(document, " H=\"21\" "), 1u);
    // Red Hawk, out on patrol, is in the air.
    EXPECT_NE(
        document.find("<SCNU G=\"13\" O=\"0\" H=\"0\" U=\"FI\" X=\"6\" Y=\"2\" L=\"1\" V=\"L\">"
                      "<N><![CDATA[Red Hawk]]></N>"),
        std::string::npos);

    convert_varn(Document::map_from_scenario, dir.file("invasion.scn"), report, sink);
    ASSERT_EQ(report.str(), "File Converted\n\n" + dir.file("invasion_YORL_SCN_M"));
    const std::string map = read_file(dir.file("invasion_YORL_SCN_M"));
    EXPECT_FALSE(map.empty());
    EXPECT_NE(document.find(map), std::string::npos);
}

TEST(varn_golden, continent_map) {
    TempDir dir;
    write_file(dir.file("continent.map"), continent_map());
    ReportText report;
    RecordingSink sink;
    convert_varn(Document::map, dir.file("continent.map"), report, sink);
    ASSERT_TRUE(file_exists(dir.file("continent_YORL"))) << report.str();
    EXPECT_TRUE(sink.messages.empty());
    check_golden("varn_continent", "continent_YORL", read_file(dir.file("continent_YORL")));
    check_golden("varn_continent", "report.txt", report_in(dir, report));
}

TEST(varn_golden, invasion_scenario) {
    TempDir dir;
    write_file(dir.file("invasion.scn"), invasion_scenario());
    ReportText report;
    RecordingSink sink;
    convert_varn(Document::scenario, dir.file("invasion.scn"), report, sink);
    ASSERT_TRUE(file_exists(dir.file("invasion_YORL_SCN"))) << report.str();
    check_golden("varn_invasion", "invasion_YORL_SCN", read_file(dir.file("invasion_YORL_SCN")));
    check_golden("varn_invasion", "report_scn.txt", report_in(dir, report));

    convert_varn(Document::map_from_scenario, dir.file("invasion.scn"), report, sink);
    ASSERT_TRUE(file_exists(dir.file("invasion_YORL_SCN_M"))) << report.str();
    check_golden("varn_invasion", "invasion_YORL_SCN_M",
                 read_file(dir.file("invasion_YORL_SCN_M")));
    check_golden("varn_invasion", "report_scn_m.txt", report_in(dir, report));

    // A scenario file is no map file: the map command refuses it and writes nothing.
    convert_varn(Document::map, dir.file("invasion.scn"), report, sink);
    EXPECT_FALSE(file_exists(dir.file("invasion_YORL")));
    check_golden("varn_invasion", "report_map.txt", report_in(dir, report));
    EXPECT_TRUE(sink.messages.empty());
}
