// The converter dialog with a stand-in chooser and stand-in conversions: start, layout, the six
// commands, cancelled choices, the caption rule and the keys.
#include "qt/converter_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <set>
#include <string>

#include "qt/dialog_units.h"
#include "support/conversions.h"
#include "support/dialog_kit.h"

using test_support::CommandCall;
using test_support::RecordingCommands;
using test_support::ScriptedChooser;

namespace {

// The text as the box gives it back, with plain line feeds. The two literals join, so the break
// falls after "directory": three line feeds in all, which make four blocks with the empty one.
const QString kGreetingShown =
    "Map/Scn Converter Nov 14 2017\n\nDestination File will be placed in the same "
    "directory\nas the source.";

struct DialogFixture {
    ScriptedChooser chooser;
    RecordingCommands commands;
    ConverterDialog dialog{chooser, commands};

    // Shows the dialog and waits until it takes keyboard input.
    void show_active() {
        dialog.show();
        dialog.activateWindow();
        // A fatal failure here leaves only this helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    // Clicks the button with this id. The choice and the conversion have run when this returns, so
    // a test queues its answer before the click and checks the results straight after it. The
    // dialog need not be shown for that.
    void click(int id) {
        QPushButton* push = dialog.button(id);
        ASSERT_NE(push, nullptr) << id;
        QTest::mouseClick(push, Qt::LeftButton);
    }
};

}  // namespace

TEST(converter_dialog, starts_with_the_caption_and_the_greeting) {
    DialogFixture f;
    EXPECT_EQ(f.dialog.windowTitle(), "YORL Map/Scenario Converter");
    EXPECT_EQ(f.dialog.report_box()->toPlainText(), kGreetingShown);
    // The blank line between the two paragraphs is a block of its own: three breaks, four blocks.
    EXPECT_EQ(f.dialog.report_box()->blockCount(), 4);
    EXPECT_EQ(f.dialog.directory_text(), "");
    EXPECT_EQ(f.dialog.file_name_text(), "");
    EXPECT_FALSE(f.dialog.windowIcon().isNull());
    EXPECT_TRUE(f.chooser.calls.empty());

    // Caption, system menu, minimize and close box; no maximize box on its fixed frame.
    const Qt::WindowFlags flags = f.dialog.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
}

TEST(converter_dialog, report_box_is_read_only_with_both_scroll_bars_and_no_wrap) {
    DialogFixture f;
    QPlainTextEdit* box = f.dialog.report_box();
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Focus by click and by the Tab key; the walk in template order below counts on the box being
    // a stop.
    EXPECT_EQ(box->focusPolicy(), Qt::StrongFocus);

    // Typing into it changes nothing.
    f.show_active();
    box->setFocus();
    QTest::keyClicks(box, "typed");
    EXPECT_EQ(box->toPlainText(), kGreetingShown);

    // A long line is not wrapped: it needs the horizontal scroll bar.
    RecordingCommands& commands = f.commands;
    // One line of 400 characters without a break. The box is 337 dialog units wide and four units
    // are about one average character, so some 84 fit: the text stays one block and leaves the
    // scroll bar a range above zero.
    commands.report = std::string(400, 'x');
    f.chooser.answers.push_back("/maps/long.kol");
    f.click(ID_KOLT_MAP);
    EXPECT_EQ(box->blockCount(), 1);
    EXPECT_GT(box->horizontalScrollBar()->maximum(), 0);
}

// Pins the ids as numbers, the texts and the order of the controls, which is the order of the Tab
// key too.
TEST(converter_dialog, controls_in_template_order_with_their_ids_and_texts) {
    DialogFixture f;
    // A null text marks the report box, second in the order and no push button.
    const struct {
        int id;
        const char* text;
    } expected[] = {
        {1002, "Convert KOLT Map..."},          {1001, nullptr},
        {1003, "Convert KOLT Scn..."},          {1004, "Convert VARN Map..."},
        {1005, "Convert VARN Scenario"},        {1006, "Convert KOLT Map From Scn..."},
        {1007, "Convert VARN Map From Scn..."},
    };
    const auto& controls = f.dialog.controls();
    // Fatal on a difference, since the loop uses one index for both lists.
    ASSERT_EQ(controls.size(), std::size(expected));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        EXPECT_EQ(controls[i].first, expected[i].id) << i;
        if (expected[i].text == nullptr) {
            EXPECT_EQ(controls[i].second, f.dialog.report_box());
            continue;
        }
        auto* push = qobject_cast<QPushButton*>(controls[i].second);
        ASSERT_NE(push, nullptr) << expected[i].id;
        EXPECT_EQ(push, f.dialog.button(expected[i].id));
        EXPECT_EQ(push->text(), expected[i].text);
        // Qt makes push buttons inside a dialog auto-default unless told otherwise, and Enter
        // would then press one. That Enter does nothing depends on both properties being off.
        EXPECT_FALSE(push->autoDefault()) << expected[i].id;
        EXPECT_FALSE(push->isDefault()) << expected[i].id;
    }
    // The Tab key walks the controls in template order and comes back to the first.
    QWidget* widget = controls.front().second;
    // Runs one step past the last control: with seven controls, i = 7 is compared with controls[7
    // % 7], the first, which proves that the walk closes.
    for (std::size_t i = 1; i <= controls.size(); ++i) {
        widget = widget->nextInFocusChain();
        // The focus chain also holds the dialog itself and the inner widgets of the report box,
        // such as its scroll bars. Only direct children of the dialog that accept focus are stops
        // of the Tab key, so the rest is passed over.
        while (widget->focusPolicy() == Qt::NoFocus || widget->parentWidget() != &f.dialog) {
            widget = widget->nextInFocusChain();
        }
        EXPECT_EQ(widget, controls[i % controls.size()].second) << i;
    }
    // No button comes back for the id of a control of another kind, nor for an id that no control
    // has.
    EXPECT_EQ(f.dialog.button(ID_REPORT_BOX), nullptr);
    EXPECT_EQ(f.dialog.button(ID_OK), nullptr);
}

TEST(converter_dialog, layout_in_dialog_units_of_its_font) {
    DialogFixture f;
    const QFont font = f.dialog.font();
    EXPECT_TRUE(font.family() == "Arial" || font.family() == "Liberation Sans")
        << font.family().toStdString();
    // The font object only tells the family asked for; QFontInfo tells the one the system really
    // found, so a missing font shows up here.
    EXPECT_TRUE(QFontInfo(font).family() == "Arial" ||
                QFontInfo(font).family() == "Liberation Sans")
        << QFontInfo(font).family().toStdString();
    EXPECT_EQ(font.pointSize(), 10);
    EXPECT_EQ(font.weight(), QFont::Normal);
    EXPECT_FALSE(font.italic());

    // Four horizontal units make one base.x and eight vertical units one base.y. With a base of 8
    // by 16 pixels the dialog would be 347 * 8 / 4 = 694 wide and 269 * 16 / 8 = 538 high.
    const BaseUnits base = dialog_base_units(font);
    EXPECT_EQ(f.dialog.size(), QSize(mul_div(347, base.x, 4), mul_div(269, base.y, 8)));
    EXPECT_EQ(f.dialog.minimumSize(), f.dialog.maximumSize()) << "the frame is fixed";
    // The report box where the table puts it; the six buttons in an even grid below it: one
    // width, one height, equal gaps between the columns, as the Windows dialog has them.
    const auto& controls = f.dialog.controls();
    ASSERT_EQ(controls.size(), kDialogControls.size());
    std::vector<QRect> buttons;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        // Position and size are scaled each on its own, not as the difference of two scaled edges.
        // Buttons of equal width in units thus get equal widths in pixels in whichever column they
        // stand, which the grid check below needs.
        const DialogRect u = control_place(kDialogControls[i]);
        EXPECT_EQ(controls[i].first, kDialogControls[i].id);
        EXPECT_EQ(controls[i].second->geometry(),
                  QRect(mul_div(u.x, base.x, 4), mul_div(u.y, base.y, 8),
                        mul_div(u.width, base.x, 4), mul_div(u.height, base.y, 8)))
            << kDialogControls[i].id;
        EXPECT_EQ(controls[i].second->font(), font) << kDialogControls[i].id;
        if (controls[i].first != ID_REPORT_BOX)
            buttons.push_back(controls[i].second->geometry());
    }
    // The loop above compares with the table only and would follow a change made there; these
    // numbers pin the report box itself.
    EXPECT_EQ(controls[1].second->geometry(),
              QRect(mul_div(5, base.x, 4), mul_div(4, base.y, 8), mul_div(337, base.x, 4),
                    mul_div(178, base.y, 8)));
    // Sets keep each distinct edge once and in rising order. Six buttons with three left edges and
    // two top edges form a grid of three columns and two rows, and x below runs from left to
    // right.
    std::set<int> lefts;
    std::set<int> tops;
    for (const QRect& b : buttons) {
        EXPECT_EQ(b.size(), buttons.front().size());
        lefts.insert(b.left());
        tops.insert(b.top());
    }
    ASSERT_EQ(lefts.size(), 3u);
    ASSERT_EQ(tops.size(), 2u);
    const std::vector<int> x(lefts.begin(), lefts.end());
    EXPECT_EQ(x[1] - x[0], x[2] - x[1]);
    EXPECT_EQ(x[0], controls[1].second->geometry().left()) << "as wide as the report box";
    // QRect::right() is the last pixel inside, left + width - 1, so both sides are brought to the
    // first pixel outside: a box at 10 with width 100 has right() 109 and ends at 110.
    EXPECT_EQ(x[2] + buttons.front().width(), controls[1].second->geometry().right() + 1);
}

// The dialog is never shown here, so its place must be set by the time it is constructed. One
// pixel of tolerance allows for an odd remainder that cannot be split evenly.
TEST(converter_dialog, is_centred_in_the_work_area) {
    DialogFixture f;
    const QRect area = f.dialog.screen()->availableGeometry();
    const QPoint centre = f.dialog.frameGeometry().center();
    EXPECT_LE(std::abs(centre.x() - area.center().x()), 1);
    EXPECT_LE(std::abs(centre.y() - area.center().y()), 1);
}

namespace {

// One press of a button: its id, the four texts the chooser must be handed, the path it answers
// with, and then the conversion and the caption that must follow.
struct ButtonCase {
    int id;
    const char* title;
    const char* description;
    const char* pattern;
    const char* extension;
    const char* chosen;
    Conversion conversion;
    const char* caption;  // null: unchanged
};

// The four KOLT rows expect the file's name as caption, the four VARN rows expect none. The ids
// are written as numbers, so a renumbered constant fails here.
const ButtonCase kButtonCases[] = {
    {1002, "Enter KOLT Map File Name", "KOLT Map(*.kol)", "*.kol", "kol", "/maps/island.kol",
     kKoltMap, "island.kol"},
    {1003, "Enter KOLT Scenario File Name", "KOLT Scenario(*.kos)", "*.kos", "kos",
     "/maps/world.kos", kKoltScenario, "world.kos"},
    {1004, "Enter VARN Map File Name", "VARN Map File (*.map)", "*.map", "map", "/maps/x.map",
     kVarnMap, nullptr},
    {1005, "Enter VARN Scenario File Name", "VARN Scenario File (*.scn)", "*.scn", "scn",
     "/maps/world.scn", kVarnScenario, nullptr},
    {1006, "Enter KOLT Scenario File Name for the map", "KOLT Scenario(*.kos)", "*.kos", "kos",
     "/maps/world.kos", kKoltMapFromScenario, "world.kos"},
    {1007, "Enter VARN Scenario File Name for the map", "VARN Scenario File (*.scn)", "*.scn",
     "scn", "/maps/world.scn", kVarnMapFromScenario, nullptr},
    // A file in the root directory.
    {1002, "Enter KOLT Map File Name", "KOLT Map(*.kol)", "*.kol", "kol", "/x.kol", kKoltMap,
     "x.kol"},
    {1007, "Enter VARN Scenario File Name for the map", "VARN Scenario File (*.scn)", "*.scn",
     "scn", "/x.scn", kVarnMapFromScenario, nullptr},
};

}  // namespace

TEST(converter_dialog_buttons, each_asks_for_its_file_and_runs_its_conversion) {
    for (const ButtonCase& c : kButtonCases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.chosen);
        DialogFixture f;
        // Line ends are mixed on purpose: the report text must keep them as they are, while the
        // box shows either kind as one break, three lines in all.
        f.commands.report = "first line\r\nsecond line\nthird line";
        f.chooser.answers.push_back(c.chosen);
        f.click(c.id);

        ASSERT_EQ(f.chooser.calls.size(), 1u);
        const test_support::ChooserCall& asked = f.chooser.calls.front();
        EXPECT_EQ(asked.title, c.title);
        EXPECT_EQ(asked.description, c.description);
        EXPECT_EQ(asked.pattern, c.pattern);
        EXPECT_EQ(asked.default_extension, c.extension);
        EXPECT_EQ(asked.directory, "");
        EXPECT_EQ(asked.file_name, "");

        ASSERT_EQ(f.commands.calls.size(), 1u);
        const CommandCall& ran = f.commands.calls.front();
        const std::string chosen = c.chosen;
        // The cut falls behind the last slash, so the directory keeps it. "/maps/island.kol" has
        // it at 5 and is cut at 6 into "/maps/" and "island.kol"; "/x.kol" is cut at 1 and leaves
        // "/" as directory.
        const std::size_t cut = chosen.rfind('/') + 1;
        EXPECT_EQ(ran.conversion, c.conversion);
        EXPECT_EQ(ran.path, chosen);
        EXPECT_EQ(f.dialog.directory_text(), chosen.substr(0, cut));
        EXPECT_EQ(f.dialog.file_name_text(), chosen.substr(cut));

        EXPECT_EQ(f.dialog.report_text().str(), f.commands.report);
        EXPECT_EQ(f.dialog.report_box()->toPlainText(), "first line\nsecond line\nthird line");
        EXPECT_EQ(f.dialog.report_box()->blockCount(), 3);
        EXPECT_EQ(f.dialog.windowTitle(), c.caption ? c.caption : "YORL Map/Scenario Converter");
    }
}

// A first, completed choice leaves a directory, a caption and a report behind, so that a cancelled
// second one has something it could spoil.
TEST(converter_dialog_buttons, a_cancelled_choice_changes_nothing) {
    for (const ButtonCase& c : kButtonCases) {
        SCOPED_TRACE(c.id);
        DialogFixture f;
        f.commands.report = "earlier report";
        f.chooser.answers.push_back("/earlier/island.kol");
        f.click(ID_KOLT_MAP);
        ASSERT_EQ(f.commands.calls.size(), 1u);
        // Set after the first conversion: should the cancelled choice run one all the same, this
        // text would reach the box.
        f.commands.report = "must not appear";

        // An empty optional is the chooser's answer for a cancelled choice.
        f.chooser.answers.push_back(std::nullopt);
        f.click(c.id);
        ASSERT_EQ(f.chooser.calls.size(), 2u);
        EXPECT_EQ(f.chooser.calls.back().directory, "/earlier/");
        EXPECT_EQ(f.chooser.calls.back().file_name, "") << "emptied before every choice";
        EXPECT_EQ(f.commands.calls.size(), 1u);
        EXPECT_EQ(f.dialog.windowTitle(), "island.kol");
        EXPECT_EQ(f.dialog.report_box()->toPlainText(), "earlier report");
        EXPECT_EQ(f.dialog.report_text().str(), "earlier report");
        EXPECT_EQ(f.dialog.directory_text(), "/earlier/");
    }
}

TEST(converter_dialog_buttons, a_cancelled_first_choice_keeps_the_greeting) {
    DialogFixture f;
    f.chooser.answers.push_back(std::nullopt);
    f.click(ID_VARN_SCENARIO);
    EXPECT_EQ(f.chooser.calls.size(), 1u);
    EXPECT_TRUE(f.commands.calls.empty());
    EXPECT_EQ(f.dialog.report_box()->toPlainText(), kGreetingShown);
    EXPECT_EQ(f.dialog.windowTitle(), "YORL Map/Scenario Converter");
    EXPECT_EQ(f.dialog.directory_text(), "");
}

// One dialog goes through all the steps, so their order matters: after a VARN step the caption
// must still be the one the last KOLT step left, or the starting one if there was none.
TEST(converter_dialog, caption_follows_the_kolt_commands_only) {
    DialogFixture f;
    const struct {
        int id;
        const char* chosen;
        const char* caption;
    } steps[] = {
        {ID_VARN_MAP, "/maps/first.map", "YORL Map/Scenario Converter"},
        {ID_KOLT_MAP, "/maps/island.kol", "island.kol"},
        {ID_VARN_MAP_FROM_SCENARIO, "/maps/world.scn", "island.kol"},
        {ID_VARN_SCENARIO, "/other/world.scn", "island.kol"},
        {ID_KOLT_SCENARIO, "/maps/world.kos", "world.kos"},
        {ID_VARN_MAP, "/maps/x.map", "world.kos"},
        {ID_KOLT_MAP_FROM_SCENARIO, "/maps/b.kos", "b.kos"},
    };
    for (const auto& step : steps) {
        f.chooser.answers.push_back(step.chosen);
        f.click(step.id);
        EXPECT_EQ(f.dialog.windowTitle(), step.caption) << step.chosen;
    }
    // Every step did convert, so an unchanged caption does not come from a click without effect.
    EXPECT_EQ(f.commands.calls.size(), std::size(steps));
}

TEST(converter_dialog, each_choice_opens_in_the_directory_of_the_last_one) {
    DialogFixture f;
    // The cancelled second choice must leave "/maps/" for the third. The fifth click has no answer
    // queued; it is there to show that "/x.map" left "/" as the directory.
    f.chooser.answers = {"/maps/island.kol", std::nullopt, "/other/world.scn", "/x.map"};
    for (int id : {ID_KOLT_MAP, ID_KOLT_SCENARIO, ID_VARN_SCENARIO, ID_VARN_MAP, ID_KOLT_MAP}) {
        f.click(id);
    }
    ASSERT_EQ(f.chooser.calls.size(), 5u);
    EXPECT_EQ(f.chooser.calls[0].directory, "");
    EXPECT_EQ(f.chooser.calls[1].directory, "/maps/");
    EXPECT_EQ(f.chooser.calls[2].directory, "/maps/");
    EXPECT_EQ(f.chooser.calls[3].directory, "/other/");
    EXPECT_EQ(f.chooser.calls[4].directory, "/");
    for (const auto& call : f.chooser.calls)
        EXPECT_EQ(call.file_name, "");
}

TEST(converter_dialog, report_box_shows_the_report_text_as_it_was_left) {
    // The byte E9 followed by "a" is not valid UTF-8 and must be read as Latin-1, while C3 A9 is a
    // valid pair and one character. The literals are split before "al" because a hex escape takes
    // in every hex digit that follows, and "a" is one.
    const struct {
        std::string report;
        QString shown;
    } cases[] = {
        {"** Map File **\r\nMap Size: 10 x 20\r\n", "** Map File **\nMap Size: 10 x 20\n"},
        {"File Converted\n\n/maps/x_YORL", "File Converted\n\n/maps/x_YORL"},
        {"Conversion Failed\n\n", "Conversion Failed\n\n"},
        {"File Error", "File Error"},
        {"", ""},
        // A name read from a legacy file is Latin-1; a path of this system is UTF-8.
        {"City: Montr\xe9"
         "al\r\n",
         QString::fromUtf8("City: Montr\xc3\xa9"
                           "al\n")},
        {"File Converted\n\n/maps/\xc3\xa9t\xc3\xa9_YORL",
         QString::fromUtf8("File Converted\n\n/maps/\xc3\xa9t\xc3\xa9_YORL")},
    };
    for (const auto& c : cases) {
        DialogFixture f;
        f.commands.report = c.report;
        f.chooser.answers.push_back("/maps/x.kol");
        f.click(ID_KOLT_MAP);
        EXPECT_EQ(f.dialog.report_box()->toPlainText(), c.shown) << c.report;
    }
}

// Each way out runs inside exec(), as its return value is what is tested.
TEST(converter_dialog, escape_and_the_close_box_end_it_with_zero) {
    const struct {
        const char* how;
        // Takes the fixture as an argument, since each case gets a new one.
        std::function<void(DialogFixture&)> end;
    } cases[] = {
        {"escape on a button",
         [](DialogFixture& f) {
             f.dialog.button(ID_VARN_MAP)->setFocus();
             QTest::keyClick(f.dialog.button(ID_VARN_MAP), Qt::Key_Escape);
         }},
        {"escape on the report box",
         [](DialogFixture& f) {
             f.dialog.report_box()->setFocus();
             QTest::keyClick(f.dialog.report_box(), Qt::Key_Escape);
         }},
        {"close box", [](DialogFixture& f) { f.dialog.close(); }},
        {"cancel command", [](DialogFixture& f) { f.dialog.command(ID_CANCEL); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        DialogFixture f;
        bool ended_by_us = false;
        // exec() blocks until the dialog ends, so the steps are queued before it and run once its
        // event loop turns. The captured references stay good, as exec() returns within this same
        // pass of the loop.
        QTimer::singleShot(0, &f.dialog, [&] {
            f.dialog.activateWindow();
            // Reported without leaving the lambda: the dialog must still be ended below, or exec()
            // would not return.
            if (!QTest::qWaitForWindowActive(&f.dialog))
                ADD_FAILURE() << "not active";
            c.end(f);
            ended_by_us = true;
            // Should the key not end it, the test still must not hang.
            QTimer::singleShot(2000, &f.dialog, [&] { f.dialog.done(77); });
        });
        // Zero can only come from the way out under test, as the emergency exit gives 77. When the
        // dialog ends in time, it is destroyed with the fixture and that timer goes with it.
        EXPECT_EQ(f.dialog.exec(), 0);
        EXPECT_TRUE(ended_by_us);
        EXPECT_FALSE(f.dialog.isVisible());
        EXPECT_TRUE(f.chooser.calls.empty());
    }
}

// Tries the main Return key and the keypad's Enter on each control, the report box included.
TEST(converter_dialog, enter_does_nothing) {
    DialogFixture f;
    f.show_active();
    std::vector<QWidget*> targets;
    for (const auto& control : f.dialog.controls())
        targets.push_back(control.second);
    for (QWidget* target : targets) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            target->setFocus();
            // Makes sure that the control really holds the focus, which it can only do in an
            // active window.
            ASSERT_EQ(QApplication::focusWidget(), target);
            QTest::keyClick(target, key);
            EXPECT_TRUE(f.dialog.isVisible());
        }
    }
    EXPECT_TRUE(f.chooser.calls.empty());
    EXPECT_TRUE(f.commands.calls.empty());
    EXPECT_EQ(f.dialog.report_box()->toPlainText(), kGreetingShown);
    // Accepting the dialog would have set the result to 1.
    EXPECT_EQ(f.dialog.result(), 0);
}

TEST(converter_dialog, commands_other_than_its_own_do_nothing) {
    DialogFixture f;
    f.dialog.show();
    // Besides OK and the report box, 1008 lies just past the last button, 1007. The int{} around
    // the constants gives the braced list the single element type it needs.
    for (int id : {int{ID_OK}, 0, 3, int{ID_REPORT_BOX}, 1008, 2002, -1}) {
        f.dialog.command(id);
        EXPECT_TRUE(f.dialog.isVisible()) << id;
    }
    EXPECT_TRUE(f.chooser.calls.empty());
    EXPECT_TRUE(f.commands.calls.empty());
}
