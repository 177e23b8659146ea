// The VARN reader's messages shown as modal boxes: each box holds the message and the sink
// returns once the user has dismissed it; Ignore All ends the warning boxes of one conversion.
#include "qt/message_box_sink.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "qt/message_boxes.h"
#include "stand_ins.h"

// Each case registers its callback before it sends the message, because the send returns only once
// the box is dismissed, and the callback is what clicks OK. The checks on an open box therefore
// have to sit inside the callback.
TEST(message_box_sink, shows_each_message_until_it_is_dismissed) {
    QWidget owner;
    QWidget work;
    work.setGeometry(150, 100, 600, 500);
    work.show();
    const struct {
        const char* what;
        std::function<void(MessageSink&)> send;
        QString caption;
        QString text;
        // The expected parent differs by kind: a warning box has none, a load error box has the
        // owner given to the sink.
        QWidget* parent;
    } cases[] = {
        {"warning",
         [](MessageSink& sink) { sink.warning("city_count <= 255", "VARNMapStuff", 310); }, "",
         "Assertion Failed:\ncity_count <= 255\nFile VARNMapStuff, line 310", nullptr},
        {"load error",
         [](MessageSink& sink) {
             sink.load_error("File Error!",
                             "Error loading Scn file\n/maps/w.scn\nUnable to find file.");
         },
         "File Error!", "Error loading Scn file\n/maps/w.scn\nUnable to find file.", &owner},
        {"load error with a path of this system",
         [](MessageSink& sink) {
             // The path holds non-ASCII letters as UTF-8 bytes, so the expected text is built with
             // fromUtf8 and the two match only if the sink reads the message as UTF-8.
             sink.load_error("File Error!",
                             "Error loading Scn file\n/maps/\xc3\xa9t\xc3\xa9.scn\nFile data "
                             "is bad.");
         },
         "File Error!",
         QString::fromUtf8(
             "Error loading Scn file\n/maps/\xc3\xa9t\xc3\xa9.scn\nFile data is bad."),
         &owner},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The window the user works in, active again after the box before.
        work.activateWindow();
        // The first sink check on position depends on this wait: no show_over is called here, so
        // the box has to find the window to cover by itself, and that window must be active before
        // the message is sent.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&work));
        MessageBoxSink boxes(&owner);
        ConversionMessages sink(boxes);
        bool shown = false;
        shell_test::when_opens<QMessageBox>([&](QMessageBox& box) {
            shown = true;
            EXPECT_EQ(QApplication::activeModalWidget(), &box);
            EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(box.icon(), QMessageBox::Critical);
            EXPECT_EQ(box.windowTitle(), c.caption);
            EXPECT_EQ(box.text(), c.text);
            EXPECT_EQ(box.parentWidget(), c.parent);
            // Owned by the hidden owner or by none, yet shown over the window the user works in.
            const QPoint offset = box.frameGeometry().center() - work.frameGeometry().center();
            // The two pixels allow for rounding when the centres are halved: an offset of (1, -1)
            // has length 2 and passes, (2, 1) has length 3 and fails.
            EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
            box.button(QMessageBox::Ok)->click();
        });
        c.send(sink);
        // Without this check a sink that opened no box would pass, since none of the expectations
        // in the callback would have run.
        EXPECT_TRUE(shown);
        EXPECT_TRUE(shell_test::open_dialogs<QMessageBox>().empty());
    }
}

// Shown over the dialog, every box of a conversion is centred on it, also once the box before
// has closed and no window is active.
TEST(message_box_sink, every_box_of_a_conversion_is_centred_on_the_dialog) {
    QWidget owner;
    QWidget dialog;
    dialog.setGeometry(300, 200, 600, 500);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    MessageBoxSink boxes(&owner);
    // The target is named here, so the test waits only for the dialog to be exposed and does not
    // need it to be active.
    boxes.show_over(&dialog);
    ConversionMessages sink(boxes);
    int shown = 0;
    const auto centred_then_ok = [&](QMessageBox& box) {
        ++shown;
        const QPoint offset = box.frameGeometry().center() - dialog.frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 2) << shown << ": " << offset.x() << "," << offset.y();
        box.button(QMessageBox::Ok)->click();
    };
    for (int i = 0; i < 3; ++i) {
        shell_test::when_opens<QMessageBox>(centred_then_ok);
        sink.warning("city_count <= 255", "VARNMapStuff", 310 + i);
    }
    shell_test::when_opens<QMessageBox>(centred_then_ok);
    sink.load_error("File Error!", "Error loading Scn file\n/maps/w.scn\nFile data is bad.");
    EXPECT_EQ(shown, 4);
}

TEST(message_box_sink, ignore_all_ends_the_warning_boxes_of_one_conversion) {
    QWidget owner;
    MessageBoxSink boxes(&owner);
    const struct {
        const char* what;
        bool press_ignore_all;
        WarningAnswer answer;
    } cases[] = {
        {"OK", false, WarningAnswer::ok},
        {"Ignore All", true, WarningAnswer::ignore_all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int shown = 0;
        shell_test::when_opens<QMessageBox>([&](QMessageBox& box) {
            ++shown;
            QAbstractButton* ignore_all = ignore_all_button(box);
            ASSERT_NE(ignore_all, nullptr);
            EXPECT_EQ(ignore_all->text(), "Ignore All");
            EXPECT_EQ(box.buttons().size(), 2);
            QAbstractButton* ok = box.button(QMessageBox::Ok);
            // OK is both the default and the escape button, so neither Enter nor Escape can
            // silence later warnings by accident.
            EXPECT_EQ(box.defaultButton(), ok);
            EXPECT_EQ(box.escapeButton(), ok);
            (c.press_ignore_all ? ignore_all : box.button(QMessageBox::Ok))->click();
        });
        // Called on the sink directly, so the answer itself can be compared; ConversionMessages is
        // what acts on it further down.
        EXPECT_EQ(boxes.warning_box("Assertion Failed:\ncity_d\nFile VARNMapStuff, line 1595"),
                  c.answer);
        EXPECT_EQ(shown, 1);
    }

    // The Escape key answers OK.
    shell_test::when_opens<QMessageBox>(
        [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    // The same sink was answered with Ignore All just before, yet this answer is OK: the choice is
    // not kept in MessageBoxSink.
    EXPECT_EQ(boxes.warning_box("Assertion Failed:\ncity_d\nFile VARNMapStuff, line 1595"),
              WarningAnswer::ok);

    // Through a conversion's messages: after Ignore All no box opens, yet a load error still does.
    ConversionMessages messages(boxes);
    shell_test::when_opens<QMessageBox>([](QMessageBox& box) { ignore_all_button(box)->click(); });
    messages.warning("city_d", "VARNMapStuff", 1595);
    // This timer is a guard. If the next warning wrongly opens a box, the box's own event loop
    // fires the timer, which records the failure and rejects the box so that the test does not
    // hang.
    QTimer::singleShot(0, [] {
        for (QMessageBox* box : shell_test::open_dialogs<QMessageBox>()) {
            ADD_FAILURE() << "a warning box after Ignore All";
            box->reject();
        }
    });
    messages.warning("city_d", "VARNMapStuff", 1595);
    // Runs the guard timer now, while no box should be open. Left pending, it would fire inside
    // the load error box below, report that as a stray warning and reject it.
    QApplication::processEvents();
    bool load_error_shown = false;
    shell_test::when_opens<QMessageBox>([&](QMessageBox& box) {
        // The caption tells a load error from a warning, whose caption is empty, so a late warning
        // box would not count.
        load_error_shown = box.windowTitle() == "File Error!";
        box.button(QMessageBox::Ok)->click();
    });
    messages.load_error("File Error!", "Error loading Scn file\n/maps/w.scn\nFile data is bad.");
    EXPECT_TRUE(load_error_shown);
    EXPECT_TRUE(shell_test::open_dialogs<QMessageBox>().empty());
}
