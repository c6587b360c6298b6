// w32_internal.h: what the files of the Win32 stand-in share among themselves:
// the window table's look-up, the paint flags the message queue turns into
// WM_PAINT, the queue purge on destruction and the caller checks.
//
// Not installed; nothing outside platform/win32 includes it. Everything here
// runs on the process's one GUI thread.
#pragma once

#include <windows.h>

#include <cstdarg>

// Internal names stay inside the library; only the Win32 API is exported.
#pragma GCC visibility push(hidden)

#ifdef BX_WIN32_CHECKS
constexpr bool w32_checks = true;
#else
constexpr bool w32_checks = false;
#endif

// Reports a broken caller protocol (printf-style), counted by Win32Host_CheckFailures.
void w32_check_failed(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reports, in checked builds, a handle that is not a live window; `call` names the API.
void w32_check_handle(HWND hwnd, const char* call);

// True when hwnd is filter or a descendant (child) of it.
bool w32_window_is_within(HWND hwnd, HWND filter);

// The first visible live window within filter (null filter: any) that needs
// painting, or null.
HWND w32_window_needing_paint(HWND filter);

// Drops every posted message addressed to hwnd (the window is being destroyed).
void w32_purge_messages(HWND hwnd);

// A registered window class. Names compare without case; a class belongs to
// the instance that registered it (CS_GLOBALCLASS ones are found from any).
struct W32Class {
    ATOM atom;
    char name[256];
    HINSTANCE instance;
    WNDPROC proc;
    UINT style;
};

// The class that CreateWindowExA with this name (or MAKEINTATOM) and instance
// would use, or null.
const W32Class* w32_find_class(LPCSTR name, HINSTANCE instance);

// True while a live window uses the class with this atom.
bool w32_class_in_use(ATOM atom);

// A live window. `rect` is the outer rectangle, in screen coordinates for a
// top-level window and in the parent's client coordinates for a WS_CHILD one.
// `owner` is the parent of a child window or the owner of a top-level one.
struct W32Window {
    HWND handle;
    ATOM classatom;
    WNDPROC proc;
    DWORD style;
    DWORD exstyle;
    HWND owner;
    HINSTANCE instance;
    HMENU menu;
    RECT rect;
    LONG_PTR userdata;
    char text[256];
    bool needspaint;
    bool painting;
    bool destroying;
};

// The record of a live window (also while it is being destroyed), or null.
// Pointers stay valid until that window is destroyed, but a window procedure
// may destroy it: look it up again after calling one.
W32Window* w32_window(HWND hwnd);

// The non-client frame of a window of these styles: what the outer rectangle
// extends beyond the client area on each side.
RECT w32_frame(DWORD style, DWORD exstyle);

// w32_window, and when that is null: the check report for `call` and the last
// error ERROR_INVALID_WINDOW_HANDLE.
W32Window* w32_checked_window(HWND hwnd, const char* call);

// Screen position of the client area's top-left corner, and the client size.
POINT w32_client_origin(const W32Window& w);
POINT w32_client_size(const W32Window& w);

// Sends msg to hwnd's procedure if hwnd is a live window; 0 otherwise.
LRESULT w32_send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

#pragma GCC visibility pop
