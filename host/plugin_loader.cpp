// plugin_loader.cpp: loads a plug-in with dlopen, finds winampVisGetHeader,
// checks the header and lists the modules.
//
// The module handle handed to the plug-in is its load address, as the Win32
// layer defines module handles (win32_host.h), so GetModuleFileNameA on it
// gives the plug-in's own path. The module list stops at the first null and
// at a fixed maximum, so a plug-in that never answers null cannot hang us.
#include "plugin_loader.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include "win32_host.h"

namespace {

constexpr int kMaxModules = 64;

#ifndef VISHOST_PLUGIN_DIR
#define VISHOST_PLUGIN_DIR "../lib/vis_ondrel"  // relative to vishost's folder
#endif

}  // namespace

bool LoadPlugin(const std::string& path, LoadedPlugin& plugin, std::string& error) {
    plugin = LoadedPlugin{};
    // A bare name would make dlopen search the library path; load the file named.
    std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        error = "cannot load plug-in " + path + ": " + (why ? why : "unknown error");
        return false;
    }
    auto get = reinterpret_cast<winampVisGetHeaderType>(dlsym(library, "winampVisGetHeader"));
    if (get == nullptr) {
        error = "not a visualisation plug-in (no winampVisGetHeader): " + path;
        dlclose(library);
        return false;
    }
    winampVisHeader* header = get();
    if (header == nullptr || header->getModule == nullptr) {
        error = "plug-in " + path + " returned no header";
        dlclose(library);
        return false;
    }
    if (header->version != VIS_HDRVER) {
        error = "plug-in " + path + " has header version " + std::to_string(header->version) + ", not 257 (0x101)";
        dlclose(library);
        return false;
    }
    plugin.library = library;
    plugin.instance = Win32Host_ModuleFromAddress(reinterpret_cast<const void*>(get));
    plugin.path = path;
    plugin.header = header;
    for (int i = 0; i < kMaxModules; ++i) {
        winampVisModule* m = header->getModule(i);
        if (m == nullptr) break;
        plugin.modules.push_back(m);
    }
    if (plugin.modules.empty()) {
        error = "plug-in " + path + " has no module 0";
        UnloadPlugin(plugin);
        return false;
    }
    return true;
}

void UnloadPlugin(LoadedPlugin& plugin) {
    if (plugin.library) dlclose(plugin.library);
    plugin = LoadedPlugin{};
}

std::string DefaultPluginPath() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "vis_ondrel.so";
    std::string exe(buf, static_cast<std::size_t>(n));
    std::string dir = exe.substr(0, exe.rfind('/') + 1);
    // A build tree keeps the plug-in beside vishost; an installed tree keeps it
    // in its private folder, found from bin/ as the install rules place it.
    std::string beside = dir + "vis_ondrel.so";
    std::string installed = dir + VISHOST_PLUGIN_DIR "/vis_ondrel.so";
    return access(beside.c_str(), F_OK) != 0 && access(installed.c_str(), F_OK) == 0 ? installed : beside;
}
