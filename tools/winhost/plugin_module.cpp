// plugin_module.cpp: loading a plug-in and calling its Config (see
// plugin_module.h).
#include "plugin_module.h"

#include "guarded_call.h"

namespace {

// Loads a plug-in DLL, gathers its header and module pointers, and can call one module's Config.
// After a successful LoadPlugin the caller holds the DLL and must free it, and the pointers are
// good only until then; ConfigurePlugin does all of this within one call. The header function,
// getModule and Config run under GuardedCall, so a fault in them becomes an error text.
typedef winampVisHeader* (*GetHeaderWithWindow)(HWND);

constexpr int kMostModules = 64;

}  // namespace

bool LoadPlugin(const std::string& path, HWND hwndMain, LoadedPlugin& out, std::string& error) {
    out = LoadedPlugin{};
    HMODULE dll = LoadLibraryA(path.c_str());
    if (dll == nullptr) {
        error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    auto get = reinterpret_cast<GetHeaderWithWindow>(reinterpret_cast<void*>(GetProcAddress(dll, "winampVisGetHeader")));
    winampVisHeader* header = nullptr;
    std::string fault;
    if (get == nullptr) {
        error = path + " has no winampVisGetHeader";
    } else if (!GuardedCall([&] { header = get(hwndMain); }, fault)) {
        error = "plug-in error: " + fault + " in winampVisGetHeader";
    } else if (header == nullptr || header->version != VIS_HDRVER) {
        error = "the plug-in's header is not version 0x101";
    } else {
        bool ok = GuardedCall(
            [&] {
                // The limit ends the search in a plug-in whose getModule never returns null.
                for (int i = 0; i < kMostModules; ++i) {
                    winampVisModule* m = header->getModule(i);
                    if (m == nullptr) break;
                    out.modules.push_back(m);
                }
            },
            fault);
        if (ok) {
            out.dll = dll;
            out.header = header;
            return true;
        }
        error = "plug-in error: " + fault + " in getModule";
    }
    // Modules gathered before a fault would point into the unloaded DLL, so they are dropped
    // first.
    out = LoadedPlugin{};
    FreeLibrary(dll);
    return false;
}

bool ConfigurePlugin(const std::string& path, int module, HWND hwndMain, std::string& error) {
    LoadedPlugin p;
    if (!LoadPlugin(path, hwndMain, p, error)) return false;
    bool ok = false;
    // The cast turns a negative number into a huge one, so this test refuses it too.
    if (static_cast<size_t>(module) >= p.modules.size()) {
        error = "no module " + std::to_string(module);
    } else {
        winampVisModule& m = *p.modules[static_cast<size_t>(module)];
        m.hwndParent = hwndMain;
        m.hDllInstance = p.dll;
        std::string fault;
        ok = GuardedCall([&] { m.Config(&m); }, fault);
        if (!ok) error = "plug-in error: " + fault + " in Config";
    }
    // Gives back only the reference taken here; if the plug-in is also running, its own reference
    // keeps the DLL loaded.
    FreeLibrary(p.dll);
    return ok;
}
