// The six buttons with a stand-in chooser and the real conversions: each writes its document next
// to the chosen file and shows its report; failures show the conversions' failure texts. The
// VARN reader's messages go to a recording sink, so no test waits on a message box.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "commands/convert.h"
#include "dialog/dialog_core.h"
#include "dialog/dialog_table.h"
#include "qt/converter_dialog.h"
#include "qt/shell_text.h"
#include "support/dialog_kit.h"
#include "support/files.h"
#include "support/kolt_builder.h"
#include "support/real_converter_commands.h"
#include "support/recording_sink.h"
#include "support/varn_builder.h"

using test_support::kolt_code;
using test_support::read_file;
using test_support::RealConverterCommands;
using test_support::RecordingSink;
using test_support::TempDir;
using test_support::varn_city;
using test_support::varn_loc;
using test_support::varn_unit;
using test_support::write_file;

namespace {

// The city gets no owner here, as a plain map has no players; kolt_scenario adds one. The city
// must stay the first unit, because that function reaches it as units[0].
test_support::KoltMapFields kolt_map() {
    test_support::KoltMapFields m;
    m.set_size(4, 3, 'C');
    m.set_terrain(0, 0, 'N');
    m.roads = {{1, 1}};
    test_support::KoltUnitFields city;
    city.id = 0;
    city.type = kolt_code("CI");
    city.loc = {2, 1};
    city.e_value = 5;
    city.name = "Harbour";
    m.units = {city};
    return m;
}

// Owner 0 is the index of the single player in the list. The guard stands on the city's square,
// (2, 1), and has its own id, 1, beside the city's 0.
test_support::KoltScenarioFields kolt_scenario() {
    test_support::KoltScenarioFields s;
    test_support::KoltPlayerFields player;
    player.bp = 1;
    player.color_t = {200, 0, 0};
    s.players = {player};
    s.description = "Hold the harbour";
    s.map = kolt_map();
    s.map.units[0].owner = 0;
    test_support::KoltUnitFields guard;
    guard.id = 1;
    guard.type = kolt_code("IN");
    guard.loc = {2, 1};
    guard.owner = 0;
    guard.name = "Guard";
    s.map.units.push_back(guard);
    return s;
}

test_support::VarnMapDesc varn_map() {
    test_support::VarnMapDesc m;
    m.width = 5;
    m.height = 4;
    m.set_icon(0, 0, test_support::kVarnWater);
    m.add_city(varn_city(varn_loc(2, 2), "Ost", 10, 3, 0));
    return m;
}

// Extends a copy of the plain map, so continent.map keeps its one city while invasion.scn has two.
// With a width of 5 and a height of 4, West at (4, 3) lies in the last column and row. Each of the
// two units stands on a city, and the second passes no name, which covers the optional field.
test_support::VarnScenarioDesc varn_scenario() {
    test_support::VarnScenarioDesc s;
    s.num_players = 2;
    s.desc_lines = {"A small war"};
    s.map = varn_map();
    s.map.add_city(varn_city(varn_loc(4, 3), "West", 20, 1, 1));
    s.units = {varn_unit(varn_loc(2, 2), 0xFFFF, "Guard", 1, 0),
               varn_unit(varn_loc(4, 3), 0xFFFF, std::nullopt, 10, 1)};
    return s;
}

// The four source files, as a user would have them in one folder.
void write_sources(const TempDir& dir) {
    write_file(dir.file("island.kol"), test_support::kolt_map_bytes(kolt_map()));
    write_file(dir.file("world.kos"), test_support::kolt_scenario_bytes(kolt_scenario()));
    write_file(dir.file("continent.map"), test_support::varn_map_file(varn_map()));
    write_file(dir.file("invasion.scn"), test_support::varn_scenario_file(varn_scenario(), {true}));
}

// Kept in sorted order, because the failure test compares this list with the folder's entries as
// it stands.
const std::vector<std::string> kSources = {"continent.map", "invasion.scn", "island.kol",
                                           "world.kos"};

// The order of the members matters. The commands are built on the sink, and the dialog on the
// chooser and the commands, so each must be declared before what uses it; destruction then runs
// the other way round.
struct Dialog {
    test_support::ScriptedChooser chooser;
    RecordingSink sink;
    RealConverterCommands commands{sink};
    ConverterDialog dialog{chooser, commands};

    // The answer is queued before the click, since the click makes the dialog ask the chooser at
    // once. The conversion has finished when this returns, so callers can check files, report and
    // title straight away.
    void run(int id, const std::string& chosen) {
        chooser.answers.push_back(chosen);
        QTest::mouseClick(dialog.button(id), Qt::LeftButton);
    }
};

// Turns a report into what the text box gives back: toPlainText separates lines with a bare
// newline, so "** Map File **\r\n" becomes "** Map File **\n". Reports that have only bare
// newlines pass through unchanged.
QString shown(const std::string& report) {
    QString text = QString::fromStdString(report);
    text.replace("\r\n", "\n");
    return text;
}

}  // namespace

TEST(converter_dialog_conversions, each_button_writes_its_document_and_shows_its_report) {
    // Both scenario files appear twice, once for each document that can be made from them. The
    // output name tells the two apart: world.kos gives world_YORL_SCN as a scenario and
    // world_YORL_SCN_M as a map.
    const struct {
        int id;
        const char* source;
        const char* output;
        const char* document_start;  // the scenario or the map document
        const char* report_start;
        Conversion conversion;
    } cases[] = {
        {ID_KOLT_MAP,
         "island.kol",
         "island_YORL",
         "<MDATA>",
         "** Map File **\r\n",
         {SourceFormat::kolt, Document::map}},
        {ID_KOLT_SCENARIO,
         "world.kos",
         "world_YORL_SCN",
         "<SCEN>",
         "** Scenario File **\r\n",
         {SourceFormat::kolt, Document::scenario}},
        {ID_VARN_MAP,
         "continent.map",
         "continent_YORL",
         "<MDATA>",
         "File Converted\n\n",
         {SourceFormat::varn, Document::map}},
        {ID_VARN_SCENARIO,
         "invasion.scn",
         "invasion_YORL_SCN",
         "<SCEN>",
         "File Converted\n\n",
         {SourceFormat::varn, Document::scenario}},
        {ID_KOLT_MAP_FROM_SCENARIO,
         "world.kos",
         "world_YORL_SCN_M",
         "<MDATA>",
         "** Scenario File (Source For Map) **\r\n",
         {SourceFormat::kolt, Document::map_from_scenario}},
        {ID_VARN_MAP_FROM_SCENARIO,
         "invasion.scn",
         "invasion_YORL_SCN_M",
         "<MDATA>",
         "File Converted\n\n",
         {SourceFormat::varn, Document::map_from_scenario}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source + std::string(" with ") + std::to_string(c.id));
        // A fresh folder and dialog for each case, so that the check for one new file sees this
        // command's output alone and the window title starts from its initial text.
        TempDir dir;
        write_sources(dir);
        Dialog d;
        d.run(c.id, dir.file(c.source));

        // Exactly one new file: the document of this command.
        std::vector<std::string> expected_entries = kSources;
        expected_entries.push_back(c.output);
        // Appending is not enough to keep the order: continent_YORL belongs between continent.map
        // and invasion.scn.
        std::sort(expected_entries.begin(), expected_entries.end());
        EXPECT_EQ(dir.entries(), expected_entries);
        const std::string document = read_file(dir.file(c.output));
        // rfind with position 0 can match only at the start, so this tests for a prefix and not
        // for the tag somewhere in the document.
        EXPECT_EQ(document.rfind(c.document_start, 0), 0u) << document.substr(0, 40);

        // The same document and report as the conversion gives when called on its own.
        TempDir alone;
        // A second folder with the same file names keeps this conversion from overwriting the
        // dialog's document. Equal documents from two folders also show that the folder's path
        // does not find its way into them.
        write_sources(alone);
        ReportText report;
        RecordingSink sink;
        convert(c.conversion, alone.file(c.source), report, sink);
        EXPECT_EQ(document, read_file(alone.file(c.output)));

        const std::string& report_text = d.dialog.report_text().str();
        EXPECT_EQ(report_text.rfind(c.report_start, 0), 0u) << report_text;
        if (c.conversion.format == SourceFormat::kolt) {
            EXPECT_EQ(report_text, report.str());
            EXPECT_EQ(d.dialog.windowTitle(), c.source);
        } else {
            // The VARN report ends with the full path of the output, which differs between the two
            // folders, so it is built from this dialog's folder and not compared with the other
            // report. These commands also leave the title at its initial text, where the KOLT ones
            // set it to the file's name.
            EXPECT_EQ(report_text, "File Converted\n\n" + dir.file(c.output));
            EXPECT_EQ(d.dialog.windowTitle(), "YORL Map/Scenario Converter");
        }
        EXPECT_EQ(d.dialog.report_box()->toPlainText(), shown(report_text));
        EXPECT_TRUE(d.sink.messages.empty());
    }
}

TEST(converter_dialog_conversions, failures_show_the_conversions_failure_texts) {
    // The report is the conversion's failure text; the box adds what the dialog core makes of
    // the conversion's outcome (the core's tests hold its words).
    const struct {
        int id;
        const char* source;
        const char* report;
        // True for the two commands that read a VARN scenario; a missing VARN map fails without a
        // message to the sink.
        bool load_error_box;
    } cases[] = {
        {ID_KOLT_MAP, "missing.kol", "File Error", false},
        {ID_KOLT_SCENARIO, "missing.kos", "File Error", false},
        {ID_KOLT_MAP_FROM_SCENARIO, "missing.kos", "File Error", false},
        {ID_VARN_MAP, "missing.map", "Conversion Failed\n\n", false},
        {ID_VARN_SCENARIO, "missing.scn", "Conversion Failed\n\n", true},
        {ID_VARN_MAP_FROM_SCENARIO, "missing.scn", "Conversion Failed\n\n", true},
        // A KOLT scenario given to the VARN scenario command: not a VARN file at all.
        {ID_VARN_SCENARIO, "world.kos", "Conversion Failed\n\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source + std::string(" with ") + std::to_string(c.id));
        TempDir dir;
        write_sources(dir);
        Dialog d;
        d.run(c.id, dir.file(c.source));
        EXPECT_EQ(dir.entries(), kSources) << "nothing written";
        // The stored report is the bare failure text; the text box, compared further down, shows
        // the longer version that report_box_text makes of it.
        EXPECT_EQ(d.dialog.report_text().str(), c.report);

        // The same conversion on its own, and the box the core makes of it.
        const Conversion conversion = dialog_command(c.id)->conversion;
        TempDir alone;
        write_sources(alone);
        ReportText report;
        RecordingSink sink;
        // The conversion comes from the dialog's own command table by id, and its outcome feeds
        // report_box_text, so the expected box text follows the core's wording and is not repeated
        // here.
        const ConversionOutcome outcome = convert(conversion, alone.file(c.source), report, sink);
        EXPECT_NE(outcome.status, ConversionStatus::converted);
        EXPECT_EQ(d.dialog.report_box()->toPlainText(),
                  shown(report_box_text(report.str(), outcome, conversion)));
        if (c.load_error_box) {
            // Stops the test here if there is no message, because the lines below index the first
            // one.
            ASSERT_EQ(d.sink.messages.size(), 1u);
            EXPECT_FALSE(d.sink.messages[0].is_warning);
            EXPECT_EQ(d.sink.messages[0].caption, "File Error!");
            // Only the heading and the path line are fixed; the reason after them is left open, so
            // the same check serves a missing file and a file of the wrong format.
            EXPECT_EQ(d.sink.messages[0].text.rfind(
                          "Error loading Scn file\n" + dir.file(c.source) + "\n", 0),
                      0u)
                << d.sink.messages[0].text;
        } else {
            EXPECT_TRUE(d.sink.messages.empty());
        }
    }
}

TEST(converter_dialog_conversions, one_after_another_in_one_dialog) {
    TempDir dir;
    write_sources(dir);
    Dialog d;
    d.run(ID_KOLT_MAP, dir.file("island.kol"));
    EXPECT_EQ(d.dialog.windowTitle(), "island.kol");
    d.run(ID_VARN_MAP_FROM_SCENARIO, dir.file("invasion.scn"));
    // A VARN conversion does not touch the title, so the name from the KOLT run before it stays.
    EXPECT_EQ(d.dialog.windowTitle(), "island.kol");
    EXPECT_EQ(d.dialog.report_text().str(), "File Converted\n\n" + dir.file("invasion_YORL_SCN_M"));
    // A failed conversion replaces the whole report.
    d.run(ID_KOLT_SCENARIO, dir.file("continent.map"));
    EXPECT_EQ(d.dialog.report_text().str(), "File Error");
    // A KOLT command sets the title to the chosen file's name even when the conversion fails, and
    // the VARN run that follows leaves it there.
    EXPECT_EQ(d.dialog.windowTitle(), "continent.map");
    d.run(ID_VARN_SCENARIO, dir.file("invasion.scn"));
    EXPECT_EQ(d.dialog.report_text().str(), "File Converted\n\n" + dir.file("invasion_YORL_SCN"));
    EXPECT_EQ(d.dialog.windowTitle(), "continent.map");
    ASSERT_EQ(d.chooser.calls.size(), 4u);
    // Starts at 1 because the first call has no earlier choice to go by. Each later call must open
    // in the folder of the file chosen before it, also after the failed run.
    for (std::size_t i = 1; i < d.chooser.calls.size(); ++i) {
        EXPECT_EQ(d.chooser.calls[i].directory, dir.path()) << i;
    }
    EXPECT_TRUE(d.sink.messages.empty());
}
