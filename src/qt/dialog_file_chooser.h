// The choice of a source file with the open-file dialog.
#pragma once

#include <QString>
#include <string_view>

#include "dialog/file_chooser.h"

class QWidget;

/// Shows the open-file dialog owned by a window other than the converter dialog, so that the
/// converter dialog stays enabled while the file dialog is open; a call made while a choice is
/// under way returns 0 at once.
class DialogFileChooser : public FileChooser {
  public:
    /// owner: the hidden owner window; it must outlive the chooser.
    explicit DialogFileChooser(QWidget* owner) : owner_(owner) {}

    int choose_source_file(std::string& directory, std::string& file_name, const FileFilter& filter,
                           std::string_view default_extension, std::string_view title) override;

    /// True while the file dialog is open.
    bool busy() const { return choice_busy_; }

  private:
    QWidget* owner_;
    bool choice_busy_ = false;
};

/// The absolute form of the directory the file dialog opens in: a relative directory is taken
/// from the current one; an empty one (no earlier choice) is the user's documents folder, or the
/// home folder when there is none.
QString initial_directory(std::string_view directory);

/// The dialog's one name filter: the description as it is shown, with the pattern that is used.
QString name_filter_text(const FileFilter& filter);
