// window_pos.cpp: window geometry and visibility: the fixed non-client frame,
// AdjustWindowRect(Ex), SetWindowPos, MoveWindow, GetWindowRect, GetClientRect,
// ShowWindow, IsWindowVisible.
//
// Geometry is kept as the outer rectangle; the client area is that rectangle
// less the frame, never smaller than zero. A change of position sends WM_MOVE
// (client origin, screen coordinates for top-level windows) and then a change
// of size WM_SIZE (client size), as DefWindowProc does on Windows; a size
// change or a show marks the window for WM_PAINT.
#include "w32_internal.h"
#include "win32_host.h"

namespace {

// Turns the stored outer rectangle into client origin, client size and screen rectangle, and back,
// and changes position and visibility. The frame is worked out from style and these metrics at
// each use and never stored, so a change of either shows at once in the results. SetWindowPos
// compares client geometry before and after to decide which messages to send, and leaves showing
// and hiding to ShowWindow. Both mark the record for painting before they send, because a handler
// may destroy the window.
Win32HostFrameMetrics g_metrics{3, 20, 16};

// WM_MOVE and WM_SIZE carry two 16-bit halves. Unclamped, a position of 40000 would read back as
// -25536; here it becomes 32767.
LONG clamp16(LONG v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

}  // namespace

// Screen position of the client area's top-left corner.
POINT w32_client_origin(const W32Window& w) {
    RECT f = w32_frame(w.style, w.exstyle);
    POINT p{w.rect.left + f.left, w.rect.top + f.top};
    // A child's rectangle starts at its parent's client corner, so the parent's origin is added,
    // recursively, until a top-level window ends the chain.
    if (w.style & WS_CHILD)
        if (W32Window* parent = w32_window(w.owner)) {
            POINT o = w32_client_origin(*parent);
            p.x += o.x;
            p.y += o.y;
        }
    return p;
}

POINT w32_client_size(const W32Window& w) {
    RECT f = w32_frame(w.style, w.exstyle);
    // With the initial metrics, a captioned tool window of 288 x 256 has a client area of 282 x
    // 234: 3 comes off each side, 19 off the top and 3 off the bottom.
    LONG cw = w.rect.right - w.rect.left - f.left - f.right;
    LONG ch = w.rect.bottom - w.rect.top - f.top - f.bottom;
    return POINT{cw > 0 ? cw : 0, ch > 0 ? ch : 0};
}

RECT w32_frame(DWORD style, DWORD exstyle) {
    int border = 0, caption = 0;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be compared; a plain
    // non-zero test would give a caption to a window with just a border.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        border = g_metrics.border;
        caption = (exstyle & WS_EX_TOOLWINDOW) ? g_metrics.toolcaption : g_metrics.caption;
    } else if (style & (WS_DLGFRAME | WS_THICKFRAME)) {
        border = g_metrics.border;
    } else if (style & WS_BORDER) {
        border = 1;
    }
    // The caption adds to the top edge only.
    return RECT{border, border + caption, border, border};
}

extern "C" {

void Win32Host_GetFrameMetrics(Win32HostFrameMetrics* metrics) {
    if (metrics) *metrics = g_metrics;
}

void Win32Host_SetFrameMetrics(const Win32HostFrameMetrics* metrics) {
    if (metrics == nullptr) return;
    // Limits each metric to 0 to 1000. A negative one would make the client area larger than the
    // window.
    auto sane = [](int v) { return v < 0 ? 0 : v > 1000 ? 1000 : v; };
    // Existing windows take the new frame at once; their outer rectangles stay, and no WM_SIZE is
    // sent.
    g_metrics = Win32HostFrameMetrics{sane(metrics->border), sane(metrics->caption), sane(metrics->toolcaption)};
}

BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL, DWORD dwExStyle) {
    if (lpRect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The reverse of w32_client_size. For a captioned tool window, a client area of 0, 0, 288, 256
    // becomes -3, -19, 291, 259, which is 294 x 278 outside. The menu argument adds nothing.
    RECT f = w32_frame(dwStyle, dwExStyle);
    lpRect->left -= f.left;
    lpRect->top -= f.top;
    lpRect->right += f.right;
    lpRect->bottom += f.bottom;
    return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu) {
    return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
    W32Window* w = w32_checked_window(hWnd, "GetWindowRect");
    if (w == nullptr || lpRect == nullptr) return FALSE;
    RECT f = w32_frame(w->style, w->exstyle);
    // Goes through the client origin because that is already in screen coordinates for a child
    // too; taking the frame off again gives the outer corner.
    POINT o = w32_client_origin(*w);
    *lpRect = RECT{o.x - f.left, o.y - f.top, o.x - f.left + (w->rect.right - w->rect.left),
                   o.y - f.top + (w->rect.bottom - w->rect.top)};
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
    W32Window* w = w32_checked_window(hWnd, "GetClientRect");
    if (w == nullptr || lpRect == nullptr) return FALSE;
    POINT s = w32_client_size(*w);
    *lpRect = RECT{0, 0, s.x, s.y};
    return TRUE;
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND, int X, int Y, int cx, int cy, UINT uFlags) {
    W32Window* w = w32_checked_window(hWnd, "SetWindowPos");
    if (w == nullptr) return FALSE;
    // Measured before the rectangle changes, since the messages below depend on the difference.
    POINT oldorigin = w32_client_origin(*w), oldsize = w32_client_size(*w);
    LONG width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    if (!(uFlags & SWP_NOSIZE)) {
        // Negative sizes become zero, which keeps right and bottom from falling below left and
        // top.
        width = cx > 0 ? clamp16(cx) : 0;
        height = cy > 0 ? clamp16(cy) : 0;
    }
    LONG left = (uFlags & SWP_NOMOVE) ? w->rect.left : clamp16(X);
    LONG top = (uFlags & SWP_NOMOVE) ? w->rect.top : clamp16(Y);
    w->rect = RECT{left, top, left + width, top + height};
    POINT neworigin = w32_client_origin(*w), newsize = w32_client_size(*w);
    // Must precede the sends: w may dangle once a handler has run, so from there on only the
    // handle and the copied values are used.
    if (newsize.x != oldsize.x || newsize.y != oldsize.y) w->needspaint = true;
    if (neworigin.x != oldorigin.x || neworigin.y != oldorigin.y)
        w32_send(hWnd, WM_MOVE, 0, MAKELPARAM(neworigin.x, neworigin.y));
    // The WM_MOVE handler may have destroyed the window, hence the new look-up here and before
    // each later step.
    if ((newsize.x != oldsize.x || newsize.y != oldsize.y) && w32_window(hWnd))
        w32_send(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(newsize.x, newsize.y));
    if ((uFlags & SWP_SHOWWINDOW) && w32_window(hWnd)) ShowWindow(hWnd, SW_SHOWNA);
    if ((uFlags & SWP_HIDEWINDOW) && w32_window(hWnd)) ShowWindow(hWnd, SW_HIDE);
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | (bRepaint ? 0 : SWP_NOREDRAW));
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    W32Window* w = w32_checked_window(hWnd, "ShowWindow");
    if (w == nullptr) return FALSE;
    bool was = (w->style & WS_VISIBLE) != 0;
    bool show = nCmdShow != SW_HIDE;
    // Asking for the present state sends nothing and marks nothing. A window being destroyed
    // cannot be made visible again.
    if (show != was && !w->destroying) {
        if (show) {
            w->style |= WS_VISIBLE;
            w->needspaint = true;
        } else {
            w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        }
        // The record is updated first, so the handler sees the new state; w is not used
        // afterwards.
        w32_send(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    }
    // Reports the visibility before the call, not success.
    return was ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hWnd) {
    // Uses the plain look-up, so a dead handle gives FALSE without a check report or a last error.
    // Only the window's own bit counts, not its parent's.
    W32Window* w = w32_window(hWnd);
    return w != nullptr && (w->style & WS_VISIBLE) ? TRUE : FALSE;
}

}  // extern "C"
