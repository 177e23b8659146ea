// Files and folders dropped on the Qt dialog: the drop converts them on the dialog's worker while
// the buttons are disabled, without a box for a damaged file; Escape and the close box stop the
// batch after the file in progress.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "qt/converter_dialog.h"
#include "qt/shell_text.h"
#include "stand_ins.h"
#include "support/dialog_kit.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/tally.h"

using test_support::example_bytes;
using test_support::file_exists;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

namespace {

// Drags paths onto the dialog and drops them there, as the window system delivers a drop.
// Returns whether the dialog accepted the drag.
bool drop_on(ConverterDialog& dialog, const std::vector<std::string>& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls.push_back(QUrl::fromLocalFile(decode_file_name(path)));
    data.setUrls(urls);
    const QPoint at = dialog.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &drop);
    return drop.isAccepted();
}

bool buttons_enabled(const ConverterDialog& dialog, bool enabled) {
    for (const auto& [id, widget] : dialog.controls()) {
        if (id != ID_REPORT_BOX && widget->isEnabled() != enabled)
            return false;
    }
    return true;
}

struct DropFixture {
    test_support::ScriptedChooser chooser;
    test_support::RecordingCommands commands;
    ConverterDialog dialog{chooser, commands};
    DropFixture() { dialog.show(); }
    // Waits until the batch has ended.
    bool finished() {
        return QTest::qWaitFor([this] { return !dialog.busy(); }, 30000);
    }
};

}  // namespace

TEST(batch_drop, a_drop_converts_its_files_and_folders_with_the_buttons_disabled) {
    // Two files and a folder, as the drop holds them and as the core alone converts them.
    const auto write_files = [](const TempDir& dir) {
        std::filesystem::create_directories(test_support::path_of(dir.file("maps")));
        write_file(dir.file("maps/island.kol"), example_bytes("island.kol"));
        write_file(dir.file("maps/continent.map"), example_bytes("continent.map"));
        write_file(dir.file("conquest.kos"), example_bytes("conquest.kos"));
        write_file(dir.file("notes.txt"), "x");
        return std::vector<std::string>{dir.file("conquest.kos"), dir.file("maps"),
                                        dir.file("notes.txt")};
    };
    TempDir alone;
    const test_support::CoreBatch core = test_support::core_batch(write_files(alone), false);
    TempDir dir;
    const std::vector<std::string> dropped = write_files(dir);
    DropFixture f;
    ASSERT_TRUE(drop_on(f.dialog, dropped));
    EXPECT_TRUE(f.dialog.busy());
    EXPECT_TRUE(buttons_enabled(f.dialog, false));
    // A second drag meanwhile is refused, and so is a button.
    EXPECT_FALSE(drop_on(f.dialog, {dir.file("conquest.kos")}));
    ASSERT_TRUE(f.finished());
    EXPECT_TRUE(buttons_enabled(f.dialog, true));
    EXPECT_TRUE(f.commands.calls.empty()) << "the batch runs the engine, not the buttons";
    // The caption and the lines the core made.
    EXPECT_EQ(f.dialog.windowTitle().toStdString(), core.caption);
    EXPECT_EQ(f.dialog.report_box()->toPlainText().toStdString(), core.report);
    EXPECT_EQ(test_support::lines_of(core.report).size(), 5u);
    for (const char* document : {"conquest_YORL_SCN", "maps/continent_YORL", "maps/island_YORL"})
        EXPECT_TRUE(file_exists(dir.file(document))) << document;

    // The buttons work as before.
    f.chooser.answers = {"/maps/a.kol"};
    QTest::mouseClick(f.dialog.button(ID_KOLT_MAP), Qt::LeftButton);
    ASSERT_EQ(f.commands.calls.size(), 1u);
    EXPECT_EQ(f.commands.calls[0].path, "/maps/a.kol");
}

TEST(batch_drop, a_drag_of_anything_but_local_files_is_refused) {
    DropFixture f;
    QMimeData data;
    data.setUrls({QUrl("https://example.org/a.kol")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.dialog, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QMimeData text;
    text.setText("a.kol");
    QDragEnterEvent text_enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.dialog, &text_enter);
    EXPECT_FALSE(text_enter.isAccepted());
    EXPECT_FALSE(f.dialog.busy());
}

TEST(batch_drop, damaged_files_open_no_box_and_escape_or_the_close_box_stop_the_batch) {
    // Three damaged scenarios; the core alone shows this while the first file converts and once
    // a stop then has ended the batch.
    const auto write_files = [](const TempDir& dir) {
        std::vector<std::string> dropped;
        for (const char* name : {"a.scn", "b.scn", "c.scn"}) {
            test_support::write_damaged_scenario(dir.file(name));
            dropped.push_back(dir.file(name));
        }
        return dropped;
    };
    TempDir alone;
    const test_support::CoreBatch core = test_support::core_batch(write_files(alone), true);
    TempDir dir;
    const std::vector<std::string> dropped = write_files(dir);
    const struct {
        const char* what;
        bool escape;
    } cases[] = {{"Escape", true}, {"the close box", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DropFixture f;
        int boxes = 0;
        shell_test::when_opens<QMessageBox>([&](QMessageBox& box) {
            ++boxes;
            box.close();
        });
        // The first file waits, while it converts, for the stop.
        test_support::Tally in_first_file;
        test_support::Tally released;
        f.dialog.core().batch_convert = test_support::pausing_first_file(in_first_file, released);
        ASSERT_TRUE(drop_on(f.dialog, dropped));
        ASSERT_TRUE(in_first_file.wait_for(1));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return f.dialog.report_box()->toPlainText().toStdString() ==
                   core.progress_in_first_file;
        })) << f.dialog.report_box()->toPlainText().toStdString();
        if (c.escape)
            QTest::keyClick(&f.dialog, Qt::Key_Escape);
        else
            f.dialog.close();
        released.add();
        ASSERT_TRUE(f.finished());
        EXPECT_EQ(boxes, 0);
        EXPECT_TRUE(f.dialog.isVisible()) << "a stop does not end the dialog";
        // Stopped after the first file, as the core stops, its warnings listed.
        EXPECT_EQ(f.dialog.report_box()->toPlainText().toStdString(), core.report);
        EXPECT_TRUE(file_exists(dir.file("a_YORL_SCN")));
        EXPECT_FALSE(file_exists(dir.file("b_YORL_SCN")));
        std::filesystem::remove(test_support::path_of(dir.file("a_YORL_SCN")));
        // Escape ends the dialog again once the batch is over.
        QTest::keyClick(&f.dialog, Qt::Key_Escape);
        EXPECT_FALSE(f.dialog.isVisible());
    }
}

// A batch whose worker thread cannot be started converts on the dialog's own thread, a file at a
// time, and the dialog answers throughout: the batch ends as the core alone ends it, with the
// line that says why it ran there.
TEST(batch_drop, without_a_worker_thread_the_dialog_converts_on_its_own_thread) {
    TempDir dir;
    write_file(dir.file("island.kol"), example_bytes("island.kol"));
    write_file(dir.file("conquest.kos"), example_bytes("conquest.kos"));
    DropFixture f;
    f.dialog.core().start_thread = [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    ASSERT_TRUE(drop_on(f.dialog, {dir.file("island.kol"), dir.file("conquest.kos")}));
    ASSERT_TRUE(f.finished());
    const std::vector<std::string> lines =
        test_support::lines_of(f.dialog.report_box()->toPlainText().toStdString());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "island.kol: converted");
    EXPECT_EQ(lines[1], "conquest.kos: converted");
    EXPECT_TRUE(lines[3].starts_with("Converted on the dialog's own thread")) << lines[3];
    EXPECT_EQ(f.dialog.windowTitle(), "2 files");
    EXPECT_TRUE(buttons_enabled(f.dialog, true));
    EXPECT_TRUE(file_exists(dir.file("island_YORL")));
    EXPECT_TRUE(file_exists(dir.file("conquest_YORL_SCN")));
}
