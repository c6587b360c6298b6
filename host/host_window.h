// host_window.h: the host's own window, the plug-in's hwndParent (in Winamp,
// the main window). It stays hidden; it counts the key releases that reach it.
#pragma once

#include <windows.h>

struct HostWindow {
    HWND hwnd = nullptr;
    HINSTANCE instance = nullptr;
    unsigned keyreleases = 0;  // WM_KEYUP messages dispatched to it
};

// Registers the host's window class and creates the window; false on failure.
bool CreateHostWindow(HostWindow& window);

// Destroys the window and unregisters its class; safe to call twice.
void DestroyHostWindow(HostWindow& window);

// A live window owned by owner (the plug-in's window), or null.
HWND FindOwnedWindow(HWND owner);
