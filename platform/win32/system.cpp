// system.cpp: wsprintfA (bounded to 1024 characters with the terminator, as the
// real one is), GetTickCount (milliseconds of the monotonic clock, wrapping at
// 2^32) and Sleep.
#include "w32_internal.h"

#include <sched.h>
#include <time.h>

#include <cstdio>

extern "C" {

int WINAPIV wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...) {
    constexpr int kLimit = 1024;
    if (lpOut == nullptr || lpFmt == nullptr) return 0;
    va_list args;
    va_start(args, lpFmt);
    int n = std::vsnprintf(lpOut, kLimit, lpFmt, args);
    va_end(args);
    if (n < 0) {
        lpOut[0] = '\0';
        return 0;
    }
    return n < kLimit ? n : kLimit - 1;
}

DWORD WINAPI GetTickCount(void) {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<DWORD>(static_cast<unsigned long long>(ts.tv_sec) * 1000u +
                              static_cast<unsigned long long>(ts.tv_nsec) / 1000000u);
}

void WINAPI Sleep(DWORD dwMilliseconds) {
    if (dwMilliseconds == 0) {
        sched_yield();
        return;
    }
    timespec ts{static_cast<time_t>(dwMilliseconds / 1000), static_cast<long>(dwMilliseconds % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

}  // extern "C"
