// The dialog core every realisation of the dialog shares: commands refused while a conversion
// runs, the text the report box shows, and Ignore All on the warning boxes of real conversions.
#include "dialog/dialog_core.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "commands/convert.h"
#include "dialog/reader_boxes.h"
#include "qt/converter_dialog.h"
#include "qt/shell_text.h"
#include "support/dialog_kit.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/recording_sink.h"
#include "support/varn_builder.h"

using test_support::read_file;
using test_support::ScriptedBoxes;
using test_support::TempDir;
using test_support::write_file;

namespace {

// Conversions that, halfway, do what the user might do while a warning box is open.
class InterruptedCommands : public ConverterCommands {
  public:
    std::function<void()> during;
    int runs = 0;

    ConversionOutcome convert(Conversion, const std::string&, ReportText& report) override {
        ++runs;
        if (during)
            during();
        report.assign("converted");
        return {ConversionStatus::converted, {}, {}, 0};
    }
};

}  // namespace

TEST(dialog_core, every_command_does_nothing_while_a_conversion_runs) {
    for (int id : {int{ID_KOLT_MAP}, int{ID_VARN_SCENARIO}, int{ID_CANCEL}}) {
        SCOPED_TRACE(id);
        test_support::ScriptedChooser chooser;
        InterruptedCommands commands;
        ConverterDialog dialog(chooser, commands);
        dialog.show();
        chooser.answers = {"/maps/first.kol", "/maps/second.kol"};
        bool was_busy = false;
        commands.during = [&] {
            // A warning box of this system leaves the dialog's buttons live.
            was_busy = true;
            dialog.command(id);
        };
        QTest::mouseClick(dialog.button(ID_KOLT_MAP), Qt::LeftButton);
        EXPECT_TRUE(was_busy);
        EXPECT_EQ(commands.runs, 1);
        EXPECT_EQ(chooser.calls.size(), 1u);
        EXPECT_TRUE(dialog.isVisible()) << "Escape waits until the conversion has ended";
        EXPECT_EQ(dialog.windowTitle(), "first.kol");

        // Once the conversion is over the buttons work again.
        commands.during = nullptr;
        QTest::mouseClick(dialog.button(ID_KOLT_MAP), Qt::LeftButton);
        EXPECT_EQ(commands.runs, 2);
        EXPECT_EQ(dialog.windowTitle(), "second.kol");
    }
}

TEST(dialog_core, display_text_is_utf8_or_else_latin1_as_the_qt_dialog_shows_it) {
    const std::string cases[] = {
        "plain",
        "\xc3\xa9t\xc3\xa9",  // UTF-8
        "Montr\xe9"
        "al",                             // Latin-1
        "\xe2\x82\xac \xf0\x9f\x97\xba",  // three and four bytes
        "\xc0\xaf",                       // overlong
        "\xe0\x80\xaf",                   // overlong in three bytes
        "\xed\xa0\x80",                   // a surrogate
        "\xf4\x90\x80\x80",               // above U+10FFFF
        "\xc3",                           // cut short
        "\xe2\x82",                       // cut short
        "\xef\xbf\xbe \xef\xb7\x90",      // noncharacters
        "a\xc3\xa9\x80",                  // a stray continuation byte
        std::string("nul\0byte", 8),
    };
    for (const std::string& bytes : cases) {
        const std::string shown = display_utf8(bytes);
        EXPECT_EQ(QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())),
                  display_text(bytes))
            << bytes;
    }
}

TEST(dialog_core, line_breaks_are_written_one_way) {
    const struct {
        const char* text;
        const char* crlf;
    } cases[] = {
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"File Converted\n\n/maps/x_YORL", "File Converted\r\n\r\n/maps/x_YORL"},
        {"a\rb", "a\rb"},
        {"\r\r\n\n", "\r\r\n\r\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(with_line_breaks(c.text, "\r\n"), c.crlf) << c.text;
        // The Qt dialog's own rule: "\r\n" becomes one line break, a lone "\n" already is one.
        QString qt = QString::fromUtf8(c.text);
        qt.replace("\r\n", "\n");
        EXPECT_EQ(QString::fromStdString(with_line_breaks(c.text, "\n")), qt) << c.text;
    }
}

TEST(reader_boxes, ignore_all_ends_the_warning_boxes_of_that_conversion_only) {
    TempDir dir;
    test_support::write_damaged_scenario(dir.file("damaged.scn"));
    const Conversion scenario{SourceFormat::varn, Document::scenario};

    // The conversion as it goes with every warning shown.
    TempDir alone;
    test_support::write_damaged_scenario(alone.file("damaged.scn"));
    ReportText expected_report;
    test_support::RecordingSink sink;
    convert(scenario, alone.file("damaged.scn"), expected_report, sink);
    const std::vector<std::string> checks = sink.checks();
    ASSERT_GE(checks.size(), 10u);

    ScriptedBoxes boxes;
    boxes.answers = {WarningAnswer::ok, WarningAnswer::ok, WarningAnswer::ignore_all};
    BoxedConverterCommands commands(boxes);
    ReportText report;
    EXPECT_EQ(commands.convert(scenario, dir.file("damaged.scn"), report).status,
              ConversionStatus::converted);
    ASSERT_EQ(boxes.texts.size(), 3u);
    EXPECT_EQ(boxes.texts[0], assertion_text(checks[0], "VARNMapStuff", 1698));
    EXPECT_EQ(report.str(), "File Converted\n\n" + dir.file("damaged_YORL_SCN"));
    EXPECT_EQ(read_file(dir.file("damaged_YORL_SCN")), read_file(alone.file("damaged_YORL_SCN")));
    EXPECT_EQ(expected_report.str(), "File Converted\n\n" + alone.file("damaged_YORL_SCN"));

    // The next conversion shows its warnings again, every one of them when answered OK.
    boxes.answers.clear();
    boxes.texts.clear();
    commands.convert(scenario, dir.file("damaged.scn"), report);
    EXPECT_EQ(boxes.texts.size(), checks.size());
    EXPECT_TRUE(boxes.load_errors.empty());

    // A load error is shown whatever the warnings were answered with.
    boxes.answers = {WarningAnswer::ignore_all};
    commands.convert(scenario, dir.file("missing.scn"), report);
    EXPECT_EQ(boxes.load_errors.size(), 1u);
    EXPECT_EQ(report.str(), "Conversion Failed\n\n");
}

TEST(dialog_core, the_scramble_mask_found_is_the_line_after_the_report) {
    test_support::VarnMapDesc map;
    map.add_city(test_support::varn_city(test_support::varn_loc(2, 2), "Other"));
    test_support::VarnPacking packing;
    packing.packed = true;
    TempDir dir;
    const struct {
        std::uint8_t mask;
        const char* note;  // the line after the report, if any
    } cases[] = {
        {0x17, "scramble mask 0x17, found from the check values"},
        {0x00, "scramble mask 0x00, found from the check values"},
        {YORL_VARN_SCRAMBLE_MASK, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        packing.mask = c.mask;
        const std::string name = "packed" + std::to_string(c.mask) + ".map";
        write_file(dir.file(name), test_support::varn_map_file(map, packing));
        test_support::ScriptedChooser chooser;
        chooser.answers = {dir.file(name)};
        ScriptedBoxes boxes;
        BoxedConverterCommands commands(boxes);
        ConverterDialog dialog(chooser, commands);
        dialog.show();
        QTest::mouseClick(dialog.button(ID_VARN_MAP), Qt::LeftButton);
        // The report itself is the conversion's; the box shows the note on the line after it.
        const std::string report = "File Converted\n\n" + output_path(dir.file(name), "_YORL");
        EXPECT_EQ(dialog.report_text().str(), report);
        const std::string shown = c.note == nullptr ? report : report + "\n" + c.note;
        EXPECT_EQ(dialog.report_box()->toPlainText().toStdString(), shown);
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_TRUE(boxes.load_errors.empty());
    }
}

TEST(dialog_core, the_report_box_adds_a_line_for_each_thing_the_outcome_tells) {
    const Conversion varn_scenario{SourceFormat::varn, Document::scenario};
    const Conversion varn_map{SourceFormat::varn, Document::map};
    const Conversion kolt_map{SourceFormat::kolt, Document::map};
    using S = ConversionStatus;
    const struct {
        const char* report;
        ConversionOutcome outcome;
        Conversion conversion;
        const char* shown;
    } cases[] = {
        // Converted, nothing to tell: the report alone, also when it ends with a line break.
        {"File Converted\n\n/m/a_YORL",
         {S::converted, {}, {}, 0},
         varn_map,
         "File Converted\n\n/m/a_YORL"},
        {"** Map File **\r\nsummary\r\n",
         {S::converted, {}, {}, 0},
         kolt_map,
         "** Map File **\r\nsummary\r\n"},
        // A reason left over from nothing is never shown for a success.
        {"File Converted\n\n/m/a_YORL",
         {S::converted, "stale", {}, 0},
         varn_map,
         "File Converted\n\n/m/a_YORL"},
        // The reason on the line after the report, which may end with its own line break.
        {"File Error",
         {S::source_failed, "no such file", {}, 0},
         kolt_map,
         "File Error\nno such file"},
        {"Conversion Failed\n\n",
         {S::source_failed, "not a VARN map file", {}, 0},
         varn_map,
         "Conversion Failed\n\nnot a VARN map file"},
        {"File Error",
         {S::output_failed, "is a folder", {}, 0},
         kolt_map,
         "File Error\nis a folder"},
        // The warnings last; repaired only when the file loaded.
        {"File Converted\n\n/s/b_YORL_SCN",
         {S::converted, {}, {}, 3},
         varn_scenario,
         "File Converted\n\n/s/b_YORL_SCN\n3 consistency warnings: the scenario was repaired as "
         "it loaded"},
        {"File Converted\n\n/m/a_YORL",
         {S::converted, {}, {}, 1},
         varn_map,
         "File Converted\n\n/m/a_YORL\n1 consistency warning: the map was repaired as it loaded"},
        {"Conversion Failed\n\n",
         {S::output_failed, "no space left on device", {}, 2},
         varn_scenario,
         "Conversion Failed\n\nno space left on device\n2 consistency warnings: the scenario was "
         "repaired as it loaded"},
        {"Conversion Failed\n\n",
         {S::source_failed, "the CITY chunk is short", {}, 4},
         varn_scenario,
         "Conversion Failed\n\nthe CITY chunk is short\n4 consistency warnings"},
        // Every line together: reason, mask, warnings.
        {"Conversion Failed\n\n",
         {S::output_failed, "permission denied", 0x17, 5},
         varn_map,
         "Conversion Failed\n\npermission denied\nscramble mask 0x17, found from the check "
         "values\n5 consistency warnings: the map was repaired as it loaded"},
        {"File Converted\n\n/m/a_YORL",
         {S::converted, {}, 0x17, 2},
         varn_map,
         "File Converted\n\n/m/a_YORL\nscramble mask 0x17, found from the check values\n2 "
         "consistency warnings: the map was repaired as it loaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(report_box_text(c.report, c.outcome, c.conversion), c.shown);
    }
}

TEST(dialog_core, a_failed_conversion_says_why_and_warnings_are_counted_in_the_box) {
    TempDir dir;
    const std::string island = test_support::example_bytes("island.kol");
    write_file(dir.file("island.kol"), island);
    write_file(dir.file("cut.kol"), island.substr(0, 5));
    write_file(dir.file("kolt.map"), island);
    write_file(dir.file("kolt.scn"), island);
    write_file(dir.file("held.kol"), island);
    std::filesystem::create_directory(dir.file("held_YORL"));
    write_file(dir.file("continent.map"), test_support::example_bytes("continent.map"));
    write_file(dir.file("invasion.scn"), test_support::example_bytes("invasion.scn"));
    test_support::write_damaged_scenario(dir.file("damaged.scn"));
    const std::string converted_island = [&] {
        TempDir alone;
        write_file(alone.file("island.kol"), island);
        ReportText report;
        test_support::RecordingSink sink;
        convert({SourceFormat::kolt, Document::map}, alone.file("island.kol"), report, sink);
        return report.str();
    }();
    // The damaged scenario's warnings as the reader raises them, every one counted.
    const std::size_t warnings = test_support::damaged_scenario_warnings();
    ASSERT_GE(warnings, 10u);
    const struct {
        int id;
        std::string file;
        std::string shown;
    } cases[] = {
        {ID_KOLT_MAP, "island.kol", converted_island},
        {ID_KOLT_MAP, "missing.kol", "File Error\nno such file"},
        {ID_KOLT_SCENARIO, "missing.kos", "File Error\nno such file"},
        {ID_VARN_MAP, "missing.map", "Conversion Failed\n\nno such file"},
        // A scenario that cannot load: its load error box, then the line that says why.
        {ID_VARN_SCENARIO, "missing.scn", "Conversion Failed\n\nno such file"},
        {ID_VARN_SCENARIO, "kolt.scn", "Conversion Failed\n\nnot a VARN scenario file"},
        {ID_KOLT_MAP, "cut.kol",
         "File Error\nnot a KOLT file: the length of the terrain database name at byte 0 is 5, "
         "more than the 1 byte left"},
        // The wrong button.
        {ID_VARN_MAP, "kolt.map", "Conversion Failed\n\nnot a VARN map file"},
        // The wrong button for a file whose first bytes say what it is.
        {ID_KOLT_MAP, "continent.map", "File Error\na VARN map file: use Convert VARN Map"},
        {ID_KOLT_MAP_FROM_SCENARIO, "invasion.scn",
         "File Error\na VARN scenario file: use Convert VARN Scenario"},
        {ID_VARN_MAP, "invasion.scn",
         "Conversion Failed\n\na VARN scenario file: use Convert VARN Scenario"},
        {ID_VARN_MAP_FROM_SCENARIO, "continent.map",
         "Conversion Failed\n\na VARN map file: use Convert VARN Map"},
        {ID_KOLT_MAP, "held.kol", "File Error\nis a folder"},
        {ID_VARN_SCENARIO, "damaged.scn",
         "File Converted\n\n" + dir.file("damaged_YORL_SCN") + "\n" + std::to_string(warnings) +
             " consistency warnings: the scenario was repaired as it loaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        test_support::ScriptedChooser chooser;
        chooser.answers = {dir.file(c.file)};
        ScriptedBoxes boxes;
        // Ignore All on the first warning: the box still counts every one.
        boxes.answers = {WarningAnswer::ignore_all};
        BoxedConverterCommands commands(boxes);
        ConverterDialog dialog(chooser, commands);
        dialog.show();
        QTest::mouseClick(dialog.button(c.id), Qt::LeftButton);
        EXPECT_EQ(dialog.report_box()->toPlainText().toStdString(),
                  with_line_breaks(c.shown, "\n"));
        // The report text itself stays the conversion's.
        EXPECT_EQ(c.shown.rfind(dialog.report_text().str(), 0), 0u);
        EXPECT_LE(boxes.texts.size(), 1u);
    }
}
