// The VARN reader's messages in the system's boxes.
#include "win32/message_boxes_win32.h"

#include <commctrl.h>

#include <algorithm>

#include "dialog/dialog_core.h"
#include "platform/wide_text_win32.h"

namespace {

std::wstring shown(std::string_view bytes) {
    return utf16_from_utf8(display_utf8(bytes));
}

// Centres a task dialog on its owner (reference) as soon as it exists: the task dialog's own
// placement has been seen to leave a box of a conversion after the first elsewhere.
HRESULT CALLBACK centre_on_owner(HWND box, UINT notification, WPARAM, LPARAM, LONG_PTR reference) {
    const auto owner = reinterpret_cast<HWND>(reference);
    if (notification != TDN_CREATED || owner == nullptr)
        return S_OK;
    RECT over;
    RECT own;
    if (!GetWindowRect(owner, &over) || !GetWindowRect(box, &own))
        return S_OK;
    const LONG width = own.right - own.left;
    const LONG height = own.bottom - own.top;
    LONG left = (over.left + over.right - width) / 2;
    LONG top = (over.top + over.bottom - height) / 2;
    // Inside the work area of the owner's screen where it fits.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& work = monitor.rcWork;
        left = std::max(work.left, std::min(left, work.right - width));
        top = std::max(work.top, std::min(top, work.bottom - height));
    }
    SetWindowPos(box, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return S_OK;
}

}  // namespace

Win32ReaderBoxes::Win32ReaderBoxes(HWND owner) : owner_(owner) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);
}

WarningAnswer Win32ReaderBoxes::warning_box(std::string_view text) {
    const std::wstring content = shown(text);
    const std::wstring title = L"Error";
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
    config.pfCallback = centre_on_owner;
    config.lpCallbackData = reinterpret_cast<LONG_PTR>(warning_owner_);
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
