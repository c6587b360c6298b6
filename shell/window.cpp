// window.cpp: the procedure of the plug-in's tool window (class "SimpleVis").
//
// It draws nothing: the picture is on the accelerator's screen. It keeps the
// stored position equal to the window's top-left corner, closes the window on
// Escape (DefWindowProcA then destroys it, and WM_DESTROY ends the host's loop
// with a quit message) and forwards every key release to the host's window,
// found through the module record in the window's user data. It also owns
// the check that brings a saved position that is off every monitor (a
// monitor unplugged since, a resolution lowered) back onto the nearest one.
#include "plugin.h"

void BringOnScreen(std::int32_t& x, std::int32_t& y, int width, int height) {
#if defined(_WIN32)
    RECT r{x, y, x + width, y + height};
    if (MonitorFromRect(&r, MONITOR_DEFAULTTONULL) != nullptr) return;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info)) return;
    const RECT& work = info.rcWork;
    auto place = [](std::int32_t at, LONG low, LONG high, int size) {
        if (at + size > high) at = static_cast<std::int32_t>(high - size);
        if (at < low) at = static_cast<std::int32_t>(low);
        return at;
    };
    x = place(x, work.left, work.right, width);
    y = place(y, work.top, work.bottom, height);
#else
    (void)x, (void)y, (void)width, (void)height;
#endif
}

LRESULT CALLBACK PluginWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_MOVE: {
            // The message's own window is the plug-in window; during creation
            // PluginWindow is not yet set, so it is not used here.
            RECT r;
            if (GetWindowRect(hwnd, &r)) {
                ScreenX = static_cast<std::int32_t>(r.left);
                ScreenY = static_cast<std::int32_t>(r.top);
            }
            return 0;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            RECT r;
            BeginPaint(hwnd, &ps);
            GetClientRect(hwnd, &r);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) PostMessageA(hwnd, WM_CLOSE, 0, 0);
            return DefWindowProcA(hwnd, message, wParam, lParam);
        case WM_KEYUP: {
            auto* module = reinterpret_cast<winampVisModule*>(static_cast<LONG_PTR>(GetWindowLongA(hwnd, GWL_USERDATA)));
            if (module != nullptr) PostMessageA(module->hwndParent, WM_KEYUP, wParam, lParam);
            return 0;
        }
        default:
            return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}
