// The map window of the Windows dialog: a window of its own, owned by the converter dialog and
// opened beside it, that shows the picture of the map the last conversion wrote, scaled to fit
// with GDI, with its legend; the document's name is its caption. Closing it only hides it: the
// next conversion shows it again.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/map_window.h"

/// A Windows rectangle as the map window's placement rule takes it.
ScreenRect screen_rect(const RECT& r);

/// The screen row just below the report box of dialog (the converter dialog); its frame's bottom
/// when it has none.
int report_bottom(HWND dialog);

/// The window class of the map window.
inline constexpr wchar_t kMapWindowClass[] = L"YORLMapWindow";

class Win32MapWindow : public MapView {
  public:
    explicit Win32MapWindow(HINSTANCE instance);
    ~Win32MapWindow() override;
    Win32MapWindow(const Win32MapWindow&) = delete;
    Win32MapWindow& operator=(const Win32MapWindow&) = delete;

    /// The converter dialog: the owner of the window, which opens beside it.
    void belong_to(HWND dialog) { dialog_ = dialog; }
    void show_map(const MapPicture& map) override;
    void show_no_map(std::string_view line) override;
    /// The window, or null before the first map and after its owner ended.
    HWND window() const { return window_; }

  private:
    static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void paint(HWND window);
    // The legend's scroll bar: its range and page from the legend and the window's height.
    void update_legend_scroll();
    // A scroll bar request (SB_LINEDOWN, ...), and the legend's scroll to a row of pixels.
    void scroll_legend(int request);
    void scroll_legend_to(int top);

    HINSTANCE instance_;
    HWND dialog_ = nullptr;
    HWND window_ = nullptr;
    // The picture as a top-down device-independent bitmap: blue, green, red, each row padded to
    // four bytes.
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::vector<std::uint8_t> bits_;
    std::vector<LegendEntry> legend_;
    // How far the legend is scrolled, in pixels.
    int legend_top_ = 0;
    // Shown instead of a picture after a conversion without one.
    std::wstring no_picture_;
};
