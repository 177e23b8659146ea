// The choice of a source file with the open-file dialog.
#include "qt/dialog_file_chooser.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>
#include <QStringList>
#include <QWidget>

#include "qt/shell_text.h"
#include "qt/window_position.h"

namespace {

QString ascii_text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Clears the busy flag however the choice ends.
class BusyScope {
  public:
    explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyScope() { flag_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    bool& flag_;
};

}  // namespace

QString initial_directory(std::string_view directory) {
    if (directory.empty()) {
        // No earlier choice: the user's documents folder, or the home folder without one.
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
    }
    return QDir::cleanPath(QDir::current().absoluteFilePath(decode_file_name(directory)));
}

QString name_filter_text(const FileFilter& filter) {
    // The dialog takes the pattern from the last parentheses and, with the filter details
    // hidden, shows only what stands before them: the description exactly as given.
    return ascii_text(filter.description) + QStringLiteral(" (") + ascii_text(filter.pattern) +
           QStringLiteral(")");
}

int DialogFileChooser::choose_source_file(std::string& directory, std::string& file_name,
                                          const FileFilter& filter,
                                          std::string_view default_extension,
                                          std::string_view title) {
    if (choice_busy_)
        return 0;
    const BusyScope busy(choice_busy_);
    const QPointer<QWidget> had_focus = QApplication::focusWidget();

    QFileDialog dialog(owner_, ascii_text(title), initial_directory(directory));
    // The dialog of our own toolkit, so that title, filter and default extension behave the same
    // on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({name_filter_text(filter), name_filter_text(kAllFilesFilter)});
    dialog.setDefaultSuffix(ascii_text(default_extension));
    if (!file_name.empty())
        dialog.selectFile(decode_file_name(file_name));
    // Modal to the hidden owner only: the converter dialog keeps taking input, and its buttons
    // meet the busy flag above.
    dialog.setWindowModality(Qt::WindowModal);
    // The hidden owner has no place on the screen to centre the dialog on: centre it over the
    // window the user was working in, or on the screen.
    place_centred(dialog, had_focus);

    int result = 0;
    if (dialog.exec() == QDialog::Accepted) {
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.size() == 1) {
            SplitPath split = split_chosen_path(encode_file_name(chosen.front()));
            directory = std::move(split.directory);
            file_name = std::move(split.file_name);
            result = 1;
        }
    }

    if (had_focus) {
        had_focus->activateWindow();
        had_focus->setFocus(Qt::OtherFocusReason);
    }
    return result;
}
