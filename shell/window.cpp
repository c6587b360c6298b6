// window.cpp: the procedure of the plug-in's tool window (class "SimpleVis").
//
// It draws nothing: the picture is on the accelerator's screen. It keeps the
// stored position equal to the window's top-left corner, closes the window on
// Escape (DefWindowProcA then destroys it, and WM_DESTROY ends the host's loop
// with a quit message) and forwards every key release to the host's window,
// found through the module record in the window's user data.
#include "plugin.h"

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
