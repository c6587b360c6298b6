// win32_host.h: our own extension of the Win32 stand-in, for hosts and tests.
// Not part of Win32; plug-in code never includes it.
//
// Module handles: an HMODULE / HINSTANCE of this layer is the load address of
// the module, as on Windows, where a module handle is the base address of its
// image. GetModuleFileNameA accepts any address inside a loaded module and
// returns that module's real file path (found with dladdr); a null handle means
// the running program. A host that dlopen()s a plug-in passes
// Win32Host_ModuleFromAddress(<any symbol of the plug-in>) as hDllInstance.
//
// Window frame: every window with a caption has a fixed non-client frame of
// `border` pixels on each side plus a caption bar of `caption` pixels
// (`toolcaption` for WS_EX_TOOLWINDOW) above the client area; a window with
// only WS_BORDER has a one-pixel border. Changing the metrics affects windows
// created or resized afterwards.
#pragma once

#include <windows.h>

extern "C" {

struct Win32HostFrameMetrics {
    int border;
    int caption;
    int toolcaption;
};

// Default metrics: border 3, caption 20, tool caption 16.
void Win32Host_GetFrameMetrics(Win32HostFrameMetrics* metrics);
void Win32Host_SetFrameMetrics(const Win32HostFrameMetrics* metrics);

// The module handle of the loaded module that contains address, or null.
HMODULE Win32Host_ModuleFromAddress(const void* address);

// Called by MessageBoxA after it has written "caption: text" on standard
// error, so a host can show the box in its own window too. Null removes it.
typedef void (*Win32HostMessageBoxHook)(HWND owner, const char* text, const char* caption, UINT type, void* user);
void Win32Host_SetMessageBoxHook(Win32HostMessageBoxHook hook, void* user);

// Caller checks (built in with BX_WIN32_CHECKS, in debug builds): an invalid or
// destroyed handle, an unregistered class, a window destroyed twice. Each
// failure writes "win32 check: ..." on standard error and is counted; the call
// then fails harmlessly as it does without checks.
BOOL Win32Host_ChecksEnabled(void);
unsigned Win32Host_CheckFailures(void);

}  // extern "C"
