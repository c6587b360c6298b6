// tick_count64.cpp: GetTickCount64 for Windows XP (Windows build only).
//
// The thread library that the C++ run-time library is linked with calls
// GetTickCount64, which Windows has from Vista on; imported, it would keep
// the plug-in from loading on XP. This file gives the plug-in's link that
// import's pointer itself: it takes the system's GetTickCount64 where there
// is one, and on older systems counts GetTickCount's wrap-arounds (every 49.7
// days) into a 64-bit count. So the plug-in imports no GetTickCount64.
#if defined(_WIN32)

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace {

using TickCount64 = ULONGLONG(WINAPI*)();

// The 32-bit count widened: the last value seen, in whose high half each
// wrap-around is counted.
ULONGLONG WINAPI WidenedTickCount() {
    static std::atomic<std::uint64_t> last{0};
    std::uint64_t seen = last.load();
    for (;;) {
        const std::uint32_t now = GetTickCount();
        std::uint64_t next = (seen & ~std::uint64_t{0xFFFFFFFF}) | now;
        if (now < static_cast<std::uint32_t>(seen)) next += std::uint64_t{1} << 32;
        if (next == seen || last.compare_exchange_weak(seen, next)) return next;
    }
}

ULONGLONG WINAPI FirstTickCount64() {
    static const TickCount64 system = reinterpret_cast<TickCount64>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount64")));
    return system != nullptr ? system() : WidenedTickCount();
}

}  // namespace

// The name an import library gives the pointer to kernel32's GetTickCount64.
extern "C" {
TickCount64 TickCount64Pointer __asm__("__imp__GetTickCount64@0") = FirstTickCount64;
}

#endif
