// The converter dialog on the Windows dialog manager.
#include "win32/converter_dialog_win32.h"

#include "platform/wide_text_win32.h"
#include "shell/dialog_core.h"

namespace {

constexpr wchar_t kOwnerClass[] = L"KOLTMapScn";

// The program icon's picture of the size the system shows for metric (SM_CXICON: the caption's
// and the task switcher's, SM_CXSMICON: the small one), scaled by the system when the icon has
// no such picture.
HICON program_icon(HINSTANCE instance, int metric) {
    const int side = GetSystemMetrics(metric);
    return static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, side, side, LR_SHARED));
}

// The dialog window and the core's view of it; lives on the stack of run_converter_dialog.
class Win32Dialog : public DialogView {
  public:
    Win32Dialog(FileChooser& chooser, ConverterCommands& commands,
                const std::function<void(HWND)>& started)
        : core_(chooser, commands, *this), started_(started) {}

    void initialise(HWND window) {
        window_ = window;
        const HINSTANCE instance =
            reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
        SendMessageW(window, WM_SETICON, ICON_BIG,
                     reinterpret_cast<LPARAM>(program_icon(instance, SM_CXICON)));
        SendMessageW(window, WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(program_icon(instance, SM_CXSMICON)));
        core_.start();
        if (started_)
            started_(window);
    }
    void command(int id) { core_.command(id); }

  private:
    void show_caption(std::string_view file_name) override {
        SetWindowTextW(window_, utf16_from_utf8(file_name).c_str());
    }
    void show_report(std::string_view report) override {
        // The edit box breaks lines at "\r\n" only.
        const std::wstring text = utf16_from_utf8(with_line_breaks(display_utf8(report), "\r\n"));
        SetDlgItemTextW(window_, ID_REPORT_BOX, text.c_str());
    }
    void end_dialog(int result) override { EndDialog(window_, result); }

    DialogCore core_;
    const std::function<void(HWND)>& started_;
    HWND window_ = nullptr;
};

INT_PTR CALLBACK converter_dialog_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrW(window, DWLP_USER, lparam);
            reinterpret_cast<Win32Dialog*>(lparam)->initialise(window);
            break;
        case WM_COMMAND:
            // Told apart by the control id alone, whatever the notification.
            if (auto* dialog = reinterpret_cast<Win32Dialog*>(GetWindowLongPtrW(window, DWLP_USER)))
                dialog->command(LOWORD(wparam));
            break;
        default:
            break;
    }
    // Also for the messages acted on: the dialog manager does the rest.
    return FALSE;
}

}  // namespace

HWND create_owner_window(HINSTANCE instance) {
    WNDCLASSEXW owner_class{};
    owner_class.cbSize = sizeof owner_class;
    owner_class.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    owner_class.lpfnWndProc = DefWindowProcW;
    owner_class.hInstance = instance;
    owner_class.hIcon = program_icon(instance, SM_CXICON);
    owner_class.hIconSm = program_icon(instance, SM_CXSMICON);
    owner_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    owner_class.lpszClassName = kOwnerClass;
    RegisterClassExW(&owner_class);
    return CreateWindowExW(0, kOwnerClass, L"", WS_OVERLAPPEDWINDOW, 1, 1, 1, 1, nullptr, nullptr,
                           instance, nullptr);
}

INT_PTR run_converter_dialog(HINSTANCE instance, HWND owner, FileChooser& chooser,
                             ConverterCommands& commands,
                             const std::function<void(HWND)>& started) {
    Win32Dialog dialog(chooser, commands, started);
    return DialogBoxParamW(instance, MAKEINTRESOURCEW(kDialogResource), owner,
                           converter_dialog_proc, reinterpret_cast<LPARAM>(&dialog));
}
