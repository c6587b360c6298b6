// plugin.h: the plug-in's process-wide state and its parts, shared by the files
// of the host interface (plugin.cpp, window.cpp, settings.cpp) and their tests.
//
// The window position starts at 50, 50 when the module is loaded; the window
// procedure keeps it up to date on every WM_MOVE, Init reads it from the
// settings file and Quit writes it there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vis.h"

extern std::int32_t ScreenX;
extern std::int32_t ScreenY;

// The plug-in window; null before Init (and stale after it is destroyed).
extern HWND PluginWindow;

// Window class of the plug-in window.
#define PLUGIN_WINDOW_CLASS "SimpleVis"

// Procedure of class "SimpleVis".
LRESULT CALLBACK PluginWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Builds the settings file name from the module's full file name: cut just
// after its last '\' or '/' (to nothing when there is none) and "plugin.ini"
// appended. False, with out empty, when the result needs more than size
// characters with the terminator.
bool SettingsPathFor(const char* moduleName, char* out, std::size_t size);

// SettingsPathFor of the module named by instance, into MAX_PATH characters.
// False, with out empty, when the module's name cannot be had in full.
bool SettingsPath(HINSTANCE instance, char out[MAX_PATH]);

// Moves a window of the given outer size whose top-left corner x, y puts it
// off every monitor into the work area of the nearest one; a place that
// shows any part of it stays. (The Linux stand-in has no monitors: nothing moves.)
void BringOnScreen(std::int32_t& x, std::int32_t& y, int width, int height);

// A fatal error while the plug-in runs: the text to show and its caption
// (empty: the module's description). The engine's fatal paths throw it
// through BX_FatalHandler, set to ThrowPluginFailure from Init to Quit.
struct PluginFailure {
    char message[512];
    char caption[64];
};
[[noreturn]] void ThrowPluginFailure(const char* message, const char* context);

// Reads "Screen_x" and "Screen_y" of the module's section into ScreenX/ScreenY,
// the current values as defaults; and writes them back ("%d").
void ReadSettings(const winampVisModule* module);
void WriteSettings(const winampVisModule* module);
