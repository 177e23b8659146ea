// "Convert to YORL" on several files in Explorer starts the program once for each file. The
// first one started so becomes the dialog that converts them all as one batch; each later one
// hands its files over to it and ends. A named mutex orders the starts, so that a later start
// looks for the first one's window only once that window exists.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#include <vector>

/// The option of the Explorer verb's command line: "yorl-converter.exe --add FILE".
inline constexpr char kAddOption[] = "--add";

/// The window class of the hidden window that takes further files.
inline constexpr wchar_t kHandoffWindowClass[] = L"YORLConverterHandoff";

/// The message the dialog is sent with further files: lparam points to the
/// std::vector<std::string> of their paths, valid during the call.
inline constexpr UINT kAddPathsMessage = WM_APP + 2;

/// Encodes paths for WM_COPYDATA (each UTF-16 path ended by a zero), and back; an encoding that
/// is not one gives no paths.
std::wstring handoff_payload(const std::vector<std::string>& paths);
std::vector<std::string> paths_of_payload(const void* data, std::size_t bytes);

class ExplorerHandoff {
  public:
    /// Waits (a few seconds at most) for the starts before this one to set up.
    explicit ExplorerHandoff(HINSTANCE instance);
    ~ExplorerHandoff();
    ExplorerHandoff(const ExplorerHandoff&) = delete;
    ExplorerHandoff& operator=(const ExplorerHandoff&) = delete;

    /// Hands paths over to a dialog that an earlier "Convert to YORL" started, if one runs and
    /// takes them: this start then has nothing more to do.
    bool pass_to_running(const std::vector<std::string>& paths);

    /// Makes this start the one that takes the files of later starts, and lets them go on.
    void take_further_paths();

    /// From now on further paths go to dialog with kAddPathsMessage; those that came before go
    /// at once.
    void deliver_to(HWND dialog);

  private:
    static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    // False when the dialog has ended.
    bool received(std::vector<std::string> paths);

    HINSTANCE instance_;
    HANDLE mutex_ = nullptr;
    bool holds_mutex_ = false;
    HWND window_ = nullptr;
    HWND dialog_ = nullptr;
    std::vector<std::string> early_;
};
