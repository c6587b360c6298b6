// bx_status.cpp: the status message table, the optional log file, the fatal
// error report and the start path (see bx_status.h).
//
// Owns BX_LogFileName, BX_DebugFlags, BX_FatalHandler and BX_PathState. The log file is opened
// for appending and closed again within each line, so no handle outlives a call
// and a lost line (file not openable) is never reported. Paths are split with
// the C runtime's _splitpath, which knows both '\' and '/' and the "x:" drive.
// Every buffer here is of fixed size; longer input is cut (the log's texts go
// through fprintf and need no buffer) or refused (a start directory that does
// not fit, a working directory longer than its buffer).
#include "world/bx_status.h"

#include <direct.h>
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* BX_LogFileName = nullptr;
std::int32_t BX_DebugFlags = 0;
PathState BX_PathState = {};
void (*BX_FatalHandler)(const char* message, const char* context) = nullptr;

namespace {

const char* const kMessages[] = {
    "Generic Success message",
    "Generic out of memory message",
    "Generic read error message",
    "Generic write error message",
    "Texture map not found in array",
    "Texture array is full",
    "Texture deleted successfully",
    "Error loading the texture",
    "Texture is already loaded",
    "Shadetable not found in array",
    "Shadetable array is full",
    "Shadetable deleted successfully",
    "Error loading the shadetable",
    "Shadetable is already loaded",
};
constexpr int kMessageCount = sizeof kMessages / sizeof kMessages[0];
static_assert(kMessageCount == 14, "codes 0 to -13");

constexpr std::size_t kDirectoryMax = sizeof(PathState::startdirectory) - 1;
constexpr int kCurrentDirectoryBuffer = 260;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Length of the directory part of path, drive excluded, separator included.
std::size_t DirectoryLength(const char* path) {
    const char* p = path;
    if (((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':') p += 2;
    std::size_t length = 0;
    for (std::size_t i = 0; p[i]; ++i)
        if (IsSeparator(p[i])) length = i + 1;
    return length;
}

}  // namespace

const char* BX_StatusMessage(StatusCode code) {
    if (code > 0 || code <= -kMessageCount) return nullptr;
    return kMessages[-code];
}

void BX_Log(const char* text, const char* detail) {
    if (BX_LogFileName == nullptr) return;
    std::FILE* f = std::fopen(BX_LogFileName, "a");
    if (f == nullptr) return;
    if (text == nullptr) text = "";
    if (detail != nullptr)
        std::fprintf(f, "%s (%s)\n", text, detail);
    else
        std::fprintf(f, "%s\n", text);
    std::fclose(f);
}

void BX_LogStatus(StatusCode code, const char* name) {
    if (const char* message = BX_StatusMessage(code)) BX_Log(message, name);
}

void BX_LogDamage(const char* file, const char* kind, const char* format, ...) {
    if (BX_LogFileName == nullptr) return;
    char what[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(what, sizeof what, format, args);
    va_end(args);
    char detail[256];
    std::snprintf(detail, sizeof detail, "damaged %s: %s", kind ? kind : "file", what);
    BX_Log(file ? file : "", detail);
}

void BX_FatalError(const char* message, const char* context) {
    if (BX_FatalHandler != nullptr) BX_FatalHandler(message, context);
    MessageBoxA(nullptr, message, context, MB_OK);
    std::exit(1);
}

void BX_SetStartPath(const char* modulePath) {
    if (modulePath == nullptr) modulePath = "";
    PathState& s = BX_PathState;
    if (DirectoryLength(modulePath) > kDirectoryMax) {
        // Cutting would name some other directory: record no start path instead.
        s.startdrive = 0;
        s.startdirectory[0] = '\0';
    } else {
        char drive[_MAX_DRIVE], dir[_MAX_DIR];
        _splitpath(modulePath, drive, dir, nullptr, nullptr);
        s.startdrive = drive[0] != '\0' ? (drive[0] & ~0x20) - 64 : _getdrive();
        std::size_t n = std::strlen(dir);
        if (n > 0 && IsSeparator(dir[n - 1])) dir[n - 1] = '\0';
        std::memcpy(s.startdirectory, dir, std::strlen(dir) + 1);
    }
    s.userdrive = _getdrive();
    if (_getcwd(s.userdirectory, sizeof s.userdirectory) == nullptr) s.userdirectory[0] = '\0';
    if (BX_DebugFlags & BX_DEBUG_START_PATH) {
        BX_Log("Start Path", s.startdirectory);
        BX_Log("User Path", s.userdirectory);
    }
}

void BX_UseStartPath() {
    _chdrive(BX_PathState.startdrive);
    _chdir(BX_PathState.startdirectory);
    if (BX_DebugFlags & BX_DEBUG_START_PATH) {
        char cwd[kCurrentDirectoryBuffer];
        BX_Log("Start Switched path", _getcwd(cwd, sizeof cwd));
    }
}
