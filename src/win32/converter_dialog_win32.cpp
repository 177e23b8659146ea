// The converter dialog on the Windows dialog manager.
#include "win32/converter_dialog_win32.h"

#include <shellapi.h>

#include "dialog/dialog_core.h"
#include "platform/wide_text_win32.h"
#include "win32/explorer_handoff_win32.h"

namespace {

constexpr wchar_t kOwnerClass[] = L"KOLTMapScn";

// While a batch runs: the timer that shows its progress, and the message that asks for a tick at
// once (the worker's at the batch's end).
constexpr UINT_PTR kBatchTimer = 1;
constexpr UINT kBatchTickMilliseconds = 100;
constexpr UINT kBatchWake = WM_APP + 1;
// While files from Explorer are gathered: the timer that starts their batch once no more came
// for a moment.
constexpr UINT_PTR kGatherTimer = 2;
constexpr UINT kGatherMilliseconds = 400;

// The paths of a drop, in UTF-8.
std::vector<std::string> dropped_files(HDROP drop) {
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(utf8_from_utf16(path));
    }
    return paths;
}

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
                const std::function<void(HWND)>& started, const DialogBatch::Convert& batch_convert,
                std::vector<std::string> paths, bool gather)
        : core_(chooser, commands, *this),
          started_(started),
          paths_(std::move(paths)),
          gathering_(gather) {
        core_.batch_convert = batch_convert;
    }
    // A batch still running stops after the file in progress and is waited for.
    ~Win32Dialog() override { core_.abandon_batch(); }

    void initialise(HWND window) {
        window_ = window;
        const HINSTANCE instance =
            reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
        SendMessageW(window, WM_SETICON, ICON_BIG,
                     reinterpret_cast<LPARAM>(program_icon(instance, SM_CXICON)));
        SendMessageW(window, WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(program_icon(instance, SM_CXSMICON)));
        DragAcceptFiles(window, TRUE);
        core_.start();
        if (started_)
            started_(window);
        if (gathering_)
            SetTimer(window_, kGatherTimer, kGatherMilliseconds, nullptr);
        else
            convert_paths(std::move(paths_));
    }
    void command(int id) {
        core_.command(id);
        // Files that came while a button's chooser or conversion ran.
        convert_pending();
    }

    void convert_paths(std::vector<std::string> paths) { core_.start_batch(std::move(paths)); }
    // Further files (from Explorer, also while the dialog was started from the Start menu):
    // gathered while the first ones are, else converted at once as a batch of their own, or once
    // the running batch, the open chooser or the button's conversion has ended.
    void add_paths(const std::vector<std::string>& paths) {
        if (gathering_) {
            paths_.insert(paths_.end(), paths.begin(), paths.end());
            SetTimer(window_, kGatherTimer, kGatherMilliseconds, nullptr);
            return;
        }
        pending_.insert(pending_.end(), paths.begin(), paths.end());
        convert_pending();
    }
    void timer(UINT_PTR id) {
        if (id != kGatherTimer) {
            batch_tick();
            return;
        }
        KillTimer(window_, kGatherTimer);
        gathering_ = false;
        // In the order of the folder they were chosen in, whatever order the starts came in.
        order_as_a_folder_lists(paths_);
        convert_paths(std::move(paths_));
    }
    void convert_pending() {
        if (pending_.empty() || core_.busy())
            return;
        std::vector<std::string> next;
        next.swap(pending_);
        order_as_a_folder_lists(next);
        convert_paths(std::move(next));
    }
    void drop(HDROP drop) {
        std::vector<std::string> paths = dropped_files(drop);
        DragFinish(drop);
        convert_paths(std::move(paths));
    }
    void batch_tick() {
        if (core_.batch_tick())
            convert_pending();
    }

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
    // PostMessageW may be called from any thread.
    void wake_batch() override { PostMessageW(window_, kBatchWake, 0, 0); }
    void set_batch_timer(bool running) override {
        if (running)
            SetTimer(window_, kBatchTimer, kBatchTickMilliseconds, nullptr);
        else
            KillTimer(window_, kBatchTimer);
    }
    void enable_commands(bool enabled) override {
        for (const DialogControl& control : kDialogControls) {
            if (control.id != ID_REPORT_BOX)
                EnableWindow(GetDlgItem(window_, control.id), enabled ? TRUE : FALSE);
        }
    }

    DialogCore core_;
    const std::function<void(HWND)>& started_;
    std::vector<std::string> paths_;
    // Gathering the first files from Explorer; the files that came during a batch.
    bool gathering_;
    std::vector<std::string> pending_;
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
        case WM_DROPFILES:
            if (auto* dialog = reinterpret_cast<Win32Dialog*>(GetWindowLongPtrW(window, DWLP_USER)))
                dialog->drop(reinterpret_cast<HDROP>(wparam));
            return TRUE;
        case WM_TIMER:
            if (auto* dialog = reinterpret_cast<Win32Dialog*>(GetWindowLongPtrW(window, DWLP_USER)))
                dialog->timer(wparam);
            return TRUE;
        case kBatchWake:
            if (auto* dialog = reinterpret_cast<Win32Dialog*>(GetWindowLongPtrW(window, DWLP_USER)))
                dialog->batch_tick();
            return TRUE;
        case kAddPathsMessage:
            if (auto* dialog = reinterpret_cast<Win32Dialog*>(GetWindowLongPtrW(window, DWLP_USER)))
                dialog->add_paths(*reinterpret_cast<const std::vector<std::string>*>(lparam));
            return TRUE;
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
                             ConverterCommands& commands, const std::function<void(HWND)>& started,
                             const DialogBatch::Convert& batch_convert,
                             std::vector<std::string> paths, bool gather) {
    Win32Dialog dialog(chooser, commands, started, batch_convert, std::move(paths), gather);
    return DialogBoxParamW(instance, MAKEINTRESOURCEW(kDialogResource), owner,
                           converter_dialog_proc, reinterpret_cast<LPARAM>(&dialog));
}

std::vector<std::string> program_arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (argv == nullptr)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(utf8_from_utf16(argv[i]));
    LocalFree(argv);
    return arguments;
}
