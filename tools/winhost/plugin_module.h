// plugin_module.h: a plug-in DLL loaded as Winamp loads one, on whichever
// thread calls: LoadLibrary, winampVisGetHeader(hwndMain) (Winamp passes its
// window although the prototype takes none), the version check, and
// getModule(0, 1, ...) until null. The module's calls are guarded.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "vis.h"

struct LoadedPlugin {
    HMODULE dll = nullptr;
    winampVisHeader* header = nullptr;
    std::vector<winampVisModule*> modules;
};

// False with the reason (the DLL then unloaded again) when the DLL does not
// load, has no winampVisGetHeader, or its header is not version 0x101.
bool LoadPlugin(const std::string& path, HWND hwndMain, LoadedPlugin& out, std::string& error);

// Winamp's preferences page: the DLL loaded again on this (the main)
// thread, hwndParent and hDllInstance set, Config called, the DLL freed.
bool ConfigurePlugin(const std::string& path, int module, HWND hwndMain, std::string& error);
