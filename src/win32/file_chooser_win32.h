// The choice of a source file with the system's open-file dialog.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "shell/file_chooser.h"

/// Shows the open-file dialog owned by the hidden owner window, so that the converter dialog
/// stays enabled while it is open; a call made while a choice is under way returns 0 at once.
class Win32FileChooser : public FileChooser {
  public:
    explicit Win32FileChooser(HWND owner) : owner_(owner) {}

    int choose_source_file(std::string& directory, std::string& file_name, const FileFilter& filter,
                           std::string_view default_extension, std::string_view title) override;

    /// True while the open-file dialog is open.
    bool busy() const { return choice_busy_; }

  private:
    HWND owner_;
    bool choice_busy_ = false;
};
