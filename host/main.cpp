// main.cpp: vishost's program: reads the command line, loads the plug-in,
// lists its modules, starts the chosen module under the host's window, runs
// the visualisation loop and stops the module, then reports what happened on
// standard output, one "name: value" line per fact.
//
// Exit status: 0 after a normal run, 1 when the plug-in cannot be loaded or
// its module cannot be started, 2 for a bad command line.
#include <cstdio>
#include <string>

#include "host_window.h"
#include "options.h"
#include "plugin_loader.h"
#include "synthetic_source.h"
#include "user_events.h"
#include "vis_loop.h"
#include "win32_host.h"

namespace {

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
constexpr int kDrainLimit = 10000;

const char* Text(const char* s) { return s ? s : "(null)"; }

const char* EndName(LoopEnd end) {
    switch (end) {
        case LoopEnd::FrameLimit: return "frame limit";
        case LoopEnd::QuitMessage: return "WM_QUIT";
        case LoopEnd::RenderStopped: return "Render";
    }
    return "?";
}

void ReportPluginWindow(HWND owner) {
    HWND w = FindOwnedWindow(owner);
    RECT outer, client;
    if (w == nullptr || !GetWindowRect(w, &outer) || !GetClientRect(w, &client)) {
        std::printf("plugin window: none\n");
        return;
    }
    char title[256];
    GetWindowTextA(w, title, sizeof title);
    std::printf("plugin window: \"%s\" at %ld,%ld outer %ldx%ld client %ldx%ld\n", title, outer.left, outer.top,
                outer.right - outer.left, outer.bottom - outer.top, client.right, client.bottom);
}

// Dispatches what is left for the host's window after Quit (forwarded key
// releases); a last WM_QUIT from the plug-in's window closing is dropped.
void Drain() {
    MSG msg;
    for (int i = 0; i < kDrainLimit && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        if (msg.message != WM_QUIT) DispatchMessageA(&msg);
}

int Run(const HostOptions& options) {
    if (options.framemetrics) {
        Win32HostFrameMetrics m{options.border, options.caption, options.toolcaption};
        Win32Host_SetFrameMetrics(&m);
    }
    std::string path = options.plugin.empty() ? DefaultPluginPath() : options.plugin;
    LoadedPlugin plugin;
    std::string error;
    if (!LoadPlugin(path, plugin, error)) {
        std::fprintf(stderr, "vishost: %s\n", error.c_str());
        return 1;
    }
    std::printf("plugin: \"%s\" (%s)\n", Text(plugin.header->description), plugin.path.c_str());
    std::printf("modules: %zu\n", plugin.modules.size());
    for (std::size_t i = 0; i < plugin.modules.size(); ++i)
        std::printf("module %zu: \"%s\"\n", i, Text(plugin.modules[i]->description));
    if (options.list) {
        UnloadPlugin(plugin);
        return 0;
    }
    if (static_cast<std::size_t>(options.module) >= plugin.modules.size()) {
        std::fprintf(stderr, "vishost: plug-in %s has no module %d\n", path.c_str(), options.module);
        UnloadPlugin(plugin);
        return 1;
    }
    HostWindow host;
    if (!CreateHostWindow(host)) {
        std::fprintf(stderr, "vishost: cannot create the host window\n");
        UnloadPlugin(plugin);
        return 1;
    }
    winampVisModule& module = *plugin.modules[static_cast<std::size_t>(options.module)];
    module.hwndParent = host.hwnd;
    module.hDllInstance = plugin.instance;
    module.sRate = kSampleRate;
    module.nCh = kChannels;

    if (options.config) {
        module.Config(&module);
        std::printf("config: called\n");
        DestroyHostWindow(host);
        UnloadPlugin(plugin);
        return 0;
    }
    std::fflush(stdout);
    int init = module.Init(&module);
    if (init != 0) {
        std::fprintf(stderr, "vishost: Init of module %d failed (%d)\n", options.module, init);
        Drain();
        DestroyHostWindow(host);
        UnloadPlugin(plugin);
        return 1;
    }
    std::printf("init: ok\n");
    ReportPluginWindow(host.hwnd);

    SyntheticSource source;
    UserEventPlayer events(options.events, host.hwnd);
    LoopHooks hooks;
    hooks.beforeframe = [&events](std::uint64_t frame) { events.Play(frame); };
    LoopSettings settings;
    settings.frames = options.frames;
    settings.nodelay = options.nodelay;
    std::fflush(stdout);
    LoopResult result = RunVisLoop(module, source, settings, hooks);
    std::printf("frames: %llu\n", static_cast<unsigned long long>(result.frames));
    std::printf("messages: %llu\n", static_cast<unsigned long long>(result.messages));
    std::printf("ended: %s (%d)\n", EndName(result.end), result.code);
    std::printf("events: %zu played, %zu dropped\n", events.played(), events.dropped());
    ReportPluginWindow(host.hwnd);
    std::fflush(stdout);

    module.Quit(&module);
    std::printf("quit: called\n");
    Drain();
    std::printf("host key releases: %u\n", host.keyreleases);
    DestroyHostWindow(host);
    UnloadPlugin(plugin);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    HostOptions options;
    std::string error;
    switch (ParseOptions(argc, argv, options, error)) {
        case ParseResult::Help: std::fputs(UsageText(), stdout); return 0;
        case ParseResult::Version: std::printf("vishost %s\n", VISHOST_VERSION); return 0;
        case ParseResult::Error: std::fprintf(stderr, "vishost: %s\n", error.c_str()); return 2;
        case ParseResult::Run: break;
    }
    return Run(options);
}
