// settings.cpp: the settings file "plugin.ini" beside the plug-in, section =
// the module's description, keys "Screen_x" and "Screen_y" (decimal integers).
//
// A missing file or key leaves the position as it is; a failing write is
// ignored. A module name that does not fit its 260-character buffer, or a
// directory too long to take "plugin.ini" within 260 characters, gives no
// settings file at all: cutting it would name some other file.
#include "plugin.h"

#include <cstring>

namespace {

constexpr char kFileName[] = "plugin.ini";

}  // namespace

bool SettingsPathFor(const char* moduleName, char* out, std::size_t size) {
    if (size == 0) return false;
    out[0] = '\0';
    if (moduleName == nullptr) moduleName = "";
    std::size_t keep = 0;
    for (std::size_t i = 0; moduleName[i]; ++i)
        if (moduleName[i] == '\\' || moduleName[i] == '/') keep = i + 1;
    if (keep + sizeof kFileName > size) return false;
    std::memcpy(out, moduleName, keep);
    std::memcpy(out + keep, kFileName, sizeof kFileName);
    return true;
}

bool SettingsPath(HINSTANCE instance, char out[MAX_PATH]) {
    char name[MAX_PATH];
    out[0] = '\0';
    DWORD n = GetModuleFileNameA(instance, name, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    return SettingsPathFor(name, out, MAX_PATH);
}

void ReadSettings(const winampVisModule* module) {
    char path[MAX_PATH];
    if (!SettingsPath(module->hDllInstance, path)) return;
    ScreenX = static_cast<std::int32_t>(GetPrivateProfileIntA(module->description, "Screen_x", ScreenX, path));
    ScreenY = static_cast<std::int32_t>(GetPrivateProfileIntA(module->description, "Screen_y", ScreenY, path));
}

void WriteSettings(const winampVisModule* module) {
    char path[MAX_PATH];
    if (!SettingsPath(module->hDllInstance, path)) return;
    char value[32];
    wsprintfA(value, "%d", static_cast<int>(ScreenX));
    WritePrivateProfileStringA(module->description, "Screen_x", value, path);
    wsprintfA(value, "%d", static_cast<int>(ScreenY));
    WritePrivateProfileStringA(module->description, "Screen_y", value, path);
}
