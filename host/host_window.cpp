// host_window.cpp: the host's hidden owner window and the search for the
// window a plug-in opened under it.
//
// The window's procedure counts and keeps WM_KEYUP (the plug-in forwards key
// releases to its hwndParent) and leaves everything else to DefWindowProcA.
#include "host_window.h"

#include "win32_host.h"

namespace {

// Creates the window that a plug-in gets as its parent, records the key releases sent to it, and
// finds a window owned by it. CreateHostWindow passes the HostWindow's address through window
// creation into the window's user data, where the procedure picks it up for each WM_KEYUP. The
// HostWindow must therefore stay at one address until DestroyHostWindow.
constexpr char kClassName[] = "VisHostMain";

LRESULT CALLBACK HostWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongA(hwnd, GWL_USERDATA, static_cast<LONG>(reinterpret_cast<LONG_PTR>(cs->lpCreateParams)));
        return 0;
    }
    if (message == WM_KEYUP) {
        // The user data is zero until WM_CREATE has stored the pointer.
        if (auto* w = reinterpret_cast<HostWindow*>(static_cast<LONG_PTR>(GetWindowLongA(hwnd, GWL_USERDATA)))) {
            ++w->keyreleases;
            // The count goes on past 256, but further keys are not kept until the list is emptied.
            if (w->released.size() < 256) w->released.push_back(static_cast<unsigned>(wParam));
        }
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

bool CreateHostWindow(HostWindow& window) {
    window.instance = Win32Host_ModuleFromAddress(reinterpret_cast<const void*>(&HostWindowProc));
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostWindowProc;
    wc.hInstance = window.instance;
    wc.lpszClassName = kClassName;
    if (!RegisterClassA(&wc)) return false;
    window.hwnd = CreateWindowExA(0, kClassName, "vishost", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 640,
                                  480, nullptr, nullptr, window.instance, &window);
    if (window.hwnd == nullptr) {
        // Without this, a later attempt would fail to register the same class name.
        UnregisterClassA(kClassName, window.instance);
        return false;
    }
    return true;
}

void DestroyHostWindow(HostWindow& window) {
    if (window.hwnd == nullptr) return;
    // The window may already be gone, yet its class still has to be unregistered, which works only
    // after the window is destroyed.
    if (IsWindow(window.hwnd)) DestroyWindow(window.hwnd);
    UnregisterClassA(kClassName, window.instance);
    window.hwnd = nullptr;
}

HWND FindOwnedWindow(HWND owner) {
    struct Search {
        HWND owner, found;
    } search{owner, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            // Returning TRUE goes on to the next top-level window; FALSE stops at the first match.
            if (GetWindow(hwnd, GW_OWNER) != s->owner) return TRUE;
            s->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
