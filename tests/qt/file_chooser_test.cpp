// The choice of a source file: the split of the chosen path, the initial directory, and the
// open-file dialog as the chooser sets it up, including a second choice while one is open.
#include "dialog/file_chooser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "qt/converter_dialog.h"
#include "qt/dialog_file_chooser.h"
#include "qt/shell_text.h"
#include "stand_ins.h"
#include "support/dialog_kit.h"
#include "support/files.h"

using shell_test::choose_in;
using shell_test::open_file_dialogs;
using shell_test::when_file_dialog_opens;
using test_support::TempDir;
using test_support::write_file;

// Follows the choice of a source file from plain path handling up to a live file dialog driven by
// scripted callbacks. Choosing runs a dialog that returns only once it is answered, so each test
// registers its callback first, and the callback must accept or reject the dialog. The directory
// and file name strings carry the starting point in and the choice out, and a result of 0 means
// that nothing was chosen. The last test puts the chooser behind the converter dialog and presses
// a second button while the first choice is still open.
TEST(split_chosen_path, directory_keeps_its_trailing_separator) {
    const struct {
        const char* path;
        const char* directory;
        const char* file_name;
    } cases[] = {
        {"/maps/island.kol", "/maps/", "island.kol"},
        {"/x.map", "/", "x.map"},
        {"/a/b/c/world.scn", "/a/b/c/", "world.scn"},
        {"/maps.old/noext", "/maps.old/", "noext"},
        {"/maps/with space.kos", "/maps/", "with space.kos"},
    };
    // Directory and file name joined again give the path back unchanged, which is why the root
    // case yields "/" and not an empty directory. The split is at the last separator, so the dot
    // in "/maps.old/" plays no part.
    for (const auto& c : cases) {
        const SplitPath split = split_chosen_path(c.path);
        EXPECT_EQ(split.directory, c.directory) << c.path;
        EXPECT_EQ(split.file_name, c.file_name) << c.path;
    }
}

// Relative directories are resolved against the current folder, and "." and ".." are folded away:
// "./sub/../other" becomes the current folder plus "/other". The trailing separator goes too,
// except for the root, which consists of nothing else.
TEST(initial_directory, is_made_absolute) {
    const QString current = QDir::currentPath();
    const struct {
        const char* given;
        QString expected;
    } cases[] = {
        {"/maps/", "/maps"},        {"/maps/old/../new/", "/maps/new"},     {"/", "/"},
        {"sub/", current + "/sub"}, {"./sub/../other", current + "/other"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(initial_directory(c.given), c.expected) << c.given;
}

namespace {

// A home folder of its own for the toolkit's look-up of the user's folders, given back at the end.
class FakeHome {
  public:
    // The old values are read in the initialiser list, before the body overwrites them.
    // XDG_CONFIG_HOME is redirected as well, because the user's folder settings are looked up
    // there and could otherwise name a documents folder outside the temporary home.
    FakeHome() : old_home_(qgetenv("HOME")), old_config_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", QByteArray::fromStdString(dir_.path()));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir_.file("config")));
    }
    ~FakeHome() {
        qputenv("HOME", old_home_);
        // A null value means the variable was not set at all, which differs from set but empty, so
        // it is removed again instead of being left behind as an empty string.
        if (old_config_.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", old_config_);
    }
    // A copy would put the environment back a second time, possibly while another instance still
    // relies on it.
    FakeHome(const FakeHome&) = delete;
    FakeHome& operator=(const FakeHome&) = delete;
    QString path() const { return QDir::cleanPath(QString::fromStdString(dir_.path())); }

  private:
    // Declared first, so it exists when the constructor body builds the new values from it, and it
    // is destroyed only after the destructor body has restored the environment.
    TempDir dir_;
    QByteArray old_home_;
    QByteArray old_config_;
};

}  // namespace

// Before any choice the chooser opens in the user's documents folder (the home folder's
// Documents unless the user's folder settings name another), or in the home folder when that
// folder is missing; never in the folder the program was started in.
TEST(initial_directory, before_any_choice_is_the_users_documents_folder) {
    FakeHome home;
    // Checked before Documents is created, as this order is what exercises the fallback to the
    // home folder.
    EXPECT_EQ(QDir::cleanPath(initial_directory("")), home.path()) << "no documents folder";
    ASSERT_TRUE(QDir(home.path()).mkdir("Documents"));
    EXPECT_EQ(QDir::cleanPath(initial_directory("")), home.path() + "/Documents");
}

TEST(name_filter_text, shows_the_description_and_matches_the_pattern) {
    // The pattern is appended even when the description already shows one, because Qt matches
    // files by the last parenthesised group. With "All files (*.*)" that last group is "*", since
    // "*.*" would demand a dot in the name.
    EXPECT_EQ(name_filter_text({"KOLT Map(*.kol)", "*.kol"}), "KOLT Map(*.kol) (*.kol)");
    EXPECT_EQ(name_filter_text({"VARN Scenario File (*.scn)", "*.scn"}),
              "VARN Scenario File (*.scn) (*.scn)");
    // Every file, also one without an extension.
    EXPECT_EQ(name_filter_text(kAllFilesFilter), "All files (*.*) (*)");
}

namespace {

const FileFilter kKoltMapFilter{"KOLT Map(*.kol)", "*.kol"};

// The converter dialog's directory without its trailing separator, as the file dialog shows it.
QString without_separator(const std::string& directory) {
    return QDir::cleanPath(decode_file_name(directory));
}

}  // namespace

TEST(dialog_file_chooser, shows_the_command_texts_and_returns_the_split_choice) {
    TempDir dir;
    write_file(dir.file("island.kol"), "k");
    write_file(dir.file("other.kos"), "k");
    QWidget owner;
    DialogFileChooser chooser(&owner);

    // Without this flag the test could pass with none of the callback's checks having run.
    bool seen = false;
    when_file_dialog_opens([&](QFileDialog& dialog) {
        seen = true;
        EXPECT_TRUE(chooser.busy());
        EXPECT_EQ(dialog.windowTitle(), "Enter KOLT Map File Name");
        EXPECT_EQ(dialog.directory().absolutePath(), without_separator(dir.path()));
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.defaultSuffix(), "kol");
        // The command's filter first and chosen, every file last.
        EXPECT_EQ(dialog.nameFilters(),
                  (QStringList{"KOLT Map(*.kol) (*.kol)", "All files (*.*) (*)"}));
        // The name is the one Qt gives this combo box in its own widget dialog, so the look-up
        // depends on that dialog being used and not the platform's native one.
        auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(types->count(), 2);
        // The box leaves out the appended pattern group, so the user reads just the description,
        // although nameFilters() above holds the full text.
        EXPECT_EQ(types->currentText(), "KOLT Map(*.kol)");
        EXPECT_EQ(types->itemText(1), "All files (*.*)");
        // Owned by the hidden owner and modal to it alone.
        EXPECT_EQ(dialog.parentWidget(), &owner);
        EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
        choose_in(dialog, QString::fromStdString(dir.file("island.kol")));
    });
    std::string directory = dir.path();
    std::string file_name;
    EXPECT_NE(chooser.choose_source_file(directory, file_name, kKoltMapFilter, "kol",
                                         "Enter KOLT Map File Name"),
              0);
    EXPECT_TRUE(seen);
    // The chosen file lies in the starting directory, so the returned directory must equal the one
    // passed in, trailing separator included.
    EXPECT_EQ(directory, dir.path());
    EXPECT_EQ(file_name, "island.kol");
    EXPECT_FALSE(chooser.busy());
}

TEST(dialog_file_chooser, empty_directory_opens_in_the_users_documents_folder) {
    // Must stand before the choice, since the empty directory is resolved from the environment
    // when the dialog is set up.
    FakeHome home;
    ASSERT_TRUE(QDir(home.path()).mkdir("Documents"));
    QWidget owner;
    DialogFileChooser chooser(&owner);
    QString opened_in;
    when_file_dialog_opens([&](QFileDialog& dialog) {
        opened_in = dialog.directory().absolutePath();
        dialog.reject();
    });
    std::string directory;
    std::string file_name;
    EXPECT_EQ(chooser.choose_source_file(directory, file_name, kKoltMapFilter, "kol", "t"), 0);
    // Needs no separate flag: had the callback not run, opened_in would still be empty and differ
    // from this path.
    EXPECT_EQ(opened_in, home.path() + "/Documents");
}

TEST(dialog_file_chooser, a_name_typed_without_extension_gets_the_default_one) {
    TempDir dir;
    write_file(dir.file("island.kol"), "k");
    QWidget owner;
    DialogFileChooser chooser(&owner);
    when_file_dialog_opens([&](QFileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        // Only island.kol exists and the dialog takes existing files only, so "island" can be
        // accepted only once the suffix "kol" has been added.
        name->setText("island");
        shell_test::accept(dialog);
    });
    std::string directory = dir.path();
    std::string file_name;
    EXPECT_NE(chooser.choose_source_file(directory, file_name, kKoltMapFilter, "kol", "t"), 0);
    EXPECT_EQ(directory, dir.path());
    EXPECT_EQ(file_name, "island.kol");
}

TEST(dialog_file_chooser, a_cancelled_choice_leaves_both_buffers) {
    TempDir dir;
    write_file(dir.file("island.kol"), "k");
    QWidget owner;
    DialogFileChooser chooser(&owner);
    when_file_dialog_opens([&](QFileDialog& dialog) {
        // The initial name is shown; the user picks another file, then cancels.
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), "start.kol");
        // Selecting a different file before rejecting shows that a selection alone does not reach
        // the caller's strings; file_name must still be "start.kol" afterwards.
        dialog.selectFile(QString::fromStdString(dir.file("island.kol")));
        dialog.reject();
    });
    std::string directory = dir.path();
    std::string file_name = "start.kol";
    EXPECT_EQ(chooser.choose_source_file(directory, file_name, kKoltMapFilter, "kol", "t"), 0);
    EXPECT_EQ(directory, dir.path());
    EXPECT_EQ(file_name, "start.kol");
    EXPECT_FALSE(chooser.busy());
}

TEST(dialog_file_chooser, keyboard_focus_goes_back_where_it_was) {
    // Accepting and rejecting are separate ways out of the dialog, and focus has to return after
    // both.
    for (bool choose : {true, false}) {
        TempDir dir;
        write_file(dir.file("island.kol"), "k");
        QWidget owner;
        DialogFileChooser chooser(&owner);
        QWidget window;
        auto* first = new QPushButton("first", &window);
        auto* second = new QPushButton("second", &window);
        second->move(0, 40);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Focus is put on the second button on purpose: a window that merely focused its first
        // child on reactivation would then be noticed.
        second->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), second);

        when_file_dialog_opens([&](QFileDialog& dialog) {
            dialog.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            // Proves that focus really left the button; otherwise the check after the choice would
            // hold without anything having been restored.
            EXPECT_NE(QApplication::focusWidget(), second);
            if (choose) {
                choose_in(dialog, QString::fromStdString(dir.file("island.kol")));
            } else {
                dialog.reject();
            }
        });
        std::string directory = dir.path();
        std::string file_name;
        EXPECT_EQ(chooser.choose_source_file(directory, file_name, kKoltMapFilter, "kol", "t") != 0,
                  choose);
        // Activation comes back from the windowing system as an event, so focus may return only
        // after the call has ended, hence the wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == second; }))
            << "choose " << choose;
        EXPECT_NE(QApplication::focusWidget(), first);
    }
}

TEST(dialog_file_chooser, a_second_choice_while_one_is_open_gets_zero_and_no_dialog) {
    TempDir dir;
    write_file(dir.file("island.kol"), "k");
    QWidget owner;
    DialogFileChooser real(&owner);
    // The spy passes calls on to the real chooser and records each result, together with whether
    // another choice was open at the time.
    test_support::SpyChooser chooser(real);
    test_support::RecordingCommands commands;
    ConverterDialog converter(chooser, commands);
    converter.show();
    converter.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&converter));

    bool acted = false;
    when_file_dialog_opens([&](QFileDialog& dialog) {
        acted = true;
        // The file dialog is modal to the hidden owner, so the converter dialog stays enabled and
        // can receive the second press.
        EXPECT_TRUE(converter.isEnabled());
        // Over the converter dialog, not where the hidden owner is.
        const QPoint offset = dialog.frameGeometry().center() - converter.frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
        // A press on another button goes through the windowing system as the user's would,
        // so a dialog modal to the converter dialog would swallow it.
        QPushButton* other = converter.button(ID_VARN_MAP);
        // The click is sent to the native window, so the button's centre has to be mapped into the
        // coordinates of the converter dialog.
        QTest::mouseClick(converter.windowHandle(), Qt::LeftButton, {},
                          other->mapTo(&converter, other->rect().center()));
        // The inner call ends while the outer one is still waiting, so the second press fills
        // results[0] and the first press fills results[1] later.
        ASSERT_EQ(chooser.results.size(), 1u) << "the second press did not reach the chooser";
        EXPECT_EQ(chooser.results[0].value, 0);
        EXPECT_TRUE(chooser.results[0].during_another);
        EXPECT_EQ(open_file_dialogs().size(), 1u);
        // A result of 0 must start no conversion, and the first choice has not been answered yet,
        // so no command may have run.
        EXPECT_TRUE(commands.calls.empty());
        // The first choice still goes through.
        choose_in(dialog, QString::fromStdString(dir.file("island.kol")));
    });
    // Does not return until the callback has answered the dialog, so everything below sees the
    // finished first choice.
    QTest::mouseClick(converter.button(ID_KOLT_MAP), Qt::LeftButton);

    EXPECT_TRUE(acted);
    ASSERT_EQ(chooser.results.size(), 2u);
    EXPECT_NE(chooser.results[1].value, 0);
    EXPECT_FALSE(chooser.results[1].during_another);
    // Two presses but one conversion, and it belongs to the first button: the refused press
    // changed neither the conversion nor the path.
    ASSERT_EQ(commands.calls.size(), 1u);
    EXPECT_EQ(commands.calls[0].conversion, (Conversion{SourceFormat::kolt, Document::map}));
    EXPECT_EQ(commands.calls[0].path, dir.file("island.kol"));
    EXPECT_EQ(converter.windowTitle(), "island.kol");
    EXPECT_TRUE(open_file_dialogs().empty());
}
