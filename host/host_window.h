// host_window.h: the host's own window, the plug-in's hwndParent (in Winamp,
// the main window). It stays hidden; it keeps the key releases that reach it
// (the plug-in forwards them) for the host to act on, as Winamp does.
#pragma once

#include <windows.h>

#include <vector>

struct HostWindow {
    HWND hwnd = nullptr;
    HINSTANCE instance = nullptr;
    unsigned keyreleases = 0;  // WM_KEYUP messages dispatched to it
    std::vector<unsigned> released;  // their virtual keys, until the host takes them
};

// Registers the host's window class and creates the window; false on failure.
bool CreateHostWindow(HostWindow& window);

// Destroys the window and unregisters its class; safe to call twice.
void DestroyHostWindow(HostWindow& window);

// A live window owned by owner (the plug-in's window), or null.
HWND FindOwnedWindow(HWND owner);
