// vis.h: the records of Winamp's visualisation plug-in interface, header
// version 0x101, shared by the plug-in (shell/) and the host (host/).
//
// The host loads the plug-in, calls its one export winampVisGetHeader, asks the
// header's getModule for modules 0, 1, ... until it answers null, fills each
// module's host fields (hwndParent, hDllInstance, sRate, nCh and, before every
// Render, spectrumData and waveformData), then calls Init, Render once per
// frame and Quit. Field order and types are the interface's; no packing.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#define VIS_HDRVER 0x101

struct winampVisModule {
    char* description;        // module name, filled by the plug-in
    HWND hwndParent;          // host: owner window, target of forwarded key releases
    HINSTANCE hDllInstance;   // host: the plug-in's module handle
    int sRate;                // host: sample rate
    int nCh;                  // host: channel count
    int latencyMs;            // plug-in: how far ahead of playback the data is taken
    int delayMs;              // plug-in: wait between frames
    int spectrumNch;          // plug-in: spectrum channels wanted (0..2)
    int waveformNch;          // plug-in: waveform channels wanted (0..2)
    unsigned char spectrumData[2][576];  // host: per channel, 576 bins, 0..255
    unsigned char waveformData[2][576];  // host: per channel, 576 signed 8-bit samples
    void (*Config)(winampVisModule* this_mod);
    int (*Init)(winampVisModule* this_mod);    // 0 on success
    int (*Render)(winampVisModule* this_mod);  // 0 to go on, non-zero to stop
    void (*Quit)(winampVisModule* this_mod);
    void* userData;
};

struct winampVisHeader {
    int version;  // VIS_HDRVER
    char* description;
    winampVisModule* (*getModule)(int index);
};

typedef winampVisHeader* (*winampVisGetHeaderType)(void);

// On a 32-bit platform (the Windows build that Winamp loads) the records have
// exactly the layout of Winamp's interface: 4-byte pointers and no padding.
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(winampVisModule, description) == 0);
static_assert(offsetof(winampVisModule, hwndParent) == 4);
static_assert(offsetof(winampVisModule, hDllInstance) == 8);
static_assert(offsetof(winampVisModule, sRate) == 12);
static_assert(offsetof(winampVisModule, nCh) == 16);
static_assert(offsetof(winampVisModule, latencyMs) == 20);
static_assert(offsetof(winampVisModule, delayMs) == 24);
static_assert(offsetof(winampVisModule, spectrumNch) == 28);
static_assert(offsetof(winampVisModule, waveformNch) == 32);
static_assert(offsetof(winampVisModule, spectrumData) == 36);
static_assert(offsetof(winampVisModule, waveformData) == 1188);
static_assert(offsetof(winampVisModule, Config) == 2340);
static_assert(offsetof(winampVisModule, Init) == 2344);
static_assert(offsetof(winampVisModule, Render) == 2348);
static_assert(offsetof(winampVisModule, Quit) == 2352);
static_assert(offsetof(winampVisModule, userData) == 2356);
static_assert(sizeof(winampVisModule) == 2360);
static_assert(offsetof(winampVisHeader, version) == 0);
static_assert(offsetof(winampVisHeader, description) == 4);
static_assert(offsetof(winampVisHeader, getModule) == 8);
static_assert(sizeof(winampVisHeader) == 12);
#endif

#ifdef _WIN32
#define VIS_EXPORT __declspec(dllexport)
#else
#define VIS_EXPORT __attribute__((visibility("default")))
#endif

// The plug-in's single export, under this undecorated name.
extern "C" VIS_EXPORT winampVisHeader* winampVisGetHeader(void);
