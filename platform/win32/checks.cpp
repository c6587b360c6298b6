// checks.cpp: the caller checks of debug builds and the thread's last error.
//
// A check failure is a caller's bug: it is written on standard error and
// counted, and the API call goes on to fail harmlessly as in release builds.
#include "w32_internal.h"
#include "win32_host.h"

#include <cstdio>

namespace {
unsigned g_check_failures = 0;
thread_local DWORD g_last_error = ERROR_SUCCESS;
}  // namespace

void w32_check_failed(const char* format, ...) {
    ++g_check_failures;
    std::fputs("win32 check: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

extern "C" {

BOOL Win32Host_ChecksEnabled(void) { return w32_checks ? TRUE : FALSE; }

unsigned Win32Host_CheckFailures(void) { return g_check_failures; }

DWORD WINAPI GetLastError(void) { return g_last_error; }

void WINAPI SetLastError(DWORD dwErrCode) { g_last_error = dwErrCode; }

}  // extern "C"
