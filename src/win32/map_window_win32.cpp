// The map window of the Windows dialog.
#include "win32/map_window_win32.h"

#include <algorithm>
#include <string>

#include "dialog/dialog_core.h"
#include "platform/wide_text_win32.h"
#include "win32/window_owner_win32.h"

namespace {

constexpr int kLegendWidth = 230;
// The height of a legend row and the step of a line scroll. The swatch, 14 pixels high and drawn 2
// below the row's top, leaves 2 pixels free under it.
constexpr int kLegendLine = 18;
constexpr int kMargin = 8;

COLORREF colour_ref(Rgb c) {
    return RGB(c.r, c.g, c.b);
}

}  // namespace

// Measured in screen coordinates, as map_window_place gets it along with the other rectangles. A
// dialog without a report box gives its own bottom edge, and no dialog gives 0.
int report_bottom(HWND dialog) {
    RECT box{0, 0, 0, 0};
    if (dialog == nullptr)
        return 0;
    if (const HWND report = GetDlgItem(dialog, ID_REPORT_BOX))
        GetWindowRect(report, &box);
    else
        GetWindowRect(dialog, &box);
    return static_cast<int>(box.bottom);
}

ScreenRect screen_rect(const RECT& r) {
    return ScreenRect{static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
                      static_cast<int>(r.bottom)};
}

// Registers the class only; the window is created by the first show_map. A system colour index
// plus one stands for a background brush, which the class need not free.
Win32MapWindow::Win32MapWindow(HINSTANCE instance) : instance_(instance) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = kMapWindowClass;
    RegisterClassExW(&window_class);
}

// When the dialog was destroyed first, it took this window along, and WM_DESTROY has already set
// window_ to null.
Win32MapWindow::~Win32MapWindow() {
    if (window_ != nullptr)
        DestroyWindow(window_);
}

// Copies the picture and the legend into members, since paint runs again whenever the window needs
// it, long after map may be gone.
void Win32MapWindow::show_map(const MapPicture& map) {
    const Picture& p = map.picture;
    width_ = p.width;
    height_ = p.height;
    // Each row of a DIB fills a multiple of 4 bytes. A width of 5 takes 15 bytes of pixels: 15 + 3
    // = 18, rounded down to 16; a width of 4 stays at 12.
    const std::size_t stride = (static_cast<std::size_t>(width_) * 3 + 3) & ~std::size_t{3};
    bits_.assign(stride * static_cast<std::size_t>(height_), 0);
    for (std::int32_t y = 0; y < height_; ++y) {
        std::uint8_t* out = bits_.data() + stride * static_cast<std::size_t>(y);
        for (std::int32_t x = 0; x < width_; ++x) {
            // A 24-bit DIB holds blue, green, red in this order. The padding at the row's end
            // keeps the zeros of assign.
            const Rgb c = p.at(x, y);
            *out++ = c.b;
            *out++ = c.g;
            *out++ = c.r;
        }
    }
    legend_ = map.legend;
    // Otherwise the line of an earlier show_no_map would be drawn across the new picture.
    no_picture_.clear();
    const std::wstring caption = utf16_from_utf8(display_utf8(map.document_name));
    if (window_ == nullptr) {
        // The first time, beside the dialog, which may move once (map_window_place).
        RECT dialog{0, 0, 0, 0};
        if (dialog_ != nullptr)
            GetWindowRect(dialog_, &dialog);
        // The whole screen stands in if the system does not give the work area.
        RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        const MapWindowPlace place =
            map_window_place(screen_rect(dialog), report_bottom(dialog_), screen_rect(work));
        if (dialog_ != nullptr) {
            SetWindowPos(dialog_, nullptr, place.dialog.left, place.dialog.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        const ScreenRect& at = place.map;
        // With dialog_ as its owner, the window stays above the dialog and is destroyed with it.
        // The this pointer is passed for window_proc, which looks up its object through
        // window_owner.
        window_ = CreateWindowExW(
            0, kMapWindowClass, caption.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VSCROLL,
            at.left, at.top, at.width(), at.height(), dialog_, nullptr, instance_, this);
        // window_ stays null, so the next show_map tries to create the window again.
        if (window_ == nullptr)
            return;
    } else {
        SetWindowTextW(window_, caption.c_str());
        InvalidateRect(window_, nullptr, TRUE);
    }
    // A new legend starts at its top; the scroll range is then set from the new number of entries.
    legend_top_ = 0;
    update_legend_scroll();
    // Leaves the focus where it is, in the dialog for instance, and brings back a window that
    // WM_CLOSE has hidden.
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    UpdateWindow(window_);
}

// Replaces an earlier map only: with no window yet, none is opened, and a hidden one stays hidden.
void Win32MapWindow::show_no_map(std::string_view line) {
    if (window_ == nullptr)
        return;
    // A size of zero makes paint skip the picture, so the emptied bits_ is not read.
    width_ = 0;
    height_ = 0;
    bits_.clear();
    legend_.clear();
    legend_top_ = 0;
    update_legend_scroll();
    no_picture_ = utf16_from_utf8(line);
    SetWindowTextW(window_, L"No picture");
    InvalidateRect(window_, nullptr, TRUE);
}

LRESULT CALLBACK Win32MapWindow::window_proc(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam) {
    auto* self = window_owner<Win32MapWindow>(window, message, lparam);
    if (self != nullptr) {
        switch (message) {
            case WM_PAINT:
                self->paint(window);
                return 0;
            case WM_SIZE:
                self->update_legend_scroll();
                InvalidateRect(window, nullptr, TRUE);
                return 0;
            case WM_VSCROLL:
                self->scroll_legend(LOWORD(wparam));
                return 0;
            // A full notch of 120 moves the legend by 120 * 3 * 18 / 120 = 54 pixels, up for a
            // positive delta. Multiplying before dividing keeps the small steps of fine wheels: a
            // delta of 30 moves it by 13 pixels instead of 0.
            case WM_MOUSEWHEEL:
                // Three lines for each notch of the wheel.
                self->scroll_legend_to(self->legend_top_ - GET_WHEEL_DELTA_WPARAM(wparam) * 3 *
                                                               kLegendLine / WHEEL_DELTA);
                return 0;
            case WM_CLOSE:
                // Closed, it only hides: the next conversion shows it again.
                ShowWindow(window, SW_HIDE);
                return 0;
            // Forgetting the handle keeps the destructor from destroying the window a second time
            // and lets show_map create a new one.
            case WM_DESTROY:
                // With its owner, the dialog.
                self->window_ = nullptr;
                break;
            default:
                break;
        }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Sets the scroll range from the legend and the window's height, and brings legend_top_ back into
// it. Call it after a change to either one or to legend_top_.
void Win32MapWindow::update_legend_scroll() {
    if (window_ == nullptr)
        return;
    RECT client;
    GetClientRect(window_, &client);
    // The scroll bar shows only while the legend is taller than the window.
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // The last pixel, counted from 0. Ten entries give 10 * 18 + 16 - 1 = 195, so 196 pixels in
    // all; in a client area 100 high, legend_top_ can then reach 96, and in one 300 high it stays
    // 0.
    info.nMax = static_cast<int>(legend_.size()) * kLegendLine + 2 * kMargin - 1;
    info.nPage = static_cast<UINT>(std::max(0, static_cast<int>(client.bottom)));
    legend_top_ =
        std::clamp(legend_top_, 0, std::max(0, info.nMax + 1 - static_cast<int>(info.nPage)));
    info.nPos = legend_top_;
    SetScrollInfo(window_, SB_VERT, &info, TRUE);
}

void Win32MapWindow::scroll_legend(int request) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(window_, SB_VERT, &info);
    int top = legend_top_;
    switch (request) {
        case SB_LINEUP:
            top -= kLegendLine;
            break;
        case SB_LINEDOWN:
            top += kLegendLine;
            break;
        case SB_PAGEUP:
            top -= static_cast<int>(info.nPage);
            break;
        case SB_PAGEDOWN:
            top += static_cast<int>(info.nPage);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // The 32-bit position from GetScrollInfo; the one in the message's wparam has only 16
            // bits.
            top = info.nTrackPos;
            break;
        case SB_TOP:
            top = 0;
            break;
        case SB_BOTTOM:
            // Further than the legend can scroll; update_legend_scroll cuts it back to the last
            // full page.
            top = info.nMax;
            break;
        default:
            return;
    }
    scroll_legend_to(top);
}

// Takes any value, since update_legend_scroll clamps it. The comparison comes after that, so
// scrolling up at the top causes no repaint and no flicker.
void Win32MapWindow::scroll_legend_to(int top) {
    const int before = legend_top_;
    legend_top_ = top;
    update_legend_scroll();
    if (legend_top_ != before)
        InvalidateRect(window_, nullptr, TRUE);
}

void Win32MapWindow::paint(HWND window) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    // Three margins: left of the picture, between picture and legend, and right of the legend. A
    // client area 800 wide leaves 800 - 230 - 24 = 546 for the picture.
    const int room_width = std::max(0, static_cast<int>(client.right) - kLegendWidth - 3 * kMargin);
    const int room_height = std::max(0, static_cast<int>(client.bottom) - 2 * kMargin);
    if (width_ > 0 && height_ > 0 && room_width > 0 && room_height > 0) {
        // Scaled to fit, keeping its proportions.
        int w = room_width;
        // Tries the full width first, then the full height if that is too tall. In a room of 546
        // by 384, a 200 by 100 picture becomes 546 by 273; a 100 by 200 one would be 1092 high, so
        // it becomes 192 by 384. The long long products avoid overflow.
        int h = static_cast<int>(static_cast<long long>(height_) * w / width_);
        if (h > room_height) {
            h = room_height;
            w = static_cast<int>(static_cast<long long>(width_) * h / height_);
        }
        const int x = kMargin + (room_width - w) / 2;
        const int y = kMargin + (room_height - h) / 2;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width_;
        // show_map stores the top row first; a positive height would show the picture upside down.
        info.bmiHeader.biHeight = -height_;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        // Enlarged, each square stays a sharp block; reduced, neighbouring pixels are averaged.
        SetStretchBltMode(dc, w >= width_ ? COLORONCOLOR : HALFTONE);
        // Windows asks for the brush origin to be set after HALFTONE is chosen, or brushes may be
        // misaligned.
        SetBrushOrgEx(dc, 0, 0, nullptr);
        StretchDIBits(dc, x, y, w, h, 0, 0, width_, height_, bits_.data(), &info, DIB_RGB_COLORS,
                      SRCCOPY);
    }
    // The legend: a swatch and its meaning on each line.
    const int left = static_cast<int>(client.right) - kLegendWidth - kMargin;
    const auto font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    const HGDIOBJ old_font = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    if (!no_picture_.empty()) {
        RECT line = client;
        // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX draws an ampersand as
        // it is instead of underlining the next letter.
        DrawTextW(dc, no_picture_.c_str(), static_cast<int>(no_picture_.size()), &line,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // The legend scrolls, the picture stays.
    int top = kMargin - legend_top_;
    for (const LegendEntry& e : legend_) {
        // A black square of 14 pixels, then the colour in the inner 12, which leaves a border one
        // pixel wide, so that pale colours stand out too.
        RECT swatch{left, top + 2, left + 14, top + 16};
        FillRect(dc, &swatch, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        InflateRect(&swatch, -1, -1);
        const HBRUSH brush = CreateSolidBrush(colour_ref(e.colour));
        FillRect(dc, &swatch, brush);
        // Each row creates its own brush, which would leak at every repaint if kept; the stock
        // brush and font need no deletion.
        DeleteObject(brush);
        const std::wstring text = utf16_from_utf8(e.meaning);
        TextOutW(dc, left + 20, top + 2, text.c_str(), static_cast<int>(text.size()));
        top += kLegendLine;
    }
    // The device context gets its own font back before EndPaint releases it.
    SelectObject(dc, old_font);
    EndPaint(window, &ps);
}
