// fake_vis.cpp: a visualisation plug-in for vishost's tests. It reports every
// call on standard error ("fake: ..."), and the environment variable FAKE_VIS
// picks a misbehaviour: "init-fail" (Init returns 1), "render-stop=N" (the N-th
// Render returns 7), "no-modules" (getModule(0) is null), "render-ms=N" (each
// Render takes N milliseconds, as a plug-in that draws would).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <time.h>

#include "vis.h"

namespace {

char g_description[] = "Fake visualisation";
char g_module_description[] = "Fake module";
int g_renders = 0;

const char* Mode() {
    const char* m = std::getenv("FAKE_VIS");
    return m ? m : "";
}

void Config(winampVisModule*) { std::fprintf(stderr, "fake: Config\n"); }

int Init(winampVisModule* m) {
    char name[MAX_PATH] = "";
    GetModuleFileNameA(m->hDllInstance, name, MAX_PATH);
    std::fprintf(stderr, "fake: Init sRate=%d nCh=%d parent=%s dll=%s\n", m->sRate, m->nCh,
                 IsWindow(m->hwndParent) ? "window" : "none", name);
    return std::strcmp(Mode(), "init-fail") == 0 ? 1 : 0;
}

int Render(winampVisModule* m) {
    ++g_renders;
    int unasked = 0;
    for (int i = 0; i < 576; ++i) unasked += m->spectrumData[1][i] + m->waveformData[1][i];
    std::fprintf(stderr, "fake: Render %d spectrum %d %d %d waveform %d unasked %d\n", g_renders,
                 m->spectrumData[0][0], m->spectrumData[0][100], m->spectrumData[0][300],
                 static_cast<signed char>(m->waveformData[0][10]), unasked);
    int stop = 0;
    if (std::sscanf(Mode(), "render-stop=%d", &stop) == 1 && g_renders == stop) return 7;
    int ms = 0;
    if (std::sscanf(Mode(), "render-ms=%d", &ms) == 1 && ms > 0) {
        timespec wait{ms / 1000, (ms % 1000) * 1000000L};
        while (nanosleep(&wait, &wait) != 0) {  // a signal does not cut the frame short
        }
    }
    return 0;
}

void Quit(winampVisModule*) { std::fprintf(stderr, "fake: Quit\n"); }

winampVisModule g_module = {g_module_description, nullptr, nullptr, 0, 0, 10, 5, 1, 1, {}, {},
                            Config, Init, Render, Quit, nullptr};

winampVisModule* GetModule(int index) {
    if (std::strcmp(Mode(), "no-modules") == 0) return nullptr;
    return index == 0 ? &g_module : nullptr;
}

winampVisHeader g_header = {VIS_HDRVER, g_description, GetModule};

}  // namespace

extern "C" VIS_EXPORT winampVisHeader* winampVisGetHeader(void) { return &g_header; }
