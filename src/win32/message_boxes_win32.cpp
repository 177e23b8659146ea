// The VARN reader's messages in the system's boxes.
#include "win32/message_boxes_win32.h"

#include <commctrl.h>

#include "platform/wide_text_win32.h"
#include "shell/dialog_core.h"

namespace {

std::wstring shown(std::string_view bytes) {
    return utf16_from_utf8(display_utf8(bytes));
}

}  // namespace

Win32ReaderBoxes::Win32ReaderBoxes(HWND owner) : owner_(owner) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);
}

WarningAnswer Win32ReaderBoxes::warning_box(std::string_view text, std::string_view caption) {
    const std::wstring content = shown(text);
    const std::wstring title = caption.empty() ? std::wstring(L"Error") : shown(caption);
    const TASKDIALOG_BUTTON buttons[] = {{IDOK, L"OK"}, {kIgnoreAllButton, L"Ignore All"}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = warning_owner_;
    // Escape and the close box answer as OK does; the box is centred on its owner window.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    if (warning_owner_ != nullptr)
        config.dwFlags |= TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszContent = content.c_str();
    config.cButtons = static_cast<UINT>(std::size(buttons));
    config.pButtons = buttons;
    config.nDefaultButton = IDOK;
    int pressed = IDOK;
    if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) {
        // Without the common controls of the manifest: the plain box, which cannot ignore.
        MessageBoxW(warning_owner_, content.c_str(), nullptr, MB_OK | MB_ICONERROR);
        return WarningAnswer::ok;
    }
    return pressed == kIgnoreAllButton ? WarningAnswer::ignore_all : WarningAnswer::ok;
}

void Win32ReaderBoxes::load_error_box(std::string_view caption, std::string_view text) {
    MessageBoxW(owner_, shown(text).c_str(), shown(caption).c_str(), MB_OK | MB_ICONERROR);
}
