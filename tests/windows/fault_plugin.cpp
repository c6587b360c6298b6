// fault_plugin.cpp: fault_vis.dll, a visualisation plug-in for winhost's
// tests only (never packaged) that faults where the environment variable
// FAULT_IN says: "init" (an access violation in Init) or "render" (one in
// the third Render). Otherwise it runs and draws nothing.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "vis.h"

namespace {

int g_frames = 0;

bool FaultIn(const char* where) {
    const char* v = std::getenv("FAULT_IN");
    return v != nullptr && std::strcmp(v, where) == 0;
}

void Fault() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

void Config(winampVisModule*) {}
int Init(winampVisModule*) {
    g_frames = 0;
    if (FaultIn("init")) Fault();
    return 0;
}
int Render(winampVisModule*) {
    if (++g_frames == 3 && FaultIn("render")) Fault();
    return 0;
}
void Quit(winampVisModule*) {}

char g_name[] = "Fault test";
winampVisModule g_module = {g_name, nullptr, nullptr, 0, 0, 0, 0, 1, 0, {}, {}, Config, Init, Render, Quit, nullptr};
winampVisModule* GetModule(int i) { return i == 0 ? &g_module : nullptr; }
winampVisHeader g_header = {VIS_HDRVER, g_name, GetModule};

}  // namespace

extern "C" VIS_EXPORT winampVisHeader* winampVisGetHeader(void) { return &g_header; }
