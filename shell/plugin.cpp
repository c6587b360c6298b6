// plugin.cpp: the plug-in's face to its host: the header and module records,
// winampVisGetHeader (the one export), getModule and the four entry points
// Config, Init, Render and Quit.
//
// Owns the process-wide state of plugin.h. Init binds Glide, records the
// plug-in's own directory as the engine's start path, opens the tool window
// (brought back onto a monitor when its saved place is off every one) with a
// client area of exactly 288 x 256 and sets the scene up; Quit saves the
// window position, tears the scene down and closes the window. Everything
// runs on the host's visualisation thread.
//
// The plug-in lives in its host's process, so no failure may end it: while
// the plug-in runs, the engine's fatal paths throw a PluginFailure, and Init
// (or Render) releases what was set up (scene, engine, Glide, window, class),
// then shows the message owned by hwndParent, when nothing of the card's is
// left to hide it, and answers 1, so the host stops the plug-in and carries
// on. A second start while one runs (or is still starting) fails at once
// with its own message.
//
// The engine's log stays off unless the environment variable VIS_ONDREL_LOG
// names a file for it (vishost --verbose names its standard error), so that a
// host can show which data file was damaged and how.
#include "plugin.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "glide_binding.h"
#include "scene.h"
#include "world/bx_status.h"

std::int32_t ScreenX = 50;
std::int32_t ScreenY = 50;
HWND PluginWindow = nullptr;

namespace {

constexpr int kClientWidth = 288;
constexpr int kClientHeight = 256;

char g_header_description[] = "Brelvix 3Dfx Ondrel";
char g_module_description[] = "3Dfx Ondrel";

void Config(winampVisModule* module);
int Init(winampVisModule* module);
int Render(winampVisModule* module);
void Quit(winampVisModule* module);
winampVisModule* getModule(int index);

winampVisModule g_module = {
    .description = g_module_description,
    .hwndParent = nullptr,
    .hDllInstance = nullptr,
    .sRate = 0,
    .nCh = 0,
    .latencyMs = 25,
    .delayMs = 25,
    .spectrumNch = 2,
    .waveformNch = 0,
    .spectrumData = {},
    .waveformData = {},
    .Config = Config,
    .Init = Init,
    .Render = Render,
    .Quit = Quit,
    .userData = nullptr,
};

winampVisHeader g_header = {VIS_HDRVER, g_header_description, getModule};

winampVisModule* getModule(int index) { return index == 0 ? &g_module : nullptr; }

void Config(winampVisModule* module) {
    MessageBoxA(module->hwndParent,
                "3Dfx Ondrel, a Brelvix visualisation by the Brelvix team\n"
                "https://brelvix.example/",
                "Configuration", MB_OK);
}

// Points the engine's log at the file VIS_ONDREL_LOG names, if any.
void UseLogFromEnvironment() {
    static char name[MAX_PATH];
    const char* wanted = std::getenv("VIS_ONDREL_LOG");
    if (wanted == nullptr || wanted[0] == '\0' || std::strlen(wanted) >= sizeof name) return;
    std::memcpy(name, wanted, std::strlen(wanted) + 1);
    BX_LogFileName = name;
}

// Set from the first moment of Init to the end of Quit (or of a failed Init).
std::atomic<bool> g_running{false};

// What a failure shows: owned by the host's window, in front of it. A null
// caption is the system's own ("Error"), as the engine's fatal errors have.
void ShowFailure(const winampVisModule* module, const char* text, const char* caption) {
    MessageBoxA(module->hwndParent, text, caption, MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
}

// Releases whatever Init set up, in the reverse order; safe to call on any
// part of it and more than once.
void Release(const winampVisModule* module) {
    TearDownScene();
    if (PluginWindow != nullptr && IsWindow(PluginWindow)) DestroyWindow(PluginWindow);
    PluginWindow = nullptr;
    UnregisterClassA(PLUGIN_WINDOW_CLASS, module->hDllInstance);
    ReleaseGlide();
    BX_FatalHandler = nullptr;
}

// Releases what was set up, then shows what failed. Closing the window
// posted a quit message, which would end the box's own message loop at
// once: it is taken out of the queue first (the answer to the host says
// that the plug-in is done).
void ReleaseAndShow(const winampVisModule* module, const PluginFailure& failure) {
    Release(module);
    MSG quit;
    while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    ShowFailure(module, failure.message, failure.caption[0] ? failure.caption : nullptr);
}

// A failure after the start was taken: release, then tell the user.
int FailStart(const winampVisModule* module, const PluginFailure& failure) {
    ReleaseAndShow(module, failure);
    g_running = false;
    return 1;
}

int Init(winampVisModule* module) {
    if (g_running.exchange(true)) {
        ShowFailure(module,
                    "3Dfx Ondrel is already running (or still starting): stop it before you start it again.",
                    module->description);
        return 1;
    }
    UseLogFromEnvironment();
    ReadSettings(module);

    PluginFailure failure{};
    if (!BindGlide(failure.message, sizeof failure.message)) {
        std::snprintf(failure.caption, sizeof failure.caption, "%s", module->description);
        return FailStart(module, failure);
    }

    char name[MAX_PATH] = "";
    if (GetModuleFileNameA(module->hDllInstance, name, MAX_PATH) >= MAX_PATH) name[0] = '\0';
    BX_SetStartPath(name);
    BX_UseStartPath();

    WNDCLASSA wc{};
    wc.lpfnWndProc = PluginWindowProc;
    wc.hInstance = module->hDllInstance;
    wc.lpszClassName = PLUGIN_WINDOW_CLASS;
    if (!RegisterClassA(&wc)) {
        // The class is someone else's: leave it registered.
        ReleaseGlide();
        MessageBoxA(module->hwndParent, "Error registering window class", "blah", MB_OK);
        g_running = false;
        return 1;
    }

    PluginWindow = CreateWindowExA(WS_EX_APPWINDOW | WS_EX_TOOLWINDOW, PLUGIN_WINDOW_CLASS, module->description,
                                   WS_VISIBLE | WS_SYSMENU, ScreenX, ScreenY, kClientWidth, kClientHeight,
                                   module->hwndParent, nullptr, module->hDllInstance, nullptr);
    if (PluginWindow == nullptr) {
        Release(module);
        MessageBoxA(module->hwndParent, "Error creating window", "blah", MB_OK);
        g_running = false;
        return 1;
    }
    SetWindowLongA(PluginWindow, GWL_USERDATA, static_cast<LONG>(reinterpret_cast<LONG_PTR>(module)));

    RECT client;
    GetClientRect(PluginWindow, &client);
    SetWindowPos(PluginWindow, nullptr, 0, 0, 2 * kClientWidth - client.right, 2 * kClientHeight - client.bottom,
                 SWP_NOZORDER | SWP_NOMOVE);
    RECT outer;
    if (GetWindowRect(PluginWindow, &outer)) {
        std::int32_t x = outer.left, y = outer.top;
        BringOnScreen(x, y, outer.right - outer.left, outer.bottom - outer.top);
        if (x != outer.left || y != outer.top)
            SetWindowPos(PluginWindow, nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    ShowWindow(PluginWindow, SW_SHOWNORMAL);

    BX_FatalHandler = ThrowPluginFailure;
    try {
        SetUpScene();
    } catch (const PluginFailure& f) {
        return FailStart(module, f);
    }
    return 0;
}

int Render(winampVisModule* module) {
    try {
        return RenderScene(module);
    } catch (const PluginFailure& f) {
        // Released here, so the card's screen is gone before the box shows;
        // the host then calls Quit, which finds nothing left but the settings.
        ReleaseAndShow(module, f);
        return 1;
    }
}

void Quit(winampVisModule* module) {
    WriteSettings(module);
    // Escape may have destroyed the window already; then there is nothing to close.
    Release(module);
    g_running = false;
}

}  // namespace

void ThrowPluginFailure(const char* message, const char* context) {
    PluginFailure f{};
    std::snprintf(f.message, sizeof f.message, "%s", message ? message : "");
    std::snprintf(f.caption, sizeof f.caption, "%s", context ? context : "");
    throw f;
}

extern "C" VIS_EXPORT winampVisHeader* winampVisGetHeader(void) { return &g_header; }
