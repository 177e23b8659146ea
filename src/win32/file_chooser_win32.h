// The choice of a source file with the system's open-file dialog.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "dialog/file_chooser.h"

/// Shows the system's open-file dialog; a call made while a choice is under way returns 0 at once.
class Win32FileChooser : public FileChooser {
  public:
    /// owner: the window that owns the open-file dialog until show_over names another.
    explicit Win32FileChooser(HWND owner) : owner_(owner) {}

    /// From now on the open-file dialog is owned by window, the converter dialog: it opens over
    /// that window (not over the hidden owner window in the screen's corner), which stays
    /// disabled while it is open.
    void show_over(HWND window) { owner_ = window; }

    int choose_source_file(std::string& directory, std::string& file_name, const FileFilter& filter,
                           std::string_view default_extension, std::string_view title) override;

    /// True while the open-file dialog is open.
    bool busy() const { return choice_busy_; }

  private:
    HWND owner_;
    bool choice_busy_ = false;
};
