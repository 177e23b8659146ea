// The VARN reader's messages shown as modal boxes: each box holds the message and the sink
// returns once the user has dismissed it.
#include "shell/message_box_sink.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWidget>
#include <functional>

#include "stand_ins.h"

// Each case sends one message through a sink built on the same owner, and the checks run inside
// the box while the send is still waiting for it to be dismissed.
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
        // The warning expects no parent although the sink is given an owner; a null here also
        // skips the position check.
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
             // The escapes are the two UTF-8 bytes of é, so the text matches only if the sink
             // decodes the path as UTF-8.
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
        ASSERT_TRUE(QTest::qWaitForWindowActive(&work));
        MessageBoxSink sink(&owner);
        // The checks in the callback run only if a box opens; this flag makes a send that shows
        // none fail.
        bool shown = false;
        // Set up before the send, which does not return while the box is open.
        shell_test::when_opens<QMessageBox>([&](QMessageBox& box) {
            shown = true;
            EXPECT_EQ(QApplication::activeModalWidget(), &box);
            EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(box.icon(), QMessageBox::Critical);
            EXPECT_EQ(box.windowTitle(), c.caption);
            EXPECT_EQ(box.text(), c.text);
            EXPECT_EQ(box.parentWidget(), c.parent);
            if (c.parent != nullptr) {
                // Owned by the hidden owner, yet shown over the window the user works in.
                const QPoint offset = box.frameGeometry().center() - work.frameGeometry().center();
                // Allows for rounding of the centres to whole pixels: an offset of 1,1 has length
                // 2 and passes, 2,1 has length 3 and fails.
                EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
            }
            // Dismisses the box as the user would, which lets the send below return.
            box.button(QMessageBox::Ok)->click();
        });
        c.send(sink);
        EXPECT_TRUE(shown);
        // A box left open here could be taken for the next case's.
        EXPECT_TRUE(shell_test::open_dialogs<QMessageBox>().empty());
    }
}
