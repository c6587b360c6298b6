// plugin.cpp: the plug-in's face to its host: the header and module records,
// winampVisGetHeader (the one export), getModule and the four entry points
// Config, Init, Render and Quit.
//
// Owns the process-wide state of plugin.h. Init records the plug-in's own
// directory as the engine's start path, opens the tool window with a client
// area of exactly 288 x 256 and sets the scene up; Quit saves the window
// position, tears the scene down and closes the window. Everything runs on the
// host's visualisation thread.
//
// The engine's log stays off unless the environment variable VIS_ONDREL_LOG
// names a file for it (vishost --verbose names its standard error), so that a
// host can show which data file was damaged and how.
#include "plugin.h"

#include <cstdlib>
#include <cstring>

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

int Init(winampVisModule* module) {
    UseLogFromEnvironment();
    ReadSettings(module);

    char name[MAX_PATH] = "";
    if (GetModuleFileNameA(module->hDllInstance, name, MAX_PATH) >= MAX_PATH) name[0] = '\0';
    BX_SetStartPath(name);
    BX_UseStartPath();

    WNDCLASSA wc{};
    wc.lpfnWndProc = PluginWindowProc;
    wc.hInstance = module->hDllInstance;
    wc.lpszClassName = PLUGIN_WINDOW_CLASS;
    if (!RegisterClassA(&wc)) {
        MessageBoxA(module->hwndParent, "Error registering window class", "blah", MB_OK);
        return 1;
    }

    PluginWindow = CreateWindowExA(WS_EX_APPWINDOW | WS_EX_TOOLWINDOW, PLUGIN_WINDOW_CLASS, module->description,
                                   WS_VISIBLE | WS_SYSMENU, ScreenX, ScreenY, kClientWidth, kClientHeight,
                                   module->hwndParent, nullptr, module->hDllInstance, nullptr);
    if (PluginWindow == nullptr) {
        MessageBoxA(module->hwndParent, "Error creating window", "blah", MB_OK);
        return 1;
    }
    SetWindowLongA(PluginWindow, GWL_USERDATA, static_cast<LONG>(reinterpret_cast<LONG_PTR>(module)));

    RECT client;
    GetClientRect(PluginWindow, &client);
    SetWindowPos(PluginWindow, nullptr, 0, 0, 2 * kClientWidth - client.right, 2 * kClientHeight - client.bottom,
                 SWP_NOZORDER | SWP_NOMOVE);
    ShowWindow(PluginWindow, SW_SHOWNORMAL);

    SetUpScene();
    return 0;
}

int Render(winampVisModule* module) { return RenderScene(module); }

void Quit(winampVisModule* module) {
    WriteSettings(module);
    TearDownScene();
    // Escape may have destroyed the window already; then there is nothing to close.
    if (IsWindow(PluginWindow)) DestroyWindow(PluginWindow);
    UnregisterClassA(PLUGIN_WINDOW_CLASS, module->hDllInstance);
}

}  // namespace

extern "C" VIS_EXPORT winampVisHeader* winampVisGetHeader(void) { return &g_header; }
