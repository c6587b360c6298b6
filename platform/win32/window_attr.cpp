// window_attr.cpp: per-window attributes and default handling: Get/SetWindowLongA
// (GWL_USERDATA, GWL_WNDPROC, GWL_STYLE, GWL_EXSTYLE), the window text,
// DefWindowProcA and BeginPaint/EndPaint.
//
// There is no real drawing surface: BeginPaint hands out a placeholder device
// context and validates the window, so WM_PAINT stops coming until the window
// is shown again or resized. DefWindowProcA destroys a window on WM_CLOSE.
#include "w32_internal.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" {

// Reads and writes the attributes kept in a window's record and supplies the default message
// handling. Setters change the stored value without sending a message. Painting rests on two
// flags: BeginPaint clears needspaint, which makes w32_window_needing_paint pass the window over,
// and sets painting until EndPaint. DefWindowProcA runs that pair for WM_PAINT, so a window that
// leaves painting to it is not asked again and again.
LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong) {
    W32Window* w = w32_checked_window(hWnd, "SetWindowLongA");
    if (w == nullptr) return 0;
    LONG old = 0;
    switch (nIndex) {
        case GWL_USERDATA:
            old = static_cast<LONG>(w->userdata);
            w->userdata = dwNewLong;
            break;
        case GWL_WNDPROC:
            // w32_send calls the stored procedure without a null test, so zero must not get into
            // the record.
            if (dwNewLong == 0) break;
            old = static_cast<LONG>(reinterpret_cast<std::intptr_t>(w->proc));
            w->proc = reinterpret_cast<WNDPROC>(static_cast<std::intptr_t>(dwNewLong));
            break;
        case GWL_STYLE:
            old = static_cast<LONG>(w->style);
            // Replaces all the bits, WS_VISIBLE included. The frame is computed from the style, so
            // the client area can change while the outer rectangle stays as it is.
            w->style = static_cast<DWORD>(dwNewLong);
            break;
        case GWL_EXSTYLE:
            old = static_cast<LONG>(w->exstyle);
            w->exstyle = static_cast<DWORD>(dwNewLong);
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
    }
    // The old value may itself be 0; clearing the last error lets a caller tell that from a
    // failure.
    SetLastError(ERROR_SUCCESS);
    return old;
}

LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex) {
    W32Window* w = w32_checked_window(hWnd, "GetWindowLongA");
    if (w == nullptr) return 0;
    switch (nIndex) {
        case GWL_USERDATA: return static_cast<LONG>(w->userdata);
        case GWL_WNDPROC: return static_cast<LONG>(reinterpret_cast<std::intptr_t>(w->proc));
        case GWL_STYLE: return static_cast<LONG>(w->style);
        case GWL_EXSTYLE: return static_cast<LONG>(w->exstyle);
        // Success leaves the last error as it was, unlike in SetWindowLongA.
        default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
}

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    W32Window* w = w32_checked_window(hWnd, "SetWindowTextA");
    if (w == nullptr) return FALSE;
    // Text longer than 255 characters is cut to fit with its terminator; null empties it.
    std::snprintf(w->text, sizeof w->text, "%s", lpString ? lpString : "");
    return TRUE;
}

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    W32Window* w = w32_checked_window(hWnd, "GetWindowTextA");
    if (lpString == nullptr || nMaxCount <= 0) return 0;
    // Terminated before the window test, so a call on a dead handle still leaves an empty string
    // in the buffer.
    lpString[0] = '\0';
    if (w == nullptr) return 0;
    std::size_t n = std::strlen(w->text);
    // Keeps one place for the terminator: with nMaxCount 5 and the text "Window", n drops from 6
    // to 4, and "Wind" is copied and 4 returned.
    if (n > static_cast<std::size_t>(nMaxCount - 1)) n = static_cast<std::size_t>(nMaxCount - 1);
    std::memcpy(lpString, w->text, n);
    lpString[n] = '\0';
    return static_cast<int>(n);
}

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM, LPARAM) {
    if (w32_checked_window(hWnd, "DefWindowProcA") == nullptr) return 0;
    switch (Msg) {
        // CreateWindowExA abandons the window on zero, so a procedure that passes this message on
        // depends on TRUE here.
        case WM_NCCREATE: return TRUE;
        case WM_CLOSE: DestroyWindow(hWnd); return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            if (BeginPaint(hWnd, &ps)) EndPaint(hWnd, &ps);
            return 0;
        }
        default: return 0;
    }
}

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    W32Window* w = w32_checked_window(hWnd, "BeginPaint");
    if (w == nullptr || lpPaint == nullptr) return nullptr;
    if constexpr (w32_checks)
        if (w->painting) w32_check_failed("BeginPaint: window %p is already painting", static_cast<void*>(hWnd));
    // Cleared at the start rather than in EndPaint, so a resize during painting sets the flag
    // again and leads to another WM_PAINT.
    w->needspaint = false;
    w->painting = true;
    POINT s = w32_client_size(*w);
    *lpPaint = PAINTSTRUCT{};
    // Any non-null value will do: nothing draws through it.
    lpPaint->hdc = reinterpret_cast<HDC>(hWnd);
    lpPaint->fErase = FALSE;
    // No partial update region is tracked: the rectangle to paint is the whole client area.
    lpPaint->rcPaint = RECT{0, 0, s.x, s.y};
    return lpPaint->hdc;
}

BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    W32Window* w = w32_checked_window(hWnd, "EndPaint");
    if (w == nullptr || lpPaint == nullptr) return FALSE;
    if constexpr (w32_checks)
        if (!w->painting) w32_check_failed("EndPaint: window %p has no BeginPaint", static_cast<void*>(hWnd));
    w->painting = false;
    return TRUE;
}

}  // extern "C"
