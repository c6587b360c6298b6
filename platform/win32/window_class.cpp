// window_class.cpp: the process-wide table of window classes (RegisterClassA,
// UnregisterClassA) and the look-up CreateWindowExA uses.
//
// Owns the class records; never touches windows (it asks the window table
// whether a class is still in use). Atoms start at 0xC000 as Windows' do and are
// never reused, so a stale atom finds nothing.
#include "w32_internal.h"

#include <strings.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

std::vector<W32Class> g_classes;
ATOM g_next_atom = 0xC000;

// A class name given as MAKEINTATOM(atom): a value below 0x10000, where no
// string lives on Linux. WebAssembly keeps static data from address 1024 on,
// so there only the atoms this table has handed out (and values below 1024)
// are atoms, and every other value is a string's address.
bool is_atom(LPCSTR name) {
    const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(name);
#ifdef __EMSCRIPTEN__
    return value < 1024 || (value >= 0xC000 && value < g_next_atom);
#else
    return value < 0x10000;
#endif
}

W32Class* find(LPCSTR name, HINSTANCE instance, bool exact) {
    for (W32Class& c : g_classes) {
        bool named = is_atom(name) ? c.atom == static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name))
                                   : strcasecmp(c.name, name) == 0;
        if (named && (c.instance == instance || (!exact && (c.style & CS_GLOBALCLASS)))) return &c;
    }
    return nullptr;
}

}  // namespace

const W32Class* w32_find_class(LPCSTR name, HINSTANCE instance) {
    if (name == nullptr) return nullptr;
    return find(name, instance, false);
}

extern "C" {

ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass) {
    if (lpWndClass == nullptr || lpWndClass->lpszClassName == nullptr || is_atom(lpWndClass->lpszClassName) ||
        lpWndClass->lpfnWndProc == nullptr || std::strlen(lpWndClass->lpszClassName) >= sizeof(W32Class::name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (find(lpWndClass->lpszClassName, lpWndClass->hInstance, true) != nullptr) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    W32Class c{};
    c.atom = g_next_atom++;
    std::strcpy(c.name, lpWndClass->lpszClassName);
    c.instance = lpWndClass->hInstance;
    c.proc = lpWndClass->lpfnWndProc;
    c.style = lpWndClass->style;
    g_classes.push_back(c);
    return c.atom;
}

BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance) {
    W32Class* c = lpClassName ? find(lpClassName, hInstance, true) : nullptr;
    if (c == nullptr) {
        if constexpr (w32_checks) w32_check_failed("UnregisterClassA: class is not registered for this instance");
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (w32_class_in_use(c->atom)) {
        if constexpr (w32_checks) w32_check_failed("UnregisterClassA: class \"%s\" still has windows", c->name);
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    g_classes.erase(g_classes.begin() + (c - g_classes.data()));
    return TRUE;
}

}  // extern "C"
