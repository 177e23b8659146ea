// The VARN reader's messages in the system's boxes: a task dialog with OK and Ignore All for a
// consistency warning, a message box for a failed scenario load.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "dialog/reader_boxes.h"

/// The button id of Ignore All in a warning box.
inline constexpr int kIgnoreAllButton = 1100;

class Win32ReaderBoxes : public ReaderBoxes {
  public:
    /// owner: the owner of the load error box until show_over names another; the warning boxes
    /// have none until then. Loads the common controls of the program's manifest, which hold the
    /// task dialog.
    explicit Win32ReaderBoxes(HWND owner);

    /// From now on both boxes are owned by window, the converter dialog, and open over it.
    void show_over(HWND window) {
        owner_ = window;
        warning_owner_ = window;
    }

    /// The error icon, the caption "Error", the buttons OK (also the Enter and Escape keys) and
    /// Ignore All; placed over its owner window when it has one.
    WarningAnswer warning_box(std::string_view text) override;
    /// The given caption and the error icon.
    void load_error_box(std::string_view caption, std::string_view text) override;

  private:
    HWND owner_;
    HWND warning_owner_ = nullptr;
};
