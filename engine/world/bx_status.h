// bx_status.h: the engine's status codes and their messages, the optional log
// file, the fatal-error report and the start path (the plug-in's own directory,
// where relative model, image and shade-table names are looked up).
//
// Owns: the status message table, the settings BX_LogFileName and
// BX_DebugFlags, and the process-wide path state BX_PathState. Never keeps a
// file open between calls. Everything runs on the host's visualisation thread.
#pragma once

#include <cstdint>

// Signed 32-bit: 0 success, -1..-13 with fixed messages, -14 and -15 used for
// materials without messages. Table operations return an index (>= 0) or one
// of these, so callers tell success from failure by the sign.
typedef std::int32_t StatusCode;

constexpr StatusCode BX_SUCCESS = 0;
constexpr StatusCode BX_ERROR_OUT_OF_MEMORY = -1;
constexpr StatusCode BX_ERROR_READ = -2;
constexpr StatusCode BX_ERROR_WRITE = -3;
constexpr StatusCode BX_ERROR_TEXTURE_NOT_FOUND = -4;
constexpr StatusCode BX_ERROR_TEXTURE_ARRAY_FULL = -5;
constexpr StatusCode BX_STATUS_TEXTURE_DELETED = -6;
constexpr StatusCode BX_ERROR_TEXTURE_LOAD = -7;
constexpr StatusCode BX_ERROR_TEXTURE_LOADED = -8;
constexpr StatusCode BX_ERROR_SHADETABLE_NOT_FOUND = -9;
constexpr StatusCode BX_ERROR_SHADETABLE_ARRAY_FULL = -10;
constexpr StatusCode BX_STATUS_SHADETABLE_DELETED = -11;
constexpr StatusCode BX_ERROR_SHADETABLE_LOAD = -12;
constexpr StatusCode BX_ERROR_SHADETABLE_LOADED = -13;

// Settings, read at every call. BX_LogFileName: log file name (not owned); null
// switches logging off. BX_DebugFlags bit 0: the model-file reader logs textures
// and shade tables it cannot load; bit 1: the start-path operations log.
extern const char* BX_LogFileName;
extern std::int32_t BX_DebugFlags;

constexpr std::int32_t BX_DEBUG_MODEL_LOADS = 1;
constexpr std::int32_t BX_DEBUG_START_PATH = 2;

// Path state, filled by BX_SetStartPath. Drives count 1 = A:, 3 = C:, 0 = none.
// startdirectory: the module's directory without drive and without a trailing
// separator (at most 255 characters); userdirectory: the working directory
// (with drive on Windows) when the start path was set, empty when it did not fit.
struct PathState {
    std::int32_t startdrive;
    char startdirectory[256];
    std::int32_t userdrive;
    char userdirectory[256];
};
extern PathState BX_PathState;

// The fixed message of a code in -13..0, or null for any other code.
const char* BX_StatusMessage(StatusCode code);

// Appends "text (detail)" or "text" (detail null) as one line to the log file.
void BX_Log(const char* text, const char* detail);

// Logs the code's message with name as detail; codes outside -13..0 log nothing.
void BX_LogStatus(StatusCode code, const char* name);

// Reports a damaged data file: one line "file (damaged <kind>: <detail>)",
// detail formatted printf-style (cut to 200 characters), e.g.
// "walls.bxo (damaged model file: truncated at byte 812 of the 1624 its file
// chunk gives)". Nothing is formatted while logging is off. The readers call it
// whatever fallback they then take, so a file that loads partly or not at all
// is named in the log.
void BX_LogDamage(const char* file, const char* kind, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Shows message in a message box with no owner, context as caption (null: the
// system's default caption), then ends the process with exit code 1. When
// BX_FatalHandler is set it is called first, with the same two texts.
[[noreturn]] void BX_FatalError(const char* message, const char* context);

// Setting, null by default: called by every fatal path of the engine (the
// fatal error report, a device operation called without a device, a 3DF
// texture that fails to load) with the text to show and the failing
// operation's name (null when there is none). An application that lives in a
// host's process (the plug-in) throws from it and releases what it set up,
// so the host carries on; when it returns, or when it is null, the fatal path
// goes on to end the process as it always did.
extern void (*BX_FatalHandler)(const char* message, const char* context);

// Records the start drive and directory from the module's full file name, and
// the current drive and directory as the user's. A module path whose directory
// part is longer than 255 characters is refused: the start path becomes empty.
void BX_SetStartPath(const char* modulePath);

// Makes the start drive and directory current; failures leave things as they were.
void BX_UseStartPath();
