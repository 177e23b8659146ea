// The object behind a window of one of the program's own window classes.
#pragma once

#include <windows.h>

/// The object that created window, passed as its creation parameter: kept in the window's user
/// data from WM_NCCREATE on, so that its window procedure can reach it; null before that.
template <class Owner>
Owner* window_owner(HWND window, UINT message, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    return reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}
