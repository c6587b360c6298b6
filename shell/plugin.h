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

// "plugin.ini" in folder (a separator put between them when folder ends in
// none). False, with out empty, for no folder or a result longer than size.
bool SettingsPathIn(const char* folder, char* out, std::size_t size);

// The user's settings file of an installed copy on Linux:
// $XDG_CONFIG_HOME/vis_ondrel/plugin.ini, or $HOME/.config/vis_ondrel/plugin.ini
// when XDG_CONFIG_HOME is unset or relative; the folders are made 0700 when
// missing. False (always on Windows) when neither names a folder or the
// folder cannot be made.
bool ConfigSettingsPath(char* out, std::size_t size);

// The settings folder the host names in answer to IPC_GETINIDIRECTORY
// (SendMessageA(host, WM_USER, 0, 335)); false when host is no window or
// answers none.
bool HostSettingsFolder(HWND host, char* out, std::size_t size);

// The settings file of a module of that name: beside it when its folder
// takes new files, else in hostFolder (may be null) when that one does, else
// ConfigSettingsPath, else beside it all the same. False, with out empty,
// when the name gives no settings file (SettingsPathFor).
bool ChooseSettingsPath(const char* moduleName, const char* hostFolder, char* out, std::size_t size);

// Reads "Screen_x" and "Screen_y" of section into ScreenX/ScreenY: from first,
// falling back to second (may be null) for a key first lacks, and to the
// current value for one both lack.
void ReadSettingsFiles(const char* section, const char* first, const char* second);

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

// Chooses the module's settings file (ChooseSettingsPath with the host's
// answer) and reads "Screen_x" and "Screen_y" of the module's section from
// it and from the file beside the module (ReadSettingsFiles); WriteSettings
// writes them ("%d") to the file chosen then.
void ReadSettings(const winampVisModule* module);
void WriteSettings(const winampVisModule* module);
