// The two VARN commands end to end: output names and documents byte for byte, the report, failed
// loads and failed outputs, and conversions one after another and side by side.
#include "varn/varn_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/failing_file_ops.h"
#include "support/files.h"
#include "support/recording_sink.h"
#include "support/varn_builder.h"

using test_support::file_exists;
using test_support::kVarnNoOwner;
using test_support::kVarnNoType;
using test_support::kVarnWater;
using test_support::read_file;
using test_support::RecordingSink;
using test_support::TempDir;
using test_support::varn_city;
using test_support::varn_loc;
using test_support::varn_map_file;
using test_support::varn_scenario_file;
using test_support::varn_unit;
using test_support::VarnMapDesc;
using test_support::VarnScenarioDesc;
using test_support::write_file;

using namespace std::string_literals;

namespace {

const std::string kFailed = "Conversion Failed\n\n";

// A 3 x 2 map: water, a port, an icon past the table; a city icon without a city, rough land and
// a city without a name.
VarnMapDesc small_map() {
    VarnMapDesc m;
    m.width = 3;
    m.height = 2;
    m.icons = {kVarnWater, 0, 255, 180, 193, 0};
    m.add_city(varn_city(varn_loc(1, 0), "Port", 7, 4, 2));
    m.add_city(varn_city(varn_loc(2, 1), std::nullopt, 0, 9));
    return m;
}

const std::string kSmallMapDocument =
    "<MDATA><MDA W=\"3\" H=\"2\" VW=\"F\" HW=\"F\" NC=\"2\" SC=\"0\" IC=\"0\">\r\n"
    "<DSV><![CDATA[2017.08.28  19:00:00]]></DSV><DSC><![CDATA[A Conversion Map]]></DSC></MDA>"
    "<MRS>\r\n"
    "<MR><![CDATA[SCL]]></MR>\r\n"
    "<MR><![CDATA[LEC]]></MR>\r\n"
    "</MRS>\r\n"
    "<MSDS/>\r\n"
    "<CIS>\r\n"
    "<CD X=\"1\" Y=\"0\" G=\"1\" E=\"7\" I=\"F\" P=\"F\"><N><![CDATA[Port]]></N>"
    "<S><![CDATA[DE]]></S></CD>\r\n"
    "<CD X=\"2\" Y=\"1\" G=\"2\" E=\"0\" I=\"F\" P=\"F\"><N><![CDATA[Unknown]]></N>"
    "<S><![CDATA[IN]]></S></CD>\r\n"
    "</CIS>\r\n"
    "</MDATA>";

// A hand-made invasion on a 4 x 3 map that wraps west-east, with one city per owner kind and a
// unit in every kind of slot.
VarnScenarioDesc small_scenario() {
    VarnScenarioDesc s;
    s.num_players = 2;
    s.desc_lines = {"Hold Northgate", "for ten turns"};
    VarnMapDesc& m = s.map;
    m.width = 4;
    m.height = 3;
    m.wrap = 1;
    m.icons = {kVarnWater, 0, 34, 0, kVarnWater, 0, 98, 66, 130, 164, 0, 200};
    // Northgate builds transports: the sea lies west of it, across the wrap.
    m.add_city(varn_city(varn_loc(3, 0), "Northgate", 12, 3, 0));
    m.add_city(varn_city(varn_loc(1, 1), std::nullopt, 5, 10, kVarnNoOwner));
    m.add_city(varn_city(varn_loc(2, 2), "Caf\xE9", 0, kVarnNoType, 3));
    s.units = {
        varn_unit(varn_loc(0, 0), 0xFFFF, "Sea Queen", 3, 0),
        varn_unit(varn_loc(0, 0), 0, std::nullopt, 1, 0),
        varn_unit(test_support::kVarnNoLoc, 0xFFFF, std::nullopt, kVarnNoType, kVarnNoOwner),
        varn_unit(varn_loc(2, 1), 0xFFFF, std::nullopt, 11, 3),
        varn_unit(varn_loc(2, 2), 0xFFFF,
                  "R\xF8"
                  "d Falk",
                  12, 3),
        varn_unit(varn_loc(3, 1), 0xFFFF, std::nullopt, 1, kVarnNoOwner),
        varn_unit(varn_loc(1, 0), 0xFFFF, std::nullopt, 0, 0),
    };
    return s;
}

// The map part of the scenario document, written out by hand: the unit of the city type in
// slot 6 is the fourth city, on (1, 0).
const std::string kSmallScenarioMap =
    "<MDATA><MDA W=\"4\" H=\"3\" VW=\"F\" HW=\"T\" NC=\"4\" SC=\"0\" IC=\"0\">\r\n"
    "<DSV><![CDATA[2017.08.28  19:00:00]]></DSV><DSC><![CDATA[A Conversion Map]]></DSC></MDA>"
    "<MRS>\r\n"
    "<MR><![CDATA[SCFC]]></MR>\r\n"
    "<MR><![CDATA[SCMR]]></MR>\r\n"
    "<MR><![CDATA[VECL]]></MR>\r\n"
    "</MRS>\r\n"
    "<MSDS/>\r\n"
    "<CIS>\r\n"
    "<CD X=\"3\" Y=\"0\" G=\"1\" E=\"12\" I=\"F\" P=\"F\"><N><![CDATA[Northgate]]></N>"
    "<S><![CDATA[TR]]></S></CD>\r\n"
    "<CD X=\"1\" Y=\"1\" G=\"2\" E=\"5\" I=\"F\" P=\"F\"><N><![CDATA[Unknown]]></N>"
    "<S><![CDATA[AR]]></S></CD>\r\n"
    "<CD X=\"2\" Y=\"2\" G=\"3\" E=\"0\" I=\"F\" P=\"F\"><N><![CDATA[Caf\xC3\xA9]]></N>"
    "<S><![CDATA[NE]]></S></CD>\r\n"
    "<CD X=\"1\" Y=\"0\" G=\"10\" E=\"100\" I=\"F\" P=\"F\"><N><![CDATA[9th Unit]]></N>"
    "<S><![CDATA[NE]]></S></CD>\r\n"
    "</CIS>\r\n"
    "</MDATA>";

// Owners 0 and 3 are players 0 and 1. The neutral city and the city of slot 6 have no entry.
// Slot 2 is empty and slot 5 has the empty-slot owner: their numbers are skipped. The transport
// in slot 0 carries the army of slot 1; the bomber stands in Cafe and is held by it; the fighter
// on open land is in the air.
const std::string kSmallScenarioDocument =
    "<SCEN><SCNA><DSV><![CDATA[2017.08.28  19:00:00]]></DSV>"
    "<D><![CDATA[Hold Northgate\r\nfor ten turns\r\n\r\n\r\n\r\n\r\n]]></D>\r\n"
    "<U><![CDATA[KOUNITS]]></U>\r\n"
    "<SPLYIS>\r\n"
    "<SPLYI BP=\"0\">\r\n"
    "<PC TR=\"255\" TG=\"0\" TB=\"0\" BR=\"128\" BG=\"0\" BB=\"0\" XR=\"255\" XG=\"255\" "
    "XB=\"255\"/>\r\n"
    "</SPLYI>\r\n"
    "<SPLYI BP=\"0\">\r\n"
    "<PC TR=\"0\" TG=\"0\" TB=\"255\" BR=\"0\" BG=\"0\" BB=\"128\" XR=\"255\" XG=\"255\" "
    "XB=\"255\"/>\r\n"
    "</SPLYI>\r\n"
    "</SPLYIS>\r\n"
    "</SCNA>\r\n" +
    kSmallScenarioMap +
    "<SCIS>\r\n"
    "<SCNC G=\"1\" O=\"0\" C=\"F\" S=\"0\"/>\r\n"
    "<SCNC G=\"3\" O=\"1\" C=\"F\" S=\"0\"/>\r\n"
    "</SCIS>\r\n"
    "<UNHS>\r\n"
    "<SCNU G=\"4\" O=\"0\" H=\"0\" U=\"TR\" X=\"0\" Y=\"0\" L=\"0\" V=\"L\">"
    "<N><![CDATA[Sea Queen]]></N></SCNU>\r\n"
    "<SCNU G=\"7\" O=\"1\" H=\"0\" U=\"FI\" X=\"2\" Y=\"1\" L=\"1\" V=\"L\">"
    "<N><![CDATA[6th Fighter]]></N></SCNU>\r\n"
    "</UNHS>\r\n"
    "<HOS>\r\n"
    "<SCNU G=\"5\" O=\"0\" H=\"4\" U=\"IN\" X=\"0\" Y=\"0\" L=\"0\" V=\"L\">"
    "<N><![CDATA[4th Army]]></N></SCNU>\r\n"
    "<SCNU G=\"8\" O=\"1\" H=\"3\" U=\"BO\" X=\"2\" Y=\"2\" L=\"0\" V=\"L\">"
    "<N><![CDATA[R\xF8"
    "d Falk]]></N></SCNU>\r\n"
    "</HOS>\r\n"
    "<SLEXS>\r\n"
    "</SLEXS>\r\n"
    "</SCEN>\r\n";

std::vector<std::string> names(std::initializer_list<const char*> list) {
    return {list.begin(), list.end()};
}

// The scenario document's SCIS element, start and end lines included.
std::string scenario_cities_of(const std::string& document) {
    const std::size_t begin = document.find("<SCIS>");
    const std::size_t end = document.find("</SCIS>\r\n");
    if (begin == std::string::npos || end == std::string::npos)
        return {};
    return document.substr(begin, end + 9 - begin);
}

// Real file calls, except the one chosen to fail; with unnamed, the document is first written to
// a file without a name, as where the system offers that, and the rename fault hits the link.
class FaultyOutput : public test_support::SystemFileOps {
  public:
    enum class Fault { create, write, close, rename };
    FaultyOutput(Fault fault, bool unnamed) : fault_(fault), unnamed_(unnamed) {}

    int create(const std::string& path) override {
        return fault_ == Fault::create ? -1 : SystemFileOps::create(path);
    }
    int create_unnamed(const std::string& directory) override {
        if (!unnamed_)
            return -1;
        return fault_ == Fault::create ? -1 : SystemFileOps::create_unnamed(directory);
    }
    bool write(int fd, const char* data, std::size_t size) override {
        return fault_ != Fault::write && SystemFileOps::write(fd, data, size);
    }
    bool close(int fd) override { return SystemFileOps::close(fd) && fault_ != Fault::close; }
    bool link(int fd, const std::string& path) override {
        return fault_ != Fault::rename && SystemFileOps::link(fd, path);
    }
    bool rename(const std::string& source, const std::string& target) override {
        return fault_ != Fault::rename && SystemFileOps::rename(source, target);
    }

  private:
    Fault fault_;
    bool unnamed_;
};

}  // namespace

TEST(varn_commands, map_command_writes_the_map_document) {
    TempDir dir;
    write_file(dir.file("island.map"), varn_map_file(small_map(), {true}));
    ReportText report;
    RecordingSink sink;
    EXPECT_EQ(convert_varn(Document::map, dir.file("island.map"), report, sink).status,
              ConversionStatus::converted);
    EXPECT_EQ(report.str(), "File Converted\n\n" + dir.file("island_YORL"));
    EXPECT_EQ(dir.entries(), names({"island.map", "island_YORL"}));
    EXPECT_EQ(read_file(dir.file("island_YORL")), kSmallMapDocument);
    EXPECT_TRUE(sink.messages.empty());
}

TEST(varn_commands, scenario_command_writes_the_scenario_document) {
    TempDir dir;
    write_file(dir.file("invasion.scn"), varn_scenario_file(small_scenario(), {true}));
    ReportText report;
    RecordingSink sink;
    convert_varn(Document::scenario, dir.file("invasion.scn"), report, sink);
    EXPECT_EQ(report.str(), "File Converted\n\n" + dir.file("invasion_YORL_SCN"));
    EXPECT_EQ(dir.entries(), names({"invasion.scn", "invasion_YORL_SCN"}));
    EXPECT_EQ(read_file(dir.file("invasion_YORL_SCN")), kSmallScenarioDocument);
    EXPECT_TRUE(sink.messages.empty());
}

TEST(varn_commands, map_only_writes_the_map_of_the_scenario) {
    TempDir dir;
    write_file(dir.file("invasion.scn"), varn_scenario_file(small_scenario(), {true}));
    ReportText report;
    RecordingSink sink;
    convert_varn(Document::map_from_scenario, dir.file("invasion.scn"), report, sink);
    EXPECT_EQ(report.str(), "File Converted\n\n" + dir.file("invasion_YORL_SCN_M"));
    EXPECT_EQ(dir.entries(), names({"invasion.scn", "invasion_YORL_SCN_M"}));
    // The units still made their city: the map is the one inside the scenario document.
    EXPECT_EQ(read_file(dir.file("invasion_YORL_SCN_M")), kSmallScenarioMap);
}

TEST(varn_commands, output_names_lose_the_last_four_characters) {
    const struct {
        const char* source;
        Document document;
        const char* output;
    } cases[] = {
        {"island.map", Document::map, "island_YORL"},
        {"islandmap", Document::map, "islan_YORL"},
        {"island.MAP", Document::map, "island_YORL"},
        {"war.scn", Document::scenario, "war_YORL_SCN"},
        {"war.scn", Document::map_from_scenario, "war_YORL_SCN_M"},
        {"war-scn", Document::scenario, "war_YORL_SCN"},
        {"a.b.scenario", Document::map_from_scenario, "a.b.scen_YORL_SCN_M"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        ReportText report;
        RecordingSink sink;
        write_file(dir.file(c.source), c.document == Document::map
                                           ? varn_map_file(small_map())
                                           : varn_scenario_file(small_scenario()));
        EXPECT_EQ(convert_varn(c.document, dir.file(c.source), report, sink).status,
                  ConversionStatus::converted)
            << c.source;
        EXPECT_EQ(report.str(), "File Converted\n\n" + dir.file(c.output)) << c.source;
        EXPECT_TRUE(file_exists(dir.file(c.output))) << c.source;
        EXPECT_EQ(dir.entries().size(), 2u) << c.source;
    }
}

TEST(varn_commands, failed_loads_report_and_write_nothing_and_say_why) {
    VarnMapDesc bad_size = small_map();
    bad_size.size = 5;
    std::string truncated = varn_scenario_file(small_scenario(), {true});
    truncated.resize(truncated.size() - 3);
    test_support::VarnContainer scnd =
        test_support::varn_scenario_container(small_scenario(), {true});
    scnd.chunk("SCND").data.back() ^= 1;  // the check value's high byte
    const std::string damaged_scnd = scnd.bytes();
    auto container = [](auto change) {
        test_support::VarnContainer c = test_support::varn_map_container(small_map());
        change(c);
        return c.bytes();
    };
    test_support::VarnPacking other_mask;
    other_mask.packed = true;
    other_mask.mask = 0x11;
    const struct {
        const char* label;
        std::string bytes;  // empty: no file at all
        Document document;
        const char* reason;  // the scenario load's reason, shown through the sink
        const char* why;     // the reason the caller receives
    } cases[] = {
        {"missing map", "", Document::map, nullptr, "no such file"},
        {"scenario as map", varn_scenario_file(small_scenario()), Document::map, nullptr,
         "not a VARN map file"},
        {"map with bad size", varn_map_file(bad_size), Document::map, nullptr,
         "bad data in the MAPD chunk: the map size is not its width times height"},
        {"map packed with another mask", varn_map_file(small_map(), other_mask), Document::map,
         nullptr, "the MAPD chunk is short"},
        {"map without CITY", container([](test_support::VarnContainer& c) { c.chunks.pop_back(); }),
         Document::map, nullptr, "the CITY chunk is missing"},
        {"map of a newer version", container([](test_support::VarnContainer& c) { c.version = 2; }),
         Document::map, nullptr, "made by a newer version"},
        {"map of an older version",
         container([](test_support::VarnContainer& c) { c.version = 0; }), Document::map, nullptr,
         "made by an older version that cannot be read"},
        {"map without a chunk table",
         container([](test_support::VarnContainer& c) { c.table_size = 0; }), Document::map,
         nullptr, "the chunk table is empty"},
        {"map cut inside its header", "TMAP\1", Document::map, nullptr,
         "the header or the chunk table cannot be read"},
        {"missing scenario", "", Document::scenario, "Unable to find file.", "no such file"},
        {"missing scenario, map only", "", Document::map_from_scenario, "Unable to find file.",
         "no such file"},
        {"map as scenario", varn_map_file(small_map()), Document::scenario, "File data is bad.",
         "not a VARN scenario file"},
        {"map as scenario, map only", varn_map_file(small_map()), Document::map_from_scenario,
         "File data is bad.", "not a VARN scenario file"},
        {"truncated scenario", truncated, Document::scenario, "File data is bad.",
         "the UNIT chunk is short"},
        {"truncated scenario, map only", truncated, Document::map_from_scenario,
         "File data is bad.", "the UNIT chunk is short"},
        {"scenario whose SCND fails its check value", damaged_scnd, Document::scenario,
         "File data is bad.", "the SCND chunk fails its check value"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string source = dir.file(c.document == Document::map ? "land.map" : "land.scn");
        if (!c.bytes.empty())
            write_file(source, c.bytes);
        const auto before = dir.entries();
        ReportText report;
        report.assign("earlier text");
        RecordingSink sink;
        const ConversionOutcome outcome =
            convert_varn(c.document, source, report, sink, {YORL_VARN_SCRAMBLE_MASK, nullptr, {}});
        EXPECT_EQ(outcome.status, ConversionStatus::source_failed) << c.label;
        EXPECT_EQ(outcome.reason, c.why) << c.label;
        EXPECT_EQ(report.str(), kFailed) << c.label;
        EXPECT_EQ(dir.entries(), before) << c.label;
        if (c.reason == nullptr) {
            EXPECT_TRUE(sink.load_errors().empty()) << c.label;
        } else {
            EXPECT_EQ(sink.load_errors(),
                      names({("Error loading Scn file\n" + source + "\n" + c.reason).c_str()}))
                << c.label;
        }
    }
}

TEST(varn_commands, failed_outputs_leave_no_file_and_keep_the_earlier_one) {
    using Fault = FaultyOutput::Fault;
    for (const Fault fault : {Fault::create, Fault::write, Fault::close, Fault::rename}) {
        for (const bool unnamed : {false, true}) {
            for (const Document document :
                 {Document::map, Document::scenario, Document::map_from_scenario}) {
                TempDir dir;
                const std::string source =
                    dir.file(document == Document::map ? "land.map" : "land.scn");
                const std::string output =
                    dir.file(document == Document::map        ? "land_YORL"
                             : document == Document::scenario ? "land_YORL_SCN"
                                                              : "land_YORL_SCN_M");
                write_file(source, document == Document::map
                                       ? varn_map_file(small_map())
                                       : varn_scenario_file(small_scenario()));
                write_file(output, "earlier output");
                FaultyOutput ops(fault, unnamed);
                ReportText report;
                RecordingSink sink;
                const ConversionOutcome outcome =
                    convert_varn(document, source, report, sink,
                                 ConvertOptions{YORL_VARN_SCRAMBLE_MASK, &ops, {}});
                const std::string label = "fault " + std::to_string(static_cast<int>(fault)) +
                                          ", unnamed " + std::to_string(unnamed) + ", document " +
                                          std::to_string(static_cast<int>(document));
                EXPECT_EQ(outcome.status, ConversionStatus::output_failed) << label;
                EXPECT_EQ(report.str(), kFailed) << label;
                EXPECT_EQ(dir.entries().size(), 2u) << label;
                EXPECT_EQ(read_file(output), "earlier output") << label;
            }
        }
    }
}

TEST(varn_commands, a_scenario_city_owner_without_units_keeps_its_own_player) {
    VarnScenarioDesc s = small_scenario();
    // The neutral city now belongs to owner 5, who has no unit; owner 3 has units and ranks 1.
    s.map.cities[1].owner = 5;
    TempDir dir;
    write_file(dir.file("war.scn"), varn_scenario_file(s));
    ReportText report;
    RecordingSink sink;
    convert_varn(Document::scenario, dir.file("war.scn"), report, sink);
    EXPECT_EQ(scenario_cities_of(read_file(dir.file("war_YORL_SCN"))),
              "<SCIS>\r\n"
              "<SCNC G=\"1\" O=\"0\" C=\"F\" S=\"0\"/>\r\n"
              "<SCNC G=\"2\" O=\"2\" C=\"F\" S=\"0\"/>\r\n"
              "<SCNC G=\"3\" O=\"1\" C=\"F\" S=\"0\"/>\r\n"
              "</SCIS>\r\n");
}

TEST(varn_commands, converting_twice_gives_the_same_document) {
    TempDir dir;
    write_file(dir.file("invasion.scn"), varn_scenario_file(small_scenario()));
    write_file(dir.file("island.map"), varn_map_file(small_map()));
    RecordingSink sink;
    ReportText report;
    for (int run = 0; run < 2; ++run) {
        convert_varn(Document::map, dir.file("island.map"), report, sink);
        EXPECT_EQ(read_file(dir.file("island_YORL")), kSmallMapDocument) << "run " << run;
        convert_varn(Document::scenario, dir.file("invasion.scn"), report, sink);
        EXPECT_EQ(read_file(dir.file("invasion_YORL_SCN")), kSmallScenarioDocument)
            << "run " << run;
    }
    // A failed load between two conversions leaves nothing behind for the next one.
    convert_varn(Document::scenario, dir.file("missing.scn"), report, sink);
    EXPECT_EQ(report.str(), kFailed);
    convert_varn(Document::scenario, dir.file("invasion.scn"), report, sink);
    EXPECT_EQ(read_file(dir.file("invasion_YORL_SCN")), kSmallScenarioDocument);
}

TEST(varn_commands, two_conversions_at_once) {
    TempDir dir;
    write_file(dir.file("a.scn"), varn_scenario_file(small_scenario(), {true}));
    write_file(dir.file("b.scn"), varn_scenario_file(small_scenario()));
    auto convert = [&](const std::string& source) {
        for (int i = 0; i < 20; ++i) {
            ReportText report;
            RecordingSink sink;
            convert_varn(Document::scenario, source, report, sink);
            const std::string output = source.substr(0, source.size() - 4) + "_YORL_SCN";
            EXPECT_EQ(report.str(), "File Converted\n\n" + output) << source << ", run " << i;
        }
    };
    std::thread a(convert, dir.file("a.scn"));
    std::thread b(convert, dir.file("b.scn"));
    a.join();
    b.join();
    EXPECT_EQ(read_file(dir.file("a_YORL_SCN")), kSmallScenarioDocument);
    EXPECT_EQ(read_file(dir.file("b_YORL_SCN")), kSmallScenarioDocument);
}

namespace {

// small_scenario with one stored unit count wrong, so that its load warns.
VarnScenarioDesc warning_scenario() {
    VarnScenarioDesc s = small_scenario();
    s.unit_cnt = test_support::varn_matching_counts(s);
    (*s.unit_cnt)[0][1] += 3;
    return s;
}

// What a conversion left: its status, report, document, messages, reason and found mask.
struct Converted {
    ConversionStatus status = ConversionStatus::source_failed;
    std::string report;
    std::optional<std::string> document;
    std::vector<RecordingSink::Message> messages;
    std::string why;
    std::optional<std::uint8_t> found;
    std::size_t warnings = 0;
};

Converted convert_file(Document document, const std::string& bytes,
                       std::optional<std::uint8_t> mask) {
    TempDir dir;
    const std::string source = dir.file(document == Document::map ? "land.map" : "land.scn");
    write_file(source, bytes);
    const auto before = dir.entries();
    ReportText report;
    RecordingSink sink;
    SystemFileOps real;
    Converted out;
    const ConversionOutcome outcome =
        convert_varn(document, source, report, sink, {mask, &real, {}});
    out.status = outcome.status;
    out.why = outcome.reason;
    out.found = outcome.found_mask;
    out.warnings = outcome.warnings;
    const std::string output =
        output_path(source, Conversion{SourceFormat::varn, document}.output_suffix());
    // The report names the output path, which lies in the folder of this run.
    out.report = report.str();
    if (out.report == "File Converted\n\n" + output)
        out.report = "File Converted\n\nOUTPUT";
    if (file_exists(output))
        out.document = read_file(output);
    else
        EXPECT_EQ(dir.entries(), before);
    // The scenario load's message names the source, which lies in the folder of this run.
    out.messages = sink.messages;
    for (RecordingSink::Message& m : out.messages) {
        if (const std::size_t at = m.text.find(source); at != std::string::npos)
            m.text.replace(at, source.size(), "SOURCE");
    }
    return out;
}

std::size_t warnings_in(const std::vector<RecordingSink::Message>& messages) {
    std::size_t n = 0;
    for (const RecordingSink::Message& m : messages)
        n += m.is_warning ? 1 : 0;
    return n;
}

bool same_messages(const std::vector<RecordingSink::Message>& a,
                   const std::vector<RecordingSink::Message>& b) {
    auto key = [](const std::vector<RecordingSink::Message>& list) {
        std::vector<std::string> keys;
        for (const RecordingSink::Message& m : list) {
            keys.push_back(m.check + "|" + m.file + "|" + std::to_string(m.line) + "|" + m.caption +
                           "|" + m.text);
        }
        return keys;
    };
    return key(a) == key(b);
}

}  // namespace

TEST(varn_commands, files_packed_with_any_mask_convert_without_it_as_with_it) {
    for (const std::uint8_t mask :
         {std::uint8_t{0x00}, std::uint8_t{0x17}, std::uint8_t{0x5A}, std::uint8_t{0x7F}}) {
        // Every chunk packed, or (a scenario) only "UNIT", after plain chunks that read the same
        // with every mask.
        for (const auto& [document, only_units] :
             {std::pair{Document::map, false}, std::pair{Document::scenario, false},
              std::pair{Document::map_from_scenario, false}, std::pair{Document::scenario, true}}) {
            test_support::VarnPacking packing;
            packing.packed = !only_units;
            packing.mask = mask;
            test_support::VarnContainer c =
                document == Document::map
                    ? test_support::varn_map_container(small_map(), packing)
                    : test_support::varn_scenario_container(warning_scenario(), packing);
            if (only_units) {
                c.chunk("UNIT") = test_support::varn_packed_chunk(
                    "UNIT", test_support::varn_unit_data(warning_scenario()), mask);
            }
            const std::string bytes = c.bytes();
            const std::string label = std::to_string(mask) + " " +
                                      std::to_string(static_cast<int>(document)) +
                                      (only_units ? " only UNIT packed" : "");
            const Converted given = convert_file(document, bytes, mask);
            ASSERT_EQ(given.status, ConversionStatus::converted) << label;
            EXPECT_FALSE(given.found) << label;
            const Converted found = convert_file(document, bytes, std::nullopt);
            EXPECT_EQ(found.status, ConversionStatus::converted) << label;
            EXPECT_EQ(found.document, given.document) << label;
            EXPECT_EQ(found.report, given.report) << label;
            // Only the load that is kept speaks: the trial loads show nothing.
            EXPECT_TRUE(same_messages(found.messages, given.messages)) << label;
            EXPECT_EQ(found.warnings, warnings_in(given.messages)) << label;
            if (document != Document::map) {
                EXPECT_FALSE(given.messages.empty()) << label;
            }
            // The build's mask is no finding; any other is told.
            if (mask == YORL_VARN_SCRAMBLE_MASK) {
                EXPECT_FALSE(found.found) << label;
            } else {
                EXPECT_EQ(found.found, mask) << label;
            }
        }
    }
}

namespace {

test_support::VarnPacking packed_with(std::uint8_t mask) {
    test_support::VarnPacking packing;
    packing.packed = true;
    packing.mask = mask;
    return packing;
}

// Bytes the format lets lie after a chunk's data, outside every chunk.
const std::string kStray = std::string("\x00\x7F\xFF stray \x80", 12);

// A 255 x 255 map, nearly all land, with water and a port city.
VarnMapDesc wide_map() {
    VarnMapDesc m;
    m.width = 255;
    m.height = 255;
    for (int x = 10; x < 40; ++x)
        m.set_icon(x, 20, kVarnWater);
    m.add_city(varn_city(varn_loc(12, 21), "Harbour", 3, 4, 1));
    m.add_city(varn_city(varn_loc(200, 254), "Inland", 1, 5, 0));
    return m;
}

// chunk data packed with mask, the last packet holding three bytes more, which no reader asks
// for.
test_support::VarnChunk packed_with_unread_bytes(std::string_view id, const std::string& data,
                                                 std::uint8_t mask) {
    test_support::VarnPacker p(mask);
    p.data(std::string_view(data).substr(0, data.size() - 1))
        .literal(data.back() + "\x7F\x00\x80"s);
    return {std::string(id), 0, 2, p.finish()};
}

// Layouts the format allows, made with a mask: chunks anywhere and in any order, bytes between
// them, unread bytes in a last packet, chunks of run packets alone.
const struct {
    const char* label;
    Document document;
    std::string (*make)(std::uint8_t mask);
} kLayouts[] = {
    {"map with bytes after each check value", Document::map,
     [](std::uint8_t mask) {
         test_support::VarnContainer c =
             test_support::varn_map_container(small_map(), packed_with(mask));
         for (test_support::VarnChunk& chunk : c.chunks)
             chunk.data += kStray;
         return c.bytes();
     }},
    {"scenario with bytes after each check value", Document::scenario,
     [](std::uint8_t mask) {
         test_support::VarnContainer c =
             test_support::varn_scenario_container(warning_scenario(), packed_with(mask));
         for (test_support::VarnChunk& chunk : c.chunks)
             chunk.data += kStray;
         return c.bytes();
     }},
    {"scenario of only UNIT packed, bytes after its check value", Document::scenario,
     [](std::uint8_t mask) {
         test_support::VarnContainer c = test_support::varn_scenario_container(warning_scenario());
         c.chunk("UNIT") = test_support::varn_packed_chunk(
             "UNIT", test_support::varn_unit_data(warning_scenario()), mask);
         c.chunk("UNIT").data += kStray;
         return c.bytes();
     }},
    {"map with its chunks in the file in reverse table order, bytes between them", Document::map,
     [](std::uint8_t mask) {
         test_support::VarnContainer c =
             test_support::varn_map_container(small_map(), packed_with(mask));
         std::reverse(c.chunks.begin(), c.chunks.end());
         c.chunks.front().data += kStray;
         c.table = std::vector<test_support::VarnTableEntry>{{"MAPD", 0, 1}, {"CITY", 0, 0}};
         return c.bytes();
     }},
    {"scenario with its chunks in the file in reverse table order, map only",
     Document::map_from_scenario,
     [](std::uint8_t mask) {
         test_support::VarnContainer c =
             test_support::varn_scenario_container(warning_scenario(), packed_with(mask));
         std::reverse(c.chunks.begin(), c.chunks.end());
         c.table = std::vector<test_support::VarnTableEntry>{
             {"SDEF", 0, 4}, {"MAPD", 0, 3}, {"CITY", 0, 2}, {"SCND", 0, 1}, {"UNIT", 0, 0}};
         return c.bytes();
     }},
    {"map whose MAPD's last packet holds bytes no reader asks for", Document::map,
     [](std::uint8_t mask) {
         test_support::VarnContainer c =
             test_support::varn_map_container(small_map(), packed_with(mask));
         c.chunk("MAPD") =
             packed_with_unread_bytes("MAPD", test_support::varn_mapd_data(small_map()), mask);
         return c.bytes();
     }},
    {"scenario whose SDEF's and UNIT's last packets hold bytes no reader asks for",
     Document::scenario,
     [](std::uint8_t mask) {
         test_support::VarnContainer c =
             test_support::varn_scenario_container(warning_scenario(), packed_with(mask));
         c.chunk("SDEF") = packed_with_unread_bytes(
             "SDEF", test_support::varn_sdef_data(warning_scenario()), mask);
         c.chunk("UNIT") = packed_with_unread_bytes(
             "UNIT", test_support::varn_unit_data(warning_scenario()), mask);
         return c.bytes();
     }},
    // 32,767 run packets: their stored bytes and check value alone agree with every mask.
    {"map whose MAPD is 65,534 bytes of run packets", Document::map,
     [](std::uint8_t mask) {
         test_support::VarnContainer c =
             test_support::varn_map_container(wide_map(), packed_with(mask));
         test_support::VarnPacker p(mask);
         p.runs(test_support::varn_mapd_data(wide_map()), 32767);
         c.chunk("MAPD") = {"MAPD", 0, 2, p.finish()};
         return c.bytes();
     }},
};

}  // namespace

TEST(varn_commands, files_laid_out_as_the_format_allows_convert_without_their_mask_as_with_it) {
    for (const std::uint8_t mask : {std::uint8_t{YORL_VARN_SCRAMBLE_MASK}, std::uint8_t{0x00},
                                    std::uint8_t{0x17}, std::uint8_t{0x66}}) {
        for (const auto& layout : kLayouts) {
            const std::string bytes = layout.make(mask);
            const std::string label = std::to_string(mask) + " " + layout.label;
            const Converted given = convert_file(layout.document, bytes, mask);
            ASSERT_EQ(given.status, ConversionStatus::converted) << label << ": " << given.why;
            EXPECT_FALSE(given.found) << label;
            const Converted found = convert_file(layout.document, bytes, std::nullopt);
            EXPECT_EQ(found.status, ConversionStatus::converted) << label << ": " << found.why;
            // Compared whole: a difference would print a document of 65 kB.
            EXPECT_TRUE(found.document == given.document) << label;
            EXPECT_EQ(found.report, given.report) << label;
            EXPECT_TRUE(same_messages(found.messages, given.messages)) << label;
            EXPECT_EQ(found.warnings, given.warnings) << label;
            if (mask == YORL_VARN_SCRAMBLE_MASK) {
                EXPECT_FALSE(found.found) << label;
            } else {
                EXPECT_EQ(found.found, mask) << label;
            }
        }
    }
}

namespace {

// A damaged file made with a mask: its bytes, the document asked for, the reason the run given
// the mask fails with (none when it converts), and whether the damage lies in its first packed
// chunk, which then reads under no mask.
struct DamagedFile {
    std::string bytes;
    Document document;
    std::optional<std::string> reason;
    bool first_packed_chunk = false;
};

// small_scenario with its unit standing outside the map: it converts, with warnings.
VarnScenarioDesc unit_outside_the_map() {
    VarnScenarioDesc s = warning_scenario();
    s.units.front().loc = varn_loc(9, 9);
    return s;
}

const struct {
    const char* label;
    DamagedFile (*make)(std::uint8_t mask);
} kDamages[] = {
    {"map of MAPD size 0",
     [](std::uint8_t mask) {
         VarnMapDesc m = small_map();
         m.size = 0;
         return DamagedFile{varn_map_file(m, packed_with(mask)), Document::map,
                            "bad data in the MAPD chunk: the map size is not its width times "
                            "height",
                            true};
     }},
    {"scenario of MAPD size 0",
     [](std::uint8_t mask) {
         VarnScenarioDesc s = warning_scenario();
         s.map.size = 0;
         return DamagedFile{varn_scenario_file(s, packed_with(mask)), Document::scenario,
                            "bad data in the MAPD chunk: the map size is not its width times "
                            "height"};
     }},
    {"scenario of only MAPD packed, its size too large",
     [](std::uint8_t mask) {
         VarnScenarioDesc s = warning_scenario();
         s.map.size = static_cast<std::uint16_t>(s.map.width * s.map.height + 5);
         test_support::VarnContainer c = test_support::varn_scenario_container(s);
         c.chunk("MAPD") =
             test_support::varn_packed_chunk("MAPD", test_support::varn_mapd_data(s.map), mask);
         return DamagedFile{c.bytes(), Document::map_from_scenario,
                            "bad data in the MAPD chunk: the map size is not its width times "
                            "height",
                            true};
     }},
    {"map of only CITY packed, its count negative",
     [](std::uint8_t mask) {
         VarnMapDesc m = small_map();
         m.city_count = -1;
         test_support::VarnContainer c = test_support::varn_map_container(m);
         c.chunk("CITY") =
             test_support::varn_packed_chunk("CITY", test_support::varn_city_data(m), mask);
         return DamagedFile{c.bytes(), Document::map,
                            "bad data in the CITY chunk: the city count is negative", true};
     }},
    {"map whose CITY chunk is short",
     [](std::uint8_t mask) {
         test_support::VarnContainer c =
             test_support::varn_map_container(small_map(), packed_with(mask));
         std::string city = test_support::varn_city_data(small_map());
         city.resize(city.size() - 3);
         c.chunk("CITY") = test_support::varn_packed_chunk("CITY", city, mask);
         return DamagedFile{c.bytes(), Document::map, "the CITY chunk is short"};
     }},
    {"scenario whose CITY chunk fails its check value",
     [](std::uint8_t mask) {
         test_support::VarnContainer c =
             test_support::varn_scenario_container(warning_scenario(), packed_with(mask));
         c.chunk("CITY").data.back() ^= 0x40;
         return DamagedFile{c.bytes(), Document::scenario, "the CITY chunk fails its check value"};
     }},
    {"map whose CITY chunk is packed with another mask",
     [](std::uint8_t mask) {
         test_support::VarnContainer c =
             test_support::varn_map_container(small_map(), packed_with(mask));
         c.chunk("CITY") =
             test_support::varn_packed_chunk("CITY", test_support::varn_city_data(small_map()),
                                             static_cast<std::uint8_t>(mask ^ 0x33));
         return DamagedFile{c.bytes(), Document::map, std::nullopt};
     }},
    {"scenario of only UNIT packed, counting a block more than it holds",
     [](std::uint8_t mask) {
         VarnScenarioDesc s = warning_scenario();
         test_support::VarnContainer c = test_support::varn_scenario_container(s);
         c.chunk("UNIT") =
             test_support::varn_packed_chunk("UNIT", test_support::varn_unit_data(s), mask);
         s.unit_blocks = 2;
         c.chunk("SCND").data = test_support::varn_scnd_data(s);
         return DamagedFile{c.bytes(), Document::scenario, "the UNIT chunk is short", true};
     }},
    {"scenario with a unit outside the map",
     [](std::uint8_t mask) {
         return DamagedFile{varn_scenario_file(unit_outside_the_map(), packed_with(mask)),
                            Document::scenario, ""};
     }},
};

}  // namespace

TEST(varn_commands, damaged_files_of_any_mask_fail_without_it_as_with_it) {
    // A file whose first packed chunk reads under one mask and agrees with its check value is
    // read with it, whatever follows: the run without the option ends exactly as the run given
    // that mask, and says the mask was found unless it is the build's. A file whose first packed
    // chunk reads under no mask fails for want of one, with the messages of the build's mask.
    for (const std::uint8_t mask : {std::uint8_t{0x00}, std::uint8_t{0x17}, std::uint8_t{0x66},
                                    std::uint8_t{YORL_VARN_SCRAMBLE_MASK}}) {
        for (const auto& damage : kDamages) {
            const DamagedFile file = damage.make(mask);
            const std::string label = std::to_string(mask) + " " + damage.label;
            const Converted given = convert_file(file.document, file.bytes, mask);
            if (file.reason) {
                EXPECT_EQ(given.why, *file.reason) << label;
                EXPECT_EQ(given.status, file.reason->empty() ? ConversionStatus::converted
                                                             : ConversionStatus::source_failed)
                    << label;
            }
            const Converted searched = convert_file(file.document, file.bytes, std::nullopt);
            if (file.first_packed_chunk) {
                const Converted build =
                    convert_file(file.document, file.bytes, YORL_VARN_SCRAMBLE_MASK);
                EXPECT_EQ(searched.status, ConversionStatus::source_failed) << label;
                EXPECT_EQ(searched.report, kFailed) << label;
                EXPECT_FALSE(searched.document) << label;
                EXPECT_EQ(searched.why, "no scramble mask makes the check values agree") << label;
                EXPECT_TRUE(same_messages(searched.messages, build.messages)) << label;
                EXPECT_EQ(searched.warnings, warnings_in(build.messages)) << label;
                EXPECT_FALSE(searched.found) << label;
                continue;
            }
            EXPECT_EQ(searched.status, given.status) << label;
            EXPECT_EQ(searched.report, given.report) << label;
            EXPECT_EQ(searched.document, given.document) << label;
            EXPECT_EQ(searched.why, given.why) << label;
            EXPECT_TRUE(same_messages(searched.messages, given.messages)) << label;
            // The outcome counts the warnings of the load that was kept, and only they.
            EXPECT_EQ(searched.warnings, warnings_in(given.messages)) << label;
            EXPECT_EQ(given.warnings, warnings_in(given.messages)) << label;
            if (mask == YORL_VARN_SCRAMBLE_MASK) {
                EXPECT_FALSE(searched.found) << label;
            } else {
                EXPECT_EQ(searched.found, mask) << label;
            }
        }
    }
}

namespace {

// A packed chunk whose stored bytes alone are packets and their check value with masks 0x00 and
// 0x17 alike, and with no other mask, though no reader reads it so under either. Its first 131
// bytes were found by a search: the first header, 0x68, is a literal packet of 105 bytes with 0x00
// and of 128 with 0x17, and the two walks meet at byte 131, where every other mask's walk stands on
// an even byte. Run packets follow up to byte 32,767: every other walk overshoots the end by one,
// and the check value agrees with both, since 32,767 copies of 0x17 feed the register back to 0.
test_support::VarnChunk chunk_of_masks_0x00_and_0x17(std::string_view id) {
    std::string stored =
        "\x68\xA1\x9A\x4B\xF9\x10\xAA\xEE\x3E\xDB\x85\x1E\xEF\x77\xEE\x99\x90\x38\xFE\xC3"
        "\xEE\xB4\xDF\x3B\xE7\x29\x9D\x79\x18\xE0\x84\xCF\x62\xD6\x4A\x63\x9C\x93\xDE\xBA"
        "\xD9\x9F\x06\x83\x8A\xBC\xEF\x34\x16\x6F\x52\x8A\xA7\x61\xB3\x08\x7A\x4B\xE4\xD5"
        "\xA0\x20\xE3\x0A\x1A\x8E\x22\x6E\xE7\x2B\xF3\x78\x5C\x46\x78\xDD\x35\x80\x8E\x82"
        "\xF3\x9D\xA6\xC9\x12\xD4\xCA\xB1\xC3\xF3\xAC\xA2\x1A\x0A\xDF\xE9\xE3\xE2\x8E\x76"
        "\x62\xDE\x1E\x8A\x7C\x0D\x17\x05\x0A\x0D\x4C\x5C\xD9\xAD\x99\x7A\xEF\x87\xF5\xB6"
        "\xA6\xAC\xAC\xBB\x81\x70\xF7\x44\x84\x17\xEE";
    stored.resize(32767, '\xFF');
    // With mask 0x00 the bytes are unscrambled as stored.
    const std::uint16_t check = test_support::varn_check(stored);
    stored += static_cast<char>(check & 0xFF);
    stored += static_cast<char>(check >> 8);
    return test_support::VarnChunk{std::string(id), 0, 2, stored};
}

// An "SDEF" chunk that reads under masks 0x00 and 0x17 alike, each agreeing with a check value
// of its own. Three run packets hold 312 bytes with 0x00 (128 + 128 + 56) and 243 with 0x17
// (105 + 105 + 33): the 310 bytes read with 0x00 end after 6 stored bytes, and its check value
// follows. With 0x17 those two bytes are the header of a literal packet of 100 bytes and its
// first byte; the packet completes what is read, and its check value follows it. The third fill
// byte is chosen so that the check value of 0x00 begins with that header.
test_support::VarnChunk sdef_of_masks_0x00_and_0x17() {
    std::string stored =
        "\xFF"
        "A"
        "\xFF"
        "A"
        "\xB7"
        "?";
    const auto literal_header = static_cast<std::uint8_t>(99 ^ 0x17);
    int fill = 0;
    while (fill < 256) {
        stored[5] = static_cast<char>(fill);
        if ((test_support::varn_check(stored) & 0xFF) == literal_header)
            break;
        ++fill;
    }
    EXPECT_LT(fill, 256);
    // With mask 0x00 the stored bytes are the unscrambled ones.
    const std::uint16_t check_0x00 = test_support::varn_check(stored);
    stored += static_cast<char>(check_0x00 & 0xFF);
    stored += static_cast<char>(check_0x00 >> 8);
    // The rest of the literal packet of 0x17, which reads "x".
    stored += std::string(99, static_cast<char>('x' ^ 0x17));
    std::string unscrambled = stored;
    for (char& c : unscrambled)
        c = static_cast<char>(c ^ 0x17);
    const std::uint16_t check_0x17 = test_support::varn_check(unscrambled);
    stored += static_cast<char>(check_0x17 & 0xFF);
    stored += static_cast<char>(check_0x17 >> 8);
    return {"SDEF", 0, 2, stored};
}

// warning_scenario with that "SDEF", its other chunks plain, or "MAPD" packed with a mask.
std::string scenario_of_masks_0x00_and_0x17(std::optional<std::uint8_t> mapd_mask) {
    test_support::VarnContainer c = test_support::varn_scenario_container(warning_scenario());
    c.chunk("SDEF") = sdef_of_masks_0x00_and_0x17();
    if (mapd_mask) {
        c.chunk("MAPD") = test_support::varn_packed_chunk(
            "MAPD", test_support::varn_mapd_data(warning_scenario().map), *mapd_mask);
    }
    return c.bytes();
}

}  // namespace

TEST(varn_commands, files_whose_first_packed_chunk_agrees_with_no_single_mask_say_so) {
    const test_support::VarnPacking packed = packed_with(YORL_VARN_SCRAMBLE_MASK);
    // The first packed chunk's check value is wrong with every mask.
    test_support::VarnContainer damaged_map = test_support::varn_map_container(small_map(), packed);
    damaged_map.chunk("MAPD").data.back() ^= 0x40;
    test_support::VarnContainer damaged =
        test_support::varn_scenario_container(warning_scenario(), packed);
    damaged.chunk("SDEF").data.back() ^= 0x40;
    // Its stored bytes end where the next chunk begins, short of its packets.
    test_support::VarnContainer cut = test_support::varn_map_container(small_map(), packed);
    cut.chunk("MAPD").data.erase(3, 1);
    // Its first packed chunk's stored bytes are packets and their check value with two masks,
    // but neither reads them as a map header and its cells.
    test_support::VarnContainer two = test_support::varn_map_container(small_map(), packed_with(0));
    two.chunk("MAPD") = chunk_of_masks_0x00_and_0x17("MAPD");
    const std::string kNone = "no scramble mask makes the check values agree";
    const struct {
        const char* label;
        std::string bytes;
        Document document;
        std::string why;
    } cases[] = {
        {"map of a damaged MAPD", damaged_map.bytes(), Document::map, kNone},
        {"scenario of a damaged SDEF", damaged.bytes(), Document::scenario, kNone},
        {"scenario of a damaged SDEF, map only", damaged.bytes(), Document::map_from_scenario,
         kNone},
        {"map of a MAPD cut short", cut.bytes(), Document::map, kNone},
        {"map of MAPD of two masks' packets, which neither reads", two.bytes(), Document::map,
         kNone},
        // Two masks read the first packed chunk, and the file loads with both.
        {"scenario whose SDEF reads with two masks, the rest plain",
         scenario_of_masks_0x00_and_0x17(std::nullopt), Document::scenario,
         "the check values agree with masks 0x00 and 0x17: give --scramble-mask"},
        // Two masks read the first packed chunk, and the next one with neither.
        {"scenario whose SDEF reads with two masks, its MAPD with a third",
         scenario_of_masks_0x00_and_0x17(0x66), Document::scenario,
         "the check value of the SDEF chunk agrees with masks 0x00 and 0x17, but the file fails "
         "with each"},
    };
    for (const auto& c : cases) {
        const Converted given = convert_file(c.document, c.bytes, YORL_VARN_SCRAMBLE_MASK);
        ASSERT_EQ(given.status, ConversionStatus::source_failed) << c.label;
        const Converted searched = convert_file(c.document, c.bytes, std::nullopt);
        EXPECT_EQ(searched.status, ConversionStatus::source_failed) << c.label;
        EXPECT_EQ(searched.report, kFailed) << c.label;
        EXPECT_FALSE(searched.document) << c.label;
        EXPECT_FALSE(searched.found) << c.label;
        EXPECT_EQ(searched.why, c.why) << c.label;
        // The warnings and the "File Error!" message of the load with the build's mask, once.
        EXPECT_TRUE(same_messages(searched.messages, given.messages)) << c.label;
        if (c.document != Document::map) {
            ASSERT_FALSE(searched.messages.empty()) << c.label;
            EXPECT_EQ(searched.messages.back().text,
                      "Error loading Scn file\nSOURCE\nFile data is bad.")
                << c.label;
        }
    }
}

TEST(varn_commands, only_masks_the_whole_file_loads_with_are_offered) {
    // Each mask offered converts the file when given.
    const std::string both = scenario_of_masks_0x00_and_0x17(std::nullopt);
    const Converted with_0x00 = convert_file(Document::scenario, both, 0x00);
    const Converted with_0x17 = convert_file(Document::scenario, both, 0x17);
    EXPECT_EQ(with_0x00.status, ConversionStatus::converted) << with_0x00.why;
    EXPECT_EQ(with_0x17.status, ConversionStatus::converted) << with_0x17.why;
    EXPECT_NE(with_0x00.document, with_0x17.document);
    // Two masks read the first packed chunk, but the next packed chunk only with 0x17: the file
    // converts as given 0x17, and 0x17 was found.
    const std::string one = scenario_of_masks_0x00_and_0x17(0x17);
    const Converted given = convert_file(Document::scenario, one, 0x17);
    ASSERT_EQ(given.status, ConversionStatus::converted) << given.why;
    EXPECT_NE(convert_file(Document::scenario, one, 0x00).status, ConversionStatus::converted);
    const Converted found = convert_file(Document::scenario, one, std::nullopt);
    EXPECT_EQ(found.status, ConversionStatus::converted) << found.why;
    EXPECT_EQ(found.document, given.document);
    EXPECT_EQ(found.report, given.report);
    EXPECT_TRUE(same_messages(found.messages, given.messages));
    EXPECT_EQ(found.warnings, given.warnings);
    EXPECT_EQ(found.found, 0x17);
}
