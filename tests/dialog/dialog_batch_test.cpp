// A batch of dropped files and folders as the dialog core converts it, without any window: the
// lines and the summary of dropped lists, the warnings grouped below their file's line without a
// box, stopping in the middle, the one count of files, and the core's flow from a drop to the
// report, also when no worker thread can be started.
#include "dialog/dialog_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "commands/convert.h"
#include "dialog/dialog_core.h"
#include "support/dialog_kit.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/tally.h"

using test_support::core_batch;
using test_support::damaged_scenario_warnings;
using test_support::example_bytes;
using test_support::file_exists;
using test_support::joined;
using test_support::lines_of;
using test_support::read_file;
using test_support::RecordingView;
using test_support::ScriptedBoxes;
using test_support::ScriptedChooser;
using test_support::Tally;
using test_support::TempDir;
using test_support::write_damaged_scenario;
using test_support::write_file;

namespace {

void make_folder(const std::string& path) {
    std::filesystem::create_directories(test_support::path_of(path));
}

// The check the damaged scenario fails, once for each unit count that disagrees.
const std::string kDamagedCheck = "unit_cnt[p][t] == tunit_cnt[p][t]";
constexpr int kDamagedLine = 1698;

// A collection of maps and scenarios as a map maker keeps them, with a few that cannot convert.
struct Collection {
    TempDir dir;
    std::size_t damaged_warnings = 0;
    Collection() {
        make_folder(dir.file("maps/sub"));
        make_folder(dir.file("empty"));
        write_file(dir.file("maps/island.kol"), example_bytes("island.kol"));
        write_file(dir.file("maps/notes.txt"), "not listed: a folder gives only its maps");
        write_file(dir.file("maps/sub/continent.MAP"), example_bytes("continent.map"));
        write_file(dir.file("conquest.kos"), example_bytes("conquest.kos"));
        write_file(dir.file("broken.kol"), "not a map");
        write_file(dir.file("readme.txt"), "x");
        write_damaged_scenario(dir.file("damaged.scn"));
    }
};

}  // namespace

TEST(dialog_batch, each_dropped_list_gives_a_line_per_file_a_summary_and_a_caption) {
    Collection c;
    const std::size_t warnings = damaged_scenario_warnings();
    ASSERT_GE(warnings, 10u);
    // The damaged scenario's warnings are all one check's, listed once below its line.
    const std::string damaged_scenario_grouped =
        "    Assertion Failed: " + kDamagedCheck + " / File VARNMapStuff, line " +
        std::to_string(kDamagedLine) + " (" + std::to_string(warnings) + " times)";
    const std::string maps = c.dir.file("maps");
    const std::string sub = joined(maps, "sub");
    const std::string s(1, static_cast<char>(std::filesystem::path::preferred_separator));
    const struct {
        const char* name;
        std::vector<std::string> dropped;
        std::string caption;
        std::vector<std::string> lines;
        BatchCounts counts;
        std::vector<std::string> documents;
    } cases[] = {
        {"a folder, with its subfolders",
         {maps},
         "maps",
         {"maps" + s + "island.kol: converted",
          "maps" + s + "sub" + s + "continent.MAP: converted"},
         {2, 0, 0, 0, 0},
         {joined(maps, "island_YORL"), joined(sub, "continent_YORL")}},
        {"files that convert, fail and are skipped",
         {c.dir.file("conquest.kos"), c.dir.file("broken.kol"), c.dir.file("readme.txt"),
          c.dir.file("missing.kol"), c.dir.file("gone.txt")},
         "5 files",
         {"conquest.kos: converted",
          "broken.kol: not a KOLT file: the length of the terrain database name at byte 0 is "
          "1852797984, more than the 5 bytes left",
          "readme.txt: skipped, not a kol, kos, map or scn file", "missing.kol: no such file",
          "gone.txt: no such file"},
         {1, 0, 3, 1, 0},
         {c.dir.file("conquest_YORL_SCN")}},
        {"a damaged scenario and an empty folder",
         {c.dir.file("damaged.scn"), c.dir.file("empty")},
         "1 file",
         {"damaged.scn: converted, " + std::to_string(warnings) + " warnings repaired",
          damaged_scenario_grouped, "empty: no files to convert"},
         {0, 1, 0, 1, 0},
         {c.dir.file("damaged_YORL_SCN")}},
        {"one file",
         {c.dir.file("broken.kol")},
         "broken.kol",
         {"broken.kol: not a KOLT file: the length of the terrain database name at byte 0 is "
          "1852797984, more than the 5 bytes left"},
         {0, 0, 1, 0, 0},
         {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        for (const std::string& document : row.documents)
            std::filesystem::remove(test_support::path_of(document));
        DialogBatch batch(row.dropped);
        EXPECT_FALSE(batch.finished());
        batch.run();
        EXPECT_TRUE(batch.finished());
        EXPECT_EQ(batch.caption(), row.caption);
        EXPECT_EQ(batch.counts(), row.counts);
        std::vector<std::string> expected = row.lines;
        expected.push_back(batch_summary(row.counts));
        EXPECT_EQ(lines_of(batch.report()), expected);
        for (const std::string& document : row.documents)
            EXPECT_TRUE(file_exists(document)) << document;
    }
}

TEST(dialog_batch, a_buttons_conversion_shows_its_warnings_in_boxes_until_ignore_all) {
    ScriptedBoxes boxes;
    boxes.answers = {WarningAnswer::ok, WarningAnswer::ignore_all};
    ConversionMessages messages(boxes);
    for (int line = 1; line <= 3; ++line)
        messages.warning("city_d", "VARNMapStuff", line);
    messages.load_error("File Error!", "File data is bad.");
    // Two boxes: the second was answered Ignore All.
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[1], assertion_text("city_d", "VARNMapStuff", 2));
    EXPECT_EQ(boxes.load_errors, std::vector<std::string>{"File data is bad."});
}

// A file's warnings never open a box in a batch: its line counts them and the lines below it
// list each distinct one once, in the order first raised, with how often; the next file starts
// afresh.
TEST(dialog_batch, a_files_warnings_are_counted_on_its_line_and_listed_grouped_below_it) {
    TempDir dir;
    for (const char* name : {"a.scn", "b.scn", "c.scn"})
        write_file(dir.file(name), "x");
    DialogBatch batch({dir.file("a.scn"), dir.file("b.scn"), dir.file("c.scn")});
    const struct {
        std::vector<std::pair<const char*, int>> warnings;
        ConversionStatus status;
    } files[] = {
        {{{"city_d[i].owner < 8", 10},
          {"map_i.width > 0", 20},
          {"city_d[i].owner < 8", 10},
          {"city_d[i].owner < 8", 11},
          {"city_d[i].owner < 8", 10}},
         ConversionStatus::converted},
        {{{"map_i.width > 0", 20}}, ConversionStatus::output_failed},
        {{}, ConversionStatus::converted},
    };
    std::size_t file = 0;
    batch.convert = [&](Conversion, const std::string&, MessageSink& sink) {
        const auto& row = files[file++];
        for (const auto& [check, line] : row.warnings)
            sink.warning(check, "VARNMapStuff", line);
        sink.load_error("File Error!", "not shown");
        ConversionOutcome outcome;
        outcome.status = row.status;
        outcome.warnings = row.warnings.size();
        return outcome;
    };
    batch.run();
    const std::vector<std::string> lines = lines_of(batch.report());
    ASSERT_EQ(lines.size(), 8u) << batch.report();
    EXPECT_EQ(lines[0], "a.scn: converted, 5 warnings repaired");
    EXPECT_EQ(lines[1],
              "    Assertion Failed: city_d[i].owner < 8 / File VARNMapStuff, line 10 (3 times)");
    EXPECT_EQ(lines[2],
              "    Assertion Failed: map_i.width > 0 / File VARNMapStuff, line 20 (once)");
    EXPECT_EQ(lines[3],
              "    Assertion Failed: city_d[i].owner < 8 / File VARNMapStuff, line 11 (once)");
    EXPECT_EQ(lines[5],
              "    Assertion Failed: map_i.width > 0 / File VARNMapStuff, line 20 (once)");
    EXPECT_EQ(lines[6], "c.scn: converted");
    EXPECT_EQ(batch.counts(), (BatchCounts{1, 1, 1, 0, 0}));
}

TEST(dialog_batch, the_summary_counts_each_kind_of_ending) {
    const struct {
        BatchCounts counts;
        const char* line;
    } cases[] = {
        {{3, 1, 1, 2, 0}, "3 converted, 1 converted with warnings repaired, 1 failed, 2 skipped"},
        {{0, 0, 0, 0, 0}, "0 converted, 0 converted with warnings repaired, 0 failed, 0 skipped"},
        {{1, 0, 0, 0, 5},
         "1 converted, 0 converted with warnings repaired, 0 failed, 0 skipped, 5 not converted "
         "(stopped)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(batch_summary(c.counts), c.line);
}

TEST(dialog_batch, the_lines_name_files_below_the_folder_every_dropped_path_shares) {
    const std::string s(1, static_cast<char>(std::filesystem::path::preferred_separator));
    const struct {
        std::vector<std::string> dropped;
        std::string folder;
        std::string caption;
    } cases[] = {
        {{s + "home" + s + "maps" + s + "a.kol", s + "home" + s + "maps" + s + "old" + s},
         s + "home" + s + "maps" + s,
         "2 files"},
        {{s + "home" + s + "maps" + s}, s + "home" + s, "maps"},
        {{s + "home" + s + "mapsA" + s + "a.kol", s + "home" + s + "mapsB" + s + "b.kol"},
         s + "home" + s,
         "2 files"},
        {{"a.kol", "maps"}, "", "2 files"},
        {{"a.kol"}, "", "a.kol"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(common_folder(c.dropped), c.folder) << c.dropped.front();
        EXPECT_EQ(batch_caption(c.dropped, 2), c.caption) << c.dropped.front();
    }
}

TEST(dialog_batch, a_stopped_batch_ends_after_the_file_in_progress) {
    TempDir dir;
    const char* names[] = {"a.kol", "b.kol", "c.kol", "d.kol", "e.kol"};
    for (const char* name : names)
        write_file(dir.file(name), example_bytes("island.kol"));
    DialogBatch batch({dir.path()});
    EXPECT_EQ(batch.progress_text(), "Looking for files to convert...");
    int started = 0;
    std::vector<std::string> progress;
    batch.convert = [&](Conversion conversion, const std::string& path, MessageSink& sink) {
        progress.push_back(batch.progress_text());
        // Stopped while the second file converts: it still ends, and none after it starts.
        if (++started == 2) {
            batch.stop();
            progress.push_back(batch.progress_text());
        }
        ReportText report;
        return convert(conversion, path, report, sink);
    };
    std::vector<std::string> reported;
    batch.converted = [&](Conversion, const std::string& path) { reported.push_back(path); };
    batch.run();
    EXPECT_EQ(started, 2);
    // While a file converts the report box names it, below the dropped folder's parent (the
    // folder's name and the separator it was dropped with), and says how to stop.
    const std::string folder =
        test_support::utf8_of(test_support::path_of(dir.path()).parent_path().filename()) +
        dir.path().back();
    EXPECT_EQ(
        progress,
        (std::vector<std::string>{
            "Converting file 1 of 5: " + folder + "a.kol\n\nPress Escape to stop after this file.",
            "Converting file 2 of 5: " + folder + "b.kol\n\nPress Escape to stop after this file.",
            "Stopping after file 2 of 5: " + folder + "b.kol"}));
    EXPECT_EQ(batch.counts(), (BatchCounts{2, 0, 0, 0, 3}));
    EXPECT_EQ(reported, (std::vector<std::string>{dir.file("a.kol"), dir.file("b.kol")}));
    const std::vector<std::string> lines = lines_of(batch.report());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "Stopped after file 2 of 5.");
    EXPECT_EQ(lines[3], batch_summary({2, 0, 0, 0, 3}));
    // The documents of the files converted are whole; no other was started.
    EXPECT_EQ(read_file(dir.file("b_YORL")), read_file(dir.file("a_YORL")));
    EXPECT_FALSE(file_exists(dir.file("c_YORL")));
    EXPECT_FALSE(file_exists(dir.file("e_YORL")));
}

TEST(dialog_batch, damaged_scenarios_convert_one_after_another_each_with_its_warnings) {
    TempDir dir;
    for (const char* name : {"first.scn", "second.scn", "third.scn"})
        write_damaged_scenario(dir.file(name));
    const std::string warnings = std::to_string(damaged_scenario_warnings());
    DialogBatch batch({dir.file("first.scn"), dir.file("second.scn"), dir.file("third.scn")});
    batch.run();
    EXPECT_EQ(batch.counts(), (BatchCounts{0, 3, 0, 0, 0}));
    const std::vector<std::string> lines = lines_of(batch.report());
    ASSERT_EQ(lines.size(), 7u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[2 * i + 1], "    Assertion Failed: " + kDamagedCheck +
                                        " / File VARNMapStuff, line " +
                                        std::to_string(kDamagedLine) + " (" + warnings + " times)");
    }
    EXPECT_EQ(lines[4], "third.scn: converted, " + warnings + " warnings repaired");
}

// A scenario that cannot load opens no box in a batch: its line says why and the batch goes on
// (a single conversion keeps its box).
TEST(dialog_batch, a_scenario_that_cannot_load_opens_no_box_and_its_line_says_why) {
    TempDir dir;
    write_file(dir.file("bad.scn"), "TSCN not really");
    write_file(dir.file("invasion.map"), example_bytes("invasion.scn"));
    write_file(dir.file("island.kol"), example_bytes("island.kol"));
    DialogBatch batch({dir.file("bad.scn"), dir.file("invasion.map"), dir.file("island.kol")});
    batch.run();
    const std::vector<std::string> lines = lines_of(batch.report());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "bad.scn: the header or the chunk table cannot be read");
    EXPECT_EQ(lines[1], "invasion.map: a VARN scenario file: use Convert VARN Scenario");
    EXPECT_EQ(lines[2], "island.kol: converted");
    EXPECT_EQ(batch.counts(), (BatchCounts{1, 0, 2, 0, 0}));
}

namespace {

// The core and its view as a dialog holds them.
struct CoreDialog {
    ScriptedChooser chooser;
    test_support::NoCommands commands;
    RecordingView view;
    DialogCore core{chooser, commands, view};
    // The first file of a batch waits, while it converts, until released.
    Tally in_first_file;
    Tally released;
    CoreDialog() { core.batch_convert = test_support::pausing_first_file(in_first_file, released); }
};

}  // namespace

TEST(dialog_batch, the_core_disables_the_buttons_shows_progress_then_the_lines_and_the_caption) {
    TempDir dir;
    write_file(dir.file("island.kol"), example_bytes("island.kol"));
    write_file(dir.file("broken.kol"), "x");
    CoreDialog d;
    d.released.add();
    d.core.start();
    ASSERT_TRUE(d.core.start_batch({dir.file("island.kol"), dir.file("broken.kol")}));
    EXPECT_TRUE(d.core.busy());
    EXPECT_EQ(d.view.enabled, std::vector<bool>{false});
    EXPECT_EQ(d.view.timer, std::vector<bool>{true});
    EXPECT_EQ(d.view.reports.back(), "Looking for files to convert...");
    // While it runs, a second drop and every button are refused.
    EXPECT_FALSE(d.core.start_batch({dir.file("island.kol")}));
    d.core.command(ID_KOLT_MAP);
    EXPECT_TRUE(d.chooser.calls.empty());

    // The worker wakes the window once the batch has ended; the tick then ends it.
    ASSERT_TRUE(d.view.wait_for_wakes(1));
    EXPECT_TRUE(d.core.busy());
    EXPECT_TRUE(d.core.batch_tick());
    EXPECT_FALSE(d.core.busy());
    EXPECT_FALSE(d.core.batch_tick());
    EXPECT_EQ(d.view.enabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(d.view.timer, (std::vector<bool>{true, false}));
    EXPECT_EQ(d.view.captions, std::vector<std::string>{"2 files"});
    EXPECT_EQ(
        d.view.reports.back(),
        "island.kol: converted\nbroken.kol: not a KOLT file: the stream ends inside the header at "
        "byte 0\n" +
            batch_summary({1, 0, 1, 0, 0}));
    EXPECT_TRUE(file_exists(dir.file("island_YORL")));
    // The buttons work again.
    d.core.command(ID_KOLT_MAP);
    EXPECT_EQ(d.chooser.calls.size(), 1u);
}

TEST(dialog_batch, escape_stops_the_batch_and_leaves_the_dialog_open) {
    TempDir dir;
    write_damaged_scenario(dir.file("damaged.scn"));
    write_file(dir.file("island.kol"), example_bytes("island.kol"));
    CoreDialog d;
    d.core.start();
    ASSERT_TRUE(d.core.start_batch({dir.file("damaged.scn"), dir.file("island.kol")}));
    // Escape while the first file converts stops the batch after it.
    ASSERT_TRUE(d.in_first_file.wait_for(1));
    d.core.command(ID_CANCEL);
    d.released.add();
    EXPECT_EQ(d.view.ended, -1);
    test_support::tick_to_the_end(d.core, d.view);
    EXPECT_EQ(d.view.ended, -1);
    EXPECT_TRUE(file_exists(dir.file("damaged_YORL_SCN")));
    EXPECT_FALSE(file_exists(dir.file("island_YORL")));
    const std::vector<std::string> lines = lines_of(d.view.reports.back());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "Stopped after file 1 of 2.");
    EXPECT_EQ(lines[3], batch_summary({0, 1, 0, 0, 1}));
    // Without a batch Escape ends the dialog as before.
    d.core.command(ID_CANCEL);
    EXPECT_EQ(d.view.ended, 0);
}

// What the dialogs' own tests compare their windows with: the progress while the first file
// converts, and the lines once the batch has ended, also when Escape was pressed meanwhile.
TEST(dialog_batch, the_report_box_shows_the_progress_while_a_file_converts_then_the_lines) {
    TempDir dir;
    for (const char* name : {"a.scn", "b.scn", "c.scn"})
        write_damaged_scenario(dir.file(name));
    const std::string converted =
        "a.scn: converted, " + std::to_string(damaged_scenario_warnings()) + " warnings repaired";
    const std::vector<std::string> dropped = {dir.file("a.scn"), dir.file("b.scn"),
                                              dir.file("c.scn")};
    const test_support::CoreBatch stopped = core_batch(dropped, true);
    EXPECT_EQ(stopped.progress_in_first_file,
              "Converting file 1 of 3: a.scn\n\nPress Escape to stop after this file.");
    const std::vector<std::string> lines = lines_of(stopped.report);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], converted);
    EXPECT_EQ(lines[2], "Stopped after file 1 of 3.");
    EXPECT_EQ(lines[3], batch_summary({0, 1, 0, 0, 2}));
    EXPECT_EQ(stopped.caption, "3 files");
    EXPECT_FALSE(file_exists(dir.file("b_YORL_SCN")));
    const test_support::CoreBatch whole = core_batch(dropped, false);
    EXPECT_EQ(whole.progress_in_first_file, stopped.progress_in_first_file);
    EXPECT_EQ(lines_of(whole.report).back(), batch_summary({0, 3, 0, 0, 0}));
    EXPECT_TRUE(file_exists(dir.file("c_YORL_SCN")));
}

TEST(dialog_batch, a_dialog_that_goes_away_stops_its_batch_and_joins_its_worker) {
    TempDir dir;
    write_damaged_scenario(dir.file("damaged.scn"));
    write_file(dir.file("island.kol"), example_bytes("island.kol"));
    {
        CoreDialog d;
        ASSERT_TRUE(d.core.start_batch({dir.file("damaged.scn"), dir.file("island.kol")}));
        // The first file goes on once the dialog, going away, has stopped the batch.
        ASSERT_TRUE(d.in_first_file.wait_for(1));
        std::thread going_away([&] { d.core.abandon_batch(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!d.core.batch()->progress_text().starts_with("Stopping") &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        d.released.add();
        going_away.join();
    }
    EXPECT_TRUE(file_exists(dir.file("damaged_YORL_SCN")));
    EXPECT_FALSE(file_exists(dir.file("island_YORL")));
}

TEST(dialog_batch, a_file_that_runs_out_of_memory_is_its_lines_failure_and_the_batch_goes_on) {
    TempDir dir;
    write_file(dir.file("island.kol"), example_bytes("island.kol"));
    write_file(dir.file("invasion.scn"), example_bytes("invasion.scn"));
    write_file(dir.file("conquest.kos"), example_bytes("conquest.kos"));
    DialogBatch batch({dir.file("island.kol"), dir.file("invasion.scn"), dir.file("conquest.kos")});
    // The scenario runs out of memory; the files around it convert as they do.
    batch.convert = [&dir](Conversion conversion, const std::string& path, MessageSink& sink) {
        ReportText report;
        if (path == dir.file("invasion.scn"))
            return test_support::convert_running_out(conversion, path, report, sink);
        return convert(conversion, path, report, sink);
    };
    batch.run();
    EXPECT_TRUE(batch.finished());
    EXPECT_EQ(lines_of(batch.report()),
              (std::vector<std::string>{
                  "island.kol: converted", "invasion.scn: invasion_YORL_SCN: out of memory",
                  "conquest.kos: converted", batch_summary({2, 0, 1, 0, 0})}));
    EXPECT_TRUE(file_exists(dir.file("island_YORL")));
    EXPECT_TRUE(file_exists(dir.file("conquest_YORL_SCN")));
}

TEST(dialog_batch, a_buttons_conversion_that_runs_out_of_memory_says_so_and_the_dialog_stays) {
    TempDir dir;
    write_file(dir.file("island.kol"), example_bytes("island.kol"));
    ScriptedChooser chooser;
    chooser.answers = {dir.file("island.kol"), dir.file("island.kol")};
    test_support::RunningOutCommands commands;
    RecordingView view;
    DialogCore core{chooser, commands, view};
    core.start();
    core.command(ID_KOLT_MAP);
    EXPECT_EQ(view.ended, -1);
    EXPECT_FALSE(core.busy());
    ASSERT_FALSE(view.reports.empty());
    // The KOLT conversions' failure text, and the line that says why.
    EXPECT_EQ(view.reports.back(), "File Error\nout of memory");
    // A later conversion runs as ever.
    core.command(ID_KOLT_MAP);
    EXPECT_EQ(view.reports.back(), "File Error\nout of memory");
    EXPECT_EQ(view.ended, -1);
}

// A batch whose worker thread cannot be started (the system has none left to give) converts on
// the window's thread, a file for each tick, so that the window answers between its files; the
// progress and the caption count the files alone, not the folder that gives none.
TEST(dialog_batch, without_a_worker_the_batch_converts_on_the_windows_thread_file_by_file) {
    TempDir dir;
    make_folder(dir.file("empty"));
    write_file(dir.file("a.kol"), example_bytes("island.kol"));
    write_file(dir.file("b.kol"), example_bytes("island.kol"));
    ScriptedChooser chooser;
    test_support::NoCommands commands;
    RecordingView view;
    DialogCore core{chooser, commands, view};
    int starts = 0;
    core.start_thread = [&](std::function<void()>) -> std::thread {
        ++starts;
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    const std::thread::id window_thread = std::this_thread::get_id();
    std::vector<std::thread::id> converted_on;
    core.batch_convert = [&](Conversion conversion, const std::string& path, MessageSink& sink) {
        converted_on.push_back(std::this_thread::get_id());
        ReportText report;
        return convert(conversion, path, report, sink);
    };
    core.start();
    ASSERT_TRUE(core.start_batch({dir.file("empty"), dir.file("a.kol"), dir.file("b.kol")}));
    EXPECT_EQ(starts, 1);
    test_support::tick_to_the_end(core, view);
    EXPECT_FALSE(core.busy());
    EXPECT_EQ(converted_on, std::vector<std::thread::id>(2, window_thread));
    EXPECT_TRUE(file_exists(dir.file("a_YORL")));
    EXPECT_TRUE(file_exists(dir.file("b_YORL")));
    // Each file's progress was shown before the next converted.
    EXPECT_NE(std::find(view.reports.begin(), view.reports.end(),
                        "Converting file 2 of 2: b.kol\n\nPress Escape to stop after this file."),
              view.reports.end());
    EXPECT_EQ(view.captions, std::vector<std::string>{"2 files"});
    const std::vector<std::string> lines = lines_of(view.reports.back());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "empty: no files to convert");
    EXPECT_EQ(lines[3], batch_summary({2, 0, 0, 1, 0}));
    EXPECT_TRUE(
        lines[4].starts_with("Converted on the dialog's own thread: no thread could be started ("))
        << lines[4];
    EXPECT_EQ(view.enabled, (std::vector<bool>{false, true}));
}

// Files handed over one by one (by Explorer) convert in the order their folder lists them: by
// folder, then by name, byte for byte.
TEST(dialog_batch, handed_over_files_are_ordered_as_their_folder_lists_them) {
    const std::string s(1, static_cast<char>(std::filesystem::path::preferred_separator));
    std::vector<std::string> paths = {s + "maps" + s + "island.kol", s + "maps" + s + "b" + s,
                                      s + "maps" + s + "Zeta.map", s + "a" + s + "z.kol",
                                      s + "maps" + s + "conquest.kos"};
    order_as_a_folder_lists(paths);
    EXPECT_EQ(paths,
              (std::vector<std::string>{s + "a" + s + "z.kol", s + "maps" + s + "Zeta.map",
                                        s + "maps" + s + "b" + s, s + "maps" + s + "conquest.kos",
                                        s + "maps" + s + "island.kol"}));
}

namespace {

// A chooser that, while it is open, is handed a batch (as files from Explorer come while the
// user picks a file), and then cancels.
class ChooserHandedABatch : public FileChooser {
  public:
    DialogCore* core = nullptr;
    bool batch_started = true;
    int choose_source_file(std::string&, std::string&, const FileFilter&, std::string_view,
                           std::string_view) override {
        EXPECT_TRUE(core->busy());
        batch_started = core->start_batch({"a.kol"});
        return 0;
    }
};

}  // namespace

TEST(dialog_batch, no_batch_starts_while_a_buttons_chooser_is_open) {
    ChooserHandedABatch chooser;
    test_support::NoCommands commands;
    RecordingView view;
    DialogCore core{chooser, commands, view};
    chooser.core = &core;
    core.start();
    core.command(ID_KOLT_MAP);
    EXPECT_FALSE(chooser.batch_started);
    EXPECT_FALSE(core.busy());
    EXPECT_TRUE(view.enabled.empty());
}
