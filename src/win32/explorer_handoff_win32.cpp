// The files of several "Convert to YORL" starts, gathered in one dialog.
#include "win32/explorer_handoff_win32.h"

#include "platform/wide_text_win32.h"
#include "win32/window_owner_win32.h"

namespace {

// The mutex of the current user's session that orders the starts.
constexpr wchar_t kMutexName[] = L"Local\\YORLConverterHandoff";
// How long a start waits for the one before it to set up, and for a running dialog to take its
// files.
constexpr DWORD kWaitMilliseconds = 10000;
// What marks the data of WM_COPYDATA as paths for this program.
constexpr ULONG_PTR kPayloadMark = 0x59524C31;

}  // namespace

// Two paths "A" and "BC" become five units: A, 0, B, C, 0. An empty list gives an empty payload,
// which paths_of_payload reads back as no paths.
std::wstring handoff_payload(const std::vector<std::string>& paths) {
    std::wstring payload;
    for (const std::string& path : paths) {
        payload += utf16_from_utf8(path);
        payload.push_back(L'\0');
    }
    return payload;
}

// A size that is not a whole number of wchar_t units, or text without a final zero, is refused as
// a whole rather than read in part.
std::vector<std::string> paths_of_payload(const void* data, std::size_t bytes) {
    std::vector<std::string> paths;
    if (data == nullptr || bytes % sizeof(wchar_t) != 0)
        return paths;
    const std::wstring_view text(static_cast<const wchar_t*>(data), bytes / sizeof(wchar_t));
    if (text.empty() || text.back() != L'\0')
        return paths;
    // The final zero checked above means that find succeeds for each start inside the text, so end
    // is a real index and start moves past it. An empty piece between two zeros is skipped.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find(L'\0', start);
        if (end > start)
            paths.push_back(utf8_from_utf16(text.substr(start, end - start)));
        start = end + 1;
    }
    return paths;
}

// An abandoned mutex counts as held: the wait gives ownership also when the earlier holder ended
// without a release. After a timeout the start goes on without the mutex, and holds_mutex_ stays
// false.
ExplorerHandoff::ExplorerHandoff(HINSTANCE instance) : instance_(instance) {
    mutex_ = CreateMutexW(nullptr, FALSE, kMutexName);
    if (mutex_ != nullptr) {
        const DWORD waited = WaitForSingleObject(mutex_, kWaitMilliseconds);
        holds_mutex_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
}

// The mutex is still held here when pass_to_running succeeded, since take_further_paths then never
// ran to release it.
ExplorerHandoff::~ExplorerHandoff() {
    if (window_ != nullptr)
        DestroyWindow(window_);
    if (holds_mutex_)
        ReleaseMutex(mutex_);
    if (mutex_ != nullptr)
        CloseHandle(mutex_);
}

// The receiver's window is message-only, so the search names HWND_MESSAGE as the parent. False,
// also when the receiver hangs or refuses, makes the caller open a dialog of its own.
bool ExplorerHandoff::pass_to_running(const std::vector<std::string>& paths) {
    const HWND running = FindWindowExW(HWND_MESSAGE, nullptr, kHandoffWindowClass, nullptr);
    if (running == nullptr)
        return false;
    const std::wstring payload = handoff_payload(paths);
    COPYDATASTRUCT data{};
    data.dwData = kPayloadMark;
    data.cbData = static_cast<DWORD>(payload.size() * sizeof(wchar_t));
    data.lpData = const_cast<wchar_t*>(payload.data());
    DWORD_PTR taken = 0;
    // Two answers are needed: a nonzero result says that the message was processed in time, and
    // taken carries what window_proc returned.
    return SendMessageTimeoutW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                               SMTO_ABORTIFHUNG, kWaitMilliseconds, &taken) != 0 &&
           taken == TRUE;
}

void ExplorerHandoff::take_further_paths() {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = instance_;
    window_class.lpszClassName = kHandoffWindowClass;
    RegisterClassExW(&window_class);
    window_ = CreateWindowExW(0, kHandoffWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              instance_, this);
    // Released only after the window is created, so that a start waiting in its constructor finds
    // the window in pass_to_running.
    if (holds_mutex_) {
        ReleaseMutex(mutex_);
        holds_mutex_ = false;
    }
}

void ExplorerHandoff::deliver_to(HWND dialog) {
    dialog_ = dialog;
    // dialog_ is set first, so received now sends the early paths on instead of storing them
    // again.
    if (!early_.empty()) {
        std::vector<std::string> paths;
        paths.swap(early_);
        static_cast<void>(received(std::move(paths)));
    }
}

// Until deliver_to names a dialog, paths wait in early_ and count as taken, so the sending start
// can end.
bool ExplorerHandoff::received(std::vector<std::string> paths) {
    if (dialog_ == nullptr) {
        early_.insert(early_.end(), paths.begin(), paths.end());
        return true;
    }
    if (!IsWindow(dialog_))
        return false;
    // SendMessageW returns only after the dialog has handled the message, so a pointer to the
    // local vector is enough.
    SendMessageW(dialog_, kAddPathsMessage, 0, reinterpret_cast<LPARAM>(&paths));
    return true;
}

LRESULT CALLBACK ExplorerHandoff::window_proc(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
    auto* self = window_owner<ExplorerHandoff>(window, message, lparam);
    if (message == WM_COPYDATA && self != nullptr) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
        if (data == nullptr || data->dwData != kPayloadMark)
            return FALSE;
        // The sender's data is valid only during this message, so it is decoded into strings of
        // our own. The value returned below reaches pass_to_running as taken.
        std::vector<std::string> paths = paths_of_payload(data->lpData, data->cbData);
        if (paths.empty())
            return FALSE;
        return self->received(std::move(paths)) ? TRUE : FALSE;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}
