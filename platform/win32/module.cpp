// module.cpp: module handles and GetModuleFileNameA.
//
// A module handle is the load address of a loaded module (see win32_host.h);
// any address inside the module finds it too. The file name is the module's
// real path, resolved to an absolute one, found with dladdr; the null handle
// names the running program (/proc/self/exe). A WebAssembly build is one
// module without a file of its own: every address and the null handle belong
// to it, and its name is BX_WEB_MODULE_FILE, a path in the data folder that
// the page fills (so the plug-in finds its files and settings there).
#include "w32_internal.h"
#include "win32_host.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

#ifdef __EMSCRIPTEN__
#ifndef BX_WEB_MODULE_FILE
#define BX_WEB_MODULE_FILE "/ondrel/vis_ondrel.wasm"
#endif
// The one module's handle: an address inside it, as on Windows.
const char g_web_module = 0;
HMODULE const kWebModule = reinterpret_cast<HMODULE>(const_cast<char*>(&g_web_module));

bool module_path(HMODULE module, std::string& out) {
    if (module != nullptr && module != kWebModule) return false;
    out = BX_WEB_MODULE_FILE;
    return true;
}
#else
bool module_path(HMODULE module, std::string& out) {
    if (module == nullptr) {
        char buf[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0) return false;
        out.assign(buf, static_cast<std::size_t>(n));
        return true;
    }
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(module), &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == '\0')
        return false;
    char* real = realpath(info.dli_fname, nullptr);
    out = real ? real : info.dli_fname;
    std::free(real);
    return true;
}
#endif

}  // namespace

extern "C" {

HMODULE Win32Host_ModuleFromAddress(const void* address) {
#ifdef __EMSCRIPTEN__
    return address == nullptr ? nullptr : kWebModule;
#else
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0) return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
#endif
}

// As from Windows Vista on: a name that does not fit is cut to nSize - 1
// characters and terminated, the result is nSize and the last error
// ERROR_INSUFFICIENT_BUFFER.
DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    std::string path;
    if (!module_path(hModule, path)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (lpFilename == nullptr || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() >= nSize) {
        std::memcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

}  // extern "C"
