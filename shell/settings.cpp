// settings.cpp: the settings file "plugin.ini", section = the module's
// description, keys "Screen_x" and "Screen_y" (decimal integers), and where
// that file lives.
//
// The file is chosen once per Init, by one rule for every platform:
//  1. beside the plug-in's module, when that folder takes new files and is
//     not an installed copy's (one that holds the mark file
//     "vis_ondrel.installed", which the install rules put there: an
//     installed copy run by root could write its folder, yet must not);
//  2. else in the folder the host names in answer to IPC_GETINIDIRECTORY
//     (Winamp's settings folder), when it names one that takes new files;
//  3. else, on Linux, $XDG_CONFIG_HOME/vis_ondrel/plugin.ini ($HOME/.config
//     when XDG_CONFIG_HOME is unset or not an absolute path), its folders made
//     0700 as needed;
//  4. else beside the module all the same, unless it is an installed copy's
//     (that copy then keeps no settings).
// So a copy in a folder of the user's keeps its settings beside it, and an
// installed one (Program Files, /usr/lib) never writes under its install
// folder. Reads take the chosen file first and a file beside the module
// second (one written before, or shipped with an installed copy); Quit
// writes the file chosen at Init, so it sends the host nothing (Winamp's main
// thread may be waiting for the plug-in's thread to end by then).
//
// "Takes new files" is found out by making a file there and removing it at
// once (on Windows one the system deletes when its handle closes), as only
// that answers for access lists, read-only mounts and folders of other users
// alike.
//
// A missing file or key leaves the position as it is; a failing write is
// ignored. A module name that does not fit its 260-character buffer, or a
// directory too long to take "plugin.ini" within 260 characters, gives no
// settings file at all: cutting it would name some other file.
#include "plugin.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#ifndef _WIN32
#include <filesystem>
#include <sys/stat.h>
#endif

namespace {

constexpr char kFileName[] = "plugin.ini";
// Beside an installed copy's module: its folder is never written at run time.
constexpr char kInstalledMark[] = "vis_ondrel.installed";

// Winamp's IPC: WM_WA_IPC (WM_USER) with the command in lParam.
constexpr UINT kWinampIpc = WM_USER;
constexpr LPARAM kIpcGetIniDirectory = 335;

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// The file chosen at Init, and the one beside the module.
char g_settings[MAX_PATH];
char g_beside[MAX_PATH];

bool Copy(const std::string& s, char* out, std::size_t size) {
    if (s.size() + 1 > size) return false;
    std::memcpy(out, s.c_str(), s.size() + 1);
    return true;
}

// True when a new file can be made beside the settings file path names.
bool FolderTakesFiles(const char* path) {
    const unsigned long stamp = GetTickCount();
    for (unsigned long attempt = 0; attempt < 3; ++attempt) {
        char probe[MAX_PATH + 32];
        wsprintfA(probe, "%s.%lu.probe", path, stamp + attempt);
#ifdef _WIN32
        HANDLE h = CreateFileA(probe, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) return false;
#else
        errno = 0;
        if (std::FILE* f = std::fopen(probe, "wx")) {
            std::fclose(f);
            std::remove(probe);
            return true;
        }
        if (errno != EEXIST) return false;
#endif
    }
    return false;
}

// True when the folder of the settings file path names holds the mark of an
// installed copy (any kind of file by that name counts; it is never opened).
bool InstalledCopy(const char* path) {
    std::string mark = path;
    mark.replace(mark.size() - (sizeof kFileName - 1), std::string::npos, kInstalledMark);
#ifdef _WIN32
    return GetFileAttributesA(mark.c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    struct stat st{};
    return lstat(mark.c_str(), &st) == 0;
#endif
}

#ifndef _WIN32
// Makes folder, and the folders above it that are missing, with mode 0700; a
// folder that is there already keeps its mode. True when it is a folder now.
bool MakePrivateFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return true;
    if (folder.has_parent_path() && folder.parent_path() != folder && !MakePrivateFolder(folder.parent_path()))
        return false;
    if (!std::filesystem::create_directory(folder, ec) && !std::filesystem::is_directory(folder, ec)) return false;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
    return true;
}
#endif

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

bool SettingsPathIn(const char* folder, char* out, std::size_t size) {
    if (size > 0) out[0] = '\0';
    if (folder == nullptr || folder[0] == '\0') return false;
    std::string path = folder;
    if (path.back() != '\\' && path.back() != '/') path += kSeparator;
    return Copy(path + kFileName, out, size);
}

bool ConfigSettingsPath(char* out, std::size_t size) {
    if (size > 0) out[0] = '\0';
#ifdef _WIN32
    return false;
#else
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') return false;
        base = std::string(home) + "/.config";
    }
    const std::string folder = base + "/vis_ondrel";
    if (folder.size() + 1 + sizeof kFileName > size || !MakePrivateFolder(folder)) return false;
    return Copy(folder + "/" + kFileName, out, size);
#endif
}

bool HostSettingsFolder(HWND host, char* out, std::size_t size) {
    if (size > 0) out[0] = '\0';
    if (host == nullptr || !IsWindow(host) || size == 0) return false;
    const LRESULT answer = SendMessageA(host, kWinampIpc, 0, kIpcGetIniDirectory);
    // An older Winamp answers 0 or some small number: no address is that low.
    if (answer >= 0 && answer < 0x10000) return false;
    const char* folder = reinterpret_cast<const char*>(answer);
    std::size_t length = 0;
    while (length < size && folder[length] != '\0') ++length;
    if (length == 0 || length == size) return false;  // none, or too long to hold
    std::memcpy(out, folder, length + 1);
    return true;
}

bool ChooseSettingsPath(const char* moduleName, const char* hostFolder, char* out, std::size_t size) {
    if (!SettingsPathFor(moduleName, out, size)) return false;
    const bool installed = InstalledCopy(out);
    if (!installed && FolderTakesFiles(out)) return true;
    char other[MAX_PATH];
    if (SettingsPathIn(hostFolder, other, sizeof other) && FolderTakesFiles(other)) return Copy(other, out, size);
    if (ConfigSettingsPath(other, sizeof other)) return Copy(other, out, size);
    if (installed) out[0] = '\0';
    return !installed;
}

void ReadSettingsFiles(const char* section, const char* first, const char* second) {
    for (std::int32_t* value : {&ScreenX, &ScreenY}) {
        const char* key = value == &ScreenX ? "Screen_x" : "Screen_y";
        INT v = *value;
        if (second != nullptr && second[0] != '\0' && std::strcmp(first, second) != 0)
            v = static_cast<INT>(GetPrivateProfileIntA(section, key, v, second));
        *value = static_cast<std::int32_t>(GetPrivateProfileIntA(section, key, v, first));
    }
}

void ReadSettings(const winampVisModule* module) {
    g_settings[0] = g_beside[0] = '\0';
    char name[MAX_PATH], host[MAX_PATH];
    const DWORD n = GetModuleFileNameA(module->hDllInstance, name, MAX_PATH);
    if (n == 0 || n >= MAX_PATH || !SettingsPathFor(name, g_beside, sizeof g_beside)) return;
    HostSettingsFolder(module->hwndParent, host, sizeof host);
    if (!ChooseSettingsPath(name, host, g_settings, sizeof g_settings)) return;
    ReadSettingsFiles(module->description, g_settings, g_beside);
}

void WriteSettings(const winampVisModule* module) {
    if (g_settings[0] == '\0') return;
    char value[32];
    wsprintfA(value, "%d", static_cast<int>(ScreenX));
    WritePrivateProfileStringA(module->description, "Screen_x", value, g_settings);
    wsprintfA(value, "%d", static_cast<int>(ScreenY));
    WritePrivateProfileStringA(module->description, "Screen_y", value, g_settings);
}
