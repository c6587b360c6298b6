// plugin_loader.h: loading a visualisation plug-in: dlopen, its
// winampVisGetHeader export, the header and the list of its modules.
#pragma once

#include <string>
#include <vector>

#include "vis.h"

struct LoadedPlugin {
    void* library = nullptr;             // dlopen handle
    HINSTANCE instance = nullptr;        // module handle given to the plug-in as hDllInstance
    std::string path;                    // as loaded
    winampVisHeader* header = nullptr;
    std::vector<winampVisModule*> modules;  // getModule(0), getModule(1), ... up to the first null
};

// Loads the plug-in at path. On failure returns false with a one-line reason in
// `error` and nothing left loaded.
bool LoadPlugin(const std::string& path, LoadedPlugin& plugin, std::string& error);

// Unloads it; safe on a plug-in that is not loaded.
void UnloadPlugin(LoadedPlugin& plugin);

// The default plug-in: vis_ondrel.so in the directory of the running program,
// or else in the installed tree's private folder beside its bin/ (which the
// install rules name in VISHOST_PLUGIN_DIR).
std::string DefaultPluginPath();
