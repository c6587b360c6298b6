// window.cpp: the process-wide window table: creating and destroying windows,
// handle validity, and walking the table (EnumWindows, FindWindowA, GetWindow).
//
// Owns the window records. Handles are never reused: a destroyed handle stays
// invalid for the life of the process, and every call on it fails harmlessly.
// Creation sends WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE, then shows a
// WS_VISIBLE window; destruction destroys owned windows first, then sends
// WM_DESTROY, destroys child windows, sends WM_NCDESTROY and drops the
// window's posted messages, as Windows does.
#include "w32_internal.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Keeps the window records in one map ordered by handle value and builds creation, destruction,
// look-up and enumeration on it. Creation stores the record before its first message, so the
// window procedure can already use the handle; DestroyWindow erases it only after the last one. A
// procedure or callback may create or destroy windows while it runs, so the code looks a handle up
// again after a send and loops over copied handle lists where foreign code is called. Handles only
// rise, so map order is creation order, and searches meet the oldest window first.
constexpr std::uintptr_t kFirstHandle = 0x10010;
constexpr std::uintptr_t kHandleStep = 0x10;

// A map rather than a vector because its nodes do not move: a W32Window pointer survives other
// windows being added or erased and dies only with its own entry.
std::map<std::uintptr_t, W32Window> g_windows;
std::uintptr_t g_next_handle = kFirstHandle;

std::uintptr_t key(HWND hwnd) { return reinterpret_cast<std::uintptr_t>(hwnd); }

// A handle this table once gave out and has since destroyed.
[[maybe_unused]] bool was_destroyed(HWND hwnd) {
    // With g_next_handle at 0x10030, 0x10010 and 0x10020 have been given out. 0x10018 is in range
    // but fails the step test, and 0x10030 is still to come, so neither counts as destroyed.
    std::uintptr_t k = key(hwnd);
    return k >= kFirstHandle && k < g_next_handle && (k - kFirstHandle) % kHandleStep == 0 &&
           g_windows.count(k) == 0;
}

// Returns a copy of the handles because the caller destroys them, which erases map entries and
// would break a loop running over the map itself.
std::vector<HWND> windows_owned_by(HWND owner, bool children) {
    std::vector<HWND> out;
    for (auto& [k, w] : g_windows)
        if (w.owner == owner && ((w.style & WS_CHILD) != 0) == children) out.push_back(w.handle);
    return out;
}

}  // namespace

// A null handle needs no test of its own: its key is 0, below kFirstHandle, so the search misses.
W32Window* w32_window(HWND hwnd) {
    auto it = g_windows.find(key(hwnd));
    return it == g_windows.end() ? nullptr : &it->second;
}

void w32_check_handle(HWND hwnd, const char* call) {
    if constexpr (w32_checks) {
        if (w32_window(hwnd) != nullptr) return;
        if (hwnd == nullptr)
            w32_check_failed("%s: null window handle", call);
        else if (was_destroyed(hwnd))
            w32_check_failed("%s: window %p was destroyed", call, static_cast<void*>(hwnd));
        else
            w32_check_failed("%s: %p is not a window handle", call, static_cast<void*>(hwnd));
    }
}

// Common entry check of the API calls. The report appears only in checked builds, but the last
// error is set in both.
W32Window* w32_checked_window(HWND hwnd, const char* call) {
    W32Window* w = w32_window(hwnd);
    if (w == nullptr) {
        w32_check_handle(hwnd, call);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    }
    return w;
}

// Climbs from child to parent, so a window is within itself. The climb ends at the first window
// without WS_CHILD: an owned top-level window is not within its owner.
bool w32_window_is_within(HWND hwnd, HWND filter) {
    for (W32Window* w = w32_window(hwnd); w != nullptr; w = (w->style & WS_CHILD) ? w32_window(w->owner) : nullptr)
        if (w->handle == filter) return true;
    return false;
}

// Leaves needspaint set, so the same window is found again until BeginPaint clears the flag or the
// window is hidden or destroyed.
HWND w32_window_needing_paint(HWND filter) {
    for (auto& [k, w] : g_windows)
        if (w.needspaint && (w.style & WS_VISIBLE) && !w.destroying &&
            (filter == nullptr || w32_window_is_within(w.handle, filter)))
            return w.handle;
    return nullptr;
}

bool w32_class_in_use(ATOM atom) {
    for (auto& [k, w] : g_windows)
        if (w.classatom == atom) return true;
    return false;
}

LRESULT w32_send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    W32Window* w = w32_window(hwnd);
    // The record must not be touched after this call, since the procedure may have destroyed the
    // window.
    return w ? w->proc(hwnd, msg, wParam, lParam) : 0;
}

extern "C" {

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) {
    const W32Class* cls = w32_find_class(lpClassName, hInstance);
    if (cls == nullptr) {
        if constexpr (w32_checks) w32_check_failed("CreateWindowExA: window class is not registered");
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (hWndParent != nullptr && w32_window(hWndParent) == nullptr) {
        w32_check_handle(hWndParent, "CreateWindowExA (parent)");
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A child's rectangle is relative to its parent's client area, so it cannot be placed without
    // one.
    if ((dwStyle & WS_CHILD) && hWndParent == nullptr) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    // An overlapped window always has a caption, as on Windows.
    if ((dwStyle & (WS_CHILD | WS_POPUP)) == 0) dwStyle |= WS_CAPTION | WS_CLIPSIBLINGS;
    bool overlapped = (dwStyle & (WS_CHILD | WS_POPUP)) == 0;
    // CW_USEDEFAULT in X replaces Y as well, whatever Y holds; the width governs the height in the
    // same way below.
    if (X == CW_USEDEFAULT) X = Y = overlapped ? 32 : 0;
    if (nWidth == CW_USEDEFAULT) {
        nWidth = overlapped ? 640 : 0;
        nHeight = overlapped ? 480 : 0;
    }
    if (nWidth < 0) nWidth = 0;
    if (nHeight < 0) nHeight = 0;

    HWND hwnd = reinterpret_cast<HWND>(g_next_handle);
    g_next_handle += kHandleStep;
    W32Window w{};
    w.handle = hwnd;
    w.classatom = cls->atom;
    w.proc = cls->proc;
    // Stored hidden even when WS_VISIBLE was asked for. ShowWindow acts only on a change of
    // visibility, so with the bit already set the final call would neither send WM_SHOWWINDOW nor
    // mark the window for painting.
    w.style = dwStyle & ~static_cast<DWORD>(WS_VISIBLE);
    w.exstyle = dwExStyle;
    w.owner = hWndParent;
    w.instance = hInstance;
    w.menu = hMenu;
    w.rect = RECT{X, Y, static_cast<LONG>(X) + nWidth, static_cast<LONG>(Y) + nHeight};
    if (lpWindowName) std::snprintf(w.text, sizeof w.text, "%s", lpWindowName);
    g_windows.emplace(key(hwnd), w);

    // The structure takes height before width and Y before X. It lives on this stack frame, so a
    // procedure may use the pointer only while handling the two creation messages.
    CREATESTRUCTA cs{lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, Y, X,
                     static_cast<LONG>(dwStyle), lpWindowName, lpClassName, dwExStyle};
    LPARAM csp = reinterpret_cast<LPARAM>(&cs);
    // Zero refuses the window. It is also what w32_send gives when the window has already gone, in
    // which case the send and the erase below do nothing.
    if (!w32_send(hwnd, WM_NCCREATE, 0, csp)) {
        w32_send(hwnd, WM_NCDESTROY, 0, 0);
        g_windows.erase(key(hwnd));
        return nullptr;
    }
    // From here on a refusal takes the full DestroyWindow path, because the procedure may already
    // have created child or owned windows.
    if (w32_send(hwnd, WM_CREATE, 0, csp) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (W32Window* c = w32_window(hwnd)) {
        // Both values are taken before the first send, as the WM_SIZE handler may destroy the
        // window and leave c dangling.
        POINT size = w32_client_size(*c), origin = w32_client_origin(*c);
        w32_send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.x, size.y));
        if (w32_window(hwnd)) w32_send(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    }
    if ((dwStyle & WS_VISIBLE) && w32_window(hwnd)) ShowWindow(hwnd, SW_SHOW);
    return w32_window(hwnd) ? hwnd : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    W32Window* w = w32_checked_window(hWnd, "DestroyWindow");
    if (w == nullptr) return FALSE;
    // Stops recursion: a procedure that calls DestroyWindow on the same window from its WM_DESTROY
    // handler gets FALSE, and the outer call finishes the work.
    if (w->destroying) {
        if constexpr (w32_checks) w32_check_failed("DestroyWindow: window %p is already being destroyed", static_cast<void*>(hWnd));
        return FALSE;
    }
    w->destroying = true;
    // Clears the bit directly, so no WM_SHOWWINDOW is sent on this path.
    w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    for (HWND owned : windows_owned_by(hWnd, false)) DestroyWindow(owned);
    w32_send(hWnd, WM_DESTROY, 0, 0);
    // Collected only now, so children that the WM_DESTROY handler created or destroyed are
    // accounted for.
    for (HWND child : windows_owned_by(hWnd, true)) DestroyWindow(child);
    w32_send(hWnd, WM_NCDESTROY, 0, 0);
    // The handle stays valid through WM_NCDESTROY. Purging comes last so that messages posted by
    // the handlers above are dropped too.
    g_windows.erase(key(hWnd));
    w32_purge_messages(hWnd);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) { return w32_window(hWnd) != nullptr ? TRUE : FALSE; }

HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
    W32Window* w = w32_checked_window(hWnd, "GetWindow");
    if (w == nullptr) return nullptr;
    if (uCmd != GW_OWNER) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A child's owner field holds its parent, which is not an owner in the GW_OWNER sense;
    // GetParent returns the field for both kinds.
    return (w->style & WS_CHILD) ? nullptr : w->owner;
}

HWND WINAPI GetParent(HWND hWnd) {
    W32Window* w = w32_checked_window(hWnd, "GetParent");
    return w ? w->owner : nullptr;
}

BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (lpEnumFunc == nullptr) return FALSE;
    // Works on a snapshot: windows created by the callback are not visited, and those it destroys
    // are skipped by the look-up before each call.
    std::vector<HWND> top;
    for (auto& [k, w] : g_windows)
        if (!(w.style & WS_CHILD)) top.push_back(w.handle);
    for (HWND h : top)
        if (w32_window(h) && !lpEnumFunc(h, lParam)) break;
    return TRUE;
}

HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
    for (auto& [k, w] : g_windows) {
        if (w.style & WS_CHILD) continue;
        if (lpClassName) {
            // The name is resolved for each window's own instance, since two instances may
            // register the same name; comparing atoms then tells their classes apart.
            const W32Class* c = w32_find_class(lpClassName, w.instance);
            if (c == nullptr || c->atom != w.classatom) continue;
        }
        if (lpWindowName && std::strcmp(lpWindowName, w.text) != 0) continue;
        return w.handle;
    }
    return nullptr;
}

}  // extern "C"
