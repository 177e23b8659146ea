// The map window: after each conversion that succeeds, the picture of the map just written with
// its legend and the document's name as its caption; the next conversion replaces it, a closed
// window comes back with it, and a failed conversion leaves it as it was.
#include "qt/map_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <optional>
#include <string>

#include "commands/convert.h"
#include "dialog/map_window.h"
#include "picture/picture.h"
#include "qt/converter_dialog.h"
#include "support/dialog_kit.h"
#include "support/files.h"
#include "support/kolt_builder.h"
#include "support/real_converter_commands.h"
#include "support/recording_sink.h"
#include "support/varn_builder.h"

using test_support::kolt_code;
using test_support::RealConverterCommands;
using test_support::RecordingSink;
using test_support::TempDir;
using test_support::write_file;

namespace {

// A 4 x 3 map with a city; the scenario gives the city to its one player.
test_support::KoltMapFields kolt_map() {
    test_support::KoltMapFields m;
    m.set_size(4, 3, 'C');
    m.set_terrain(0, 0, 'N');
    m.roads = {{1, 1}};
    test_support::KoltUnitFields city;
    city.id = 0;
    city.type = kolt_code("CI");
    city.loc = {2, 1};
    city.name = "Harbour";
    m.units = {city};
    return m;
}

test_support::KoltScenarioFields kolt_scenario() {
    test_support::KoltScenarioFields s;
    test_support::KoltPlayerFields player;
    player.bp = 1;
    player.color_t = {200, 0, 0};
    s.players = {player};
    s.map = kolt_map();
    s.map.units[0].owner = 0;
    return s;
}

test_support::VarnMapDesc varn_map() {
    test_support::VarnMapDesc m;
    m.width = 5;
    m.height = 4;
    m.set_icon(0, 0, test_support::kVarnWater);
    m.add_city(test_support::varn_city(test_support::varn_loc(2, 2), "Ost", 10, 3, 0));
    return m;
}

// The picture and legend a conversion's model gives, drawn apart from the dialog.
struct Expected {
    Picture picture;
    std::size_t legend_size = 0;
};

Expected expected_map(Conversion conversion, const std::string& source) {
    Expected expected;
    ConvertOptions options;
    options.after_document = [&](Conversion done, const YORLData& model, const std::string&,
                                 std::string&) {
        PictureOptions picture_options;
        picture_options.scenario = done.writes_scenario_document();
        expected.picture = *draw_picture(model, picture_options);
        expected.legend_size = picture_legend(model, picture_options).size();
        return true;
    };
    ReportText report;
    RecordingSink sink;
    EXPECT_EQ(convert(conversion, source, report, sink, options).status,
              ConversionStatus::converted);
    return expected;
}

void expect_shows(const MapWindow& window, const Expected& expected, const char* caption) {
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), caption);
    const QImage& image = window.image();
    ASSERT_EQ(image.width(), expected.picture.width);
    ASSERT_EQ(image.height(), expected.picture.height);
    int differences = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Rgb want = expected.picture.at(x, y);
            if (image.pixel(x, y) != qRgb(want.r, want.g, want.b))
                ++differences;
        }
    }
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(static_cast<std::size_t>(window.legend()->count()), expected.legend_size);
    EXPECT_TRUE(window.legend()->isVisible());
}

}  // namespace

TEST(map_window, each_conversion_shows_its_map_and_the_next_replaces_it) {
    TempDir dir;
    write_file(dir.file("island.kol"), test_support::kolt_map_bytes(kolt_map()));
    write_file(dir.file("world.kos"), test_support::kolt_scenario_bytes(kolt_scenario()));
    write_file(dir.file("continent.map"), test_support::varn_map_file(varn_map()));
    TempDir apart;
    write_file(apart.file("island.kol"), test_support::kolt_map_bytes(kolt_map()));
    write_file(apart.file("world.kos"), test_support::kolt_scenario_bytes(kolt_scenario()));
    write_file(apart.file("continent.map"), test_support::varn_map_file(varn_map()));

    test_support::ScriptedChooser chooser;
    RecordingSink sink;
    RealConverterCommands commands{sink};
    ConverterDialog dialog{chooser, commands};
    auto* window = new MapWindow(&dialog);
    commands.show_maps_in(window);
    dialog.show();
    const QSize dialog_size = dialog.size();
    const QRect dialog_frame = dialog.frameGeometry();
    auto run = [&](int id, const std::string& chosen) {
        chooser.answers.push_back(chosen);
        QTest::mouseClick(dialog.button(id), Qt::LeftButton);
    };
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->image().isNull());

    run(ID_KOLT_MAP, dir.file("island.kol"));
    const Expected island =
        expected_map({SourceFormat::kolt, Document::map}, apart.file("island.kol"));
    // 128 pixels a square; the city is white in a map.
    EXPECT_EQ(island.picture.width, 512);
    EXPECT_EQ(island.picture.at(260, 132), (Rgb{255, 255, 255}));
    expect_shows(*window, island, "island_YORL");
    // A window of its own where map_window_place puts it (beside the dialog where the screen
    // has room, its usual size inside the screen where it has not), and the dialog keeps its size.
    EXPECT_TRUE(window->isWindow());
    const QRect work = dialog.screen()->availableGeometry();
    const MapWindowPlace place = map_window_place(
        screen_rect(dialog_frame), report_bottom(dialog, dialog_frame), screen_rect(work));
    const ScreenRect& placed = place.map;
    // The dialog where the rule put it, the report box uncovered.
    EXPECT_EQ(dialog.frameGeometry().topLeft(), QPoint(place.dialog.left, place.dialog.top));
    const QRect report(dialog.report_box()->mapToGlobal(QPoint(0, 0)), dialog.report_box()->size());
    EXPECT_FALSE(report.intersects(window->frameGeometry()));
    // The frame's own width is known only once the window is shown: the size may differ by it.
    const QRect frame = window->frameGeometry();
    EXPECT_EQ(frame.topLeft(), QPoint(placed.left, placed.top));
    EXPECT_NEAR(frame.width(), placed.width(), 8);
    EXPECT_NEAR(frame.height(), placed.height(), 40);
    EXPECT_GE(window->width(), std::min(kMapWindowNarrowest, work.width()));
    EXPECT_EQ(dialog.size(), dialog_size);

    run(ID_KOLT_SCENARIO, dir.file("world.kos"));
    const Expected world =
        expected_map({SourceFormat::kolt, Document::scenario}, apart.file("world.kos"));
    // The city in its owner's colour; one more legend entry, the player's.
    EXPECT_EQ(world.picture.at(260, 132), (Rgb{200, 0, 0}));
    EXPECT_EQ(world.legend_size, island.legend_size + 1);
    expect_shows(*window, world, "world_YORL_SCN");

    // Closed, it comes back with the next conversion, which may be of another size.
    window->close();
    EXPECT_FALSE(window->isVisible());
    run(ID_VARN_MAP, dir.file("continent.map"));
    const Expected continent =
        expected_map({SourceFormat::varn, Document::map}, apart.file("continent.map"));
    EXPECT_NE(continent.picture.height, world.picture.height);
    expect_shows(*window, continent, "continent_YORL");

    // A conversion that fails clears the window to a line that says why; the next map that
    // converts comes back.
    run(ID_KOLT_MAP, dir.file("missing.kol"));
    ReportText failed_report;
    RecordingSink failed_sink;
    const ConversionOutcome failed = convert({SourceFormat::kolt, Document::map},
                                             apart.file("missing.kol"), failed_report, failed_sink);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "No picture");
    EXPECT_TRUE(window->image().isNull());
    EXPECT_EQ(window->legend()->count(), 0);
    EXPECT_FALSE(window->legend()->isVisible()) << "no empty legend box beside the line";
    const auto* line = window->findChild<QLabel*>();
    ASSERT_NE(line, nullptr);
    // The line the core makes of the conversion's outcome.
    EXPECT_EQ(line->text().toStdString(), no_picture_line(failed));
    EXPECT_TRUE(line->pixmap().isNull());
    run(ID_VARN_MAP, dir.file("continent.map"));
    expect_shows(*window, continent, "continent_YORL");
    EXPECT_EQ(line->text(), "");
    // One map window the whole time.
    EXPECT_EQ(dialog.findChildren<MapWindow*>().size(), 1);
}
