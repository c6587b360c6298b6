// msgbox.cpp: MessageBoxA. Nobody is there to press a button, so the box is
// "caption: text" on standard error, passed to the host's hook if one is
// installed, and answered IDOK at once. A null caption is Windows' default
// caption, "Error"; a null text is empty.
#include "w32_internal.h"
#include "win32_host.h"

#include <cstdio>

namespace {
Win32HostMessageBoxHook g_hook = nullptr;
void* g_hook_user = nullptr;
}  // namespace

extern "C" {

void Win32Host_SetMessageBoxHook(Win32HostMessageBoxHook hook, void* user) {
    g_hook = hook;
    g_hook_user = user;
}

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    const char* caption = lpCaption ? lpCaption : "Error";
    const char* text = lpText ? lpText : "";
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (g_hook) g_hook(hWnd, text, caption, uType, g_hook_user);
    return IDOK;
}

}  // extern "C"
