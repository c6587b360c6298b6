// main.cpp: winhost, a Windows test host that loads a visualisation plug-in
// exactly as Winamp 5 does: LoadLibrary of the DLL (a plug-in folder of its
// own; glide2x.dll beside winhost.exe is found as Winamp's folder would be),
// winampVisGetHeader, the version check, getModule(0, 1, ...) until null, a
// real parent window of its own as hwndParent, the loaded module as
// hDllInstance, sRate and nCh from the data file; then Init, Render every
// delayMs and Quit on a visualisation thread (vis_run.h), as many runs as
// asked, and FreeLibrary. The frames' data come from a vishost --vis-dump
// file. Every fact goes to standard output as one "name: value" line.
//
// Exit status: 0 after the runs, 1 when the plug-in cannot be loaded or a run
// fails, 2 for a bad command line. A plug-in that ends the process (its fatal
// error box) sets the status it gives.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "message_box_watch.h"
#include "vis.h"
#include "vis_dump_reader.h"
#include "vis_run.h"

namespace {

// Drives a visualisation plug-in from the command line and prints what happens. Parse fills the
// options, including the list of events that RunModule receives with the run settings. The main
// function loads the DLL, collects its modules and then takes one of three routes: list only, call
// Config once, or repeat RunModule on the chosen module. The last two give the module a parent
// window whose procedure counts key releases, and the count is printed after the final run, just
// before that window is destroyed and the DLL is unloaded.
struct Options {
    std::string plugin;
    int module = 0;
    int runs = 1;
    bool list = false;
    bool config = false;
    std::string log;
    RunSettings run;
};

// Printed after the reason whenever Parse refuses the command line. It names the same options as
// the chain of comparisons in Parse, so the two must change together.
const char kUsage[] =
    "usage: winhost --plugin DLL [--dump FILE] [options]\n"
    "  --plugin DLL         the plug-in to load\n"
    "  --module N           module to run (default 0)\n"
    "  --list               list the header and the modules, then unload\n"
    "  --config             call the module's Config on this (the main) thread, then unload\n"
    "  --dump FILE          the frames' spectrum and waveform data (vishost --vis-dump)\n"
    "  --frames N           stop after N frames (default: every frame of the data)\n"
    "  --runs N             Init ... Quit N times in this process (default 1)\n"
    "  --no-delay           do not wait delayMs between frames\n"
    "  --escape-at F        post Escape (key down and up) to the plug-in's window before frame F\n"
    "  --move-at F:X,Y      move the plug-in's window to X,Y before frame F\n"
    "  --frame F:FILE.ppm   write the card's screen after frame F (may be repeated)\n"
    "  --msgbox-log FILE    append \"caption: text\" of every message box to FILE\n";

bool ParseNumber(const std::string& s, long long lo, long long hi, long long& out) {
    // strtoll would read an empty string as 0 and stop at its terminator, which would pass the
    // test below.
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtoll(s.c_str(), &end, 10);
    // Trailing characters, as in "12x", are refused. A number too large for long long comes back
    // as the type's limit and fails the range test. Note that out is overwritten even when the
    // result is false.
    return *end == '\0' && out >= lo && out <= hi;
}

std::string FullPath(const std::string& path) {
    if (path.empty()) return path;
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    // On success n is the length without the terminator; when the buffer is too small it is the
    // size needed. Both failure cases, 0 and too long, fall back to the path as given.
    return n > 0 && n < MAX_PATH ? std::string(full) : path;
}

// Reads the arguments from left to right and stops at the first bad one with its reason in error.
// The caller must pass error in empty, because the final result is judged by whether it still is.
bool Parse(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Moves i on to the value, so that the loop does not then take it for an option. A value
        // is accepted whatever it looks like, even with leading dashes.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (arg == "--list") {
            o.list = true;
        } else if (arg == "--config") {
            o.config = true;
        } else if (arg == "--no-delay") {
            o.run.delay = false;
        } else if (arg == "--plugin" || arg == "--dump" || arg == "--msgbox-log") {
            if (!value(v)) return false;
            (arg == "--plugin" ? o.plugin : arg == "--dump" ? o.run.dump : o.log) = v;
        } else if (arg == "--module" || arg == "--frames" || arg == "--runs" || arg == "--escape-at") {
            if (!value(v)) return false;
            // Only --runs has to be at least 1; module, frame count and escape frame may be 0. The
            // upper limit fits both int and uint32_t, so the casts below lose nothing.
            if (!ParseNumber(v, arg == "--runs" ? 1 : 0, 1000000000, n)) {
                error = arg + " needs a number, not \"" + v + "\"";
                return false;
            }
            if (arg == "--module") o.module = static_cast<int>(n);
            else if (arg == "--frames") o.run.frames = static_cast<std::uint32_t>(n);
            else if (arg == "--runs") o.runs = static_cast<int>(n);
            else o.run.events.push_back(RunEvent{RunEvent::Escape, static_cast<std::uint32_t>(n), 0, 0, {}});
        } else if (arg == "--move-at" || arg == "--frame") {
            if (!value(v)) return false;
            // Splitting at the first colon leaves later ones in the path: "10:C:\a.ppm" means
            // frame 10 and file "C:\a.ppm".
            const size_t colon = v.find(':');
            if (colon == std::string::npos || !ParseNumber(v.substr(0, colon), 0, 1000000000, n)) {
                error = arg + " needs FRAME:..., not \"" + v + "\"";
                return false;
            }
            RunEvent e{arg == "--frame" ? RunEvent::Picture : RunEvent::Move, static_cast<std::uint32_t>(n), 0, 0, {}};
            const std::string rest = v.substr(colon + 1);
            if (e.kind == RunEvent::Picture) {
                e.path = rest;
            } else {
                const size_t comma = rest.find(',');
                long long x = 0, y = 0;
                if (comma == std::string::npos || !ParseNumber(rest.substr(0, comma), -100000, 100000, x) ||
                    !ParseNumber(rest.substr(comma + 1), -100000, 100000, y)) {
                    error = "--move-at needs FRAME:X,Y, not \"" + v + "\"";
                    return false;
                }
                e.x = static_cast<int>(x);
                e.y = static_cast<int>(y);
            }
            // Events are kept in command-line order, not sorted by frame.
            o.run.events.push_back(e);
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    // Init makes the plug-in's folder current: the host's own files are
    // named from the folder it was started in.
    for (std::string* path : {&o.run.dump, &o.log}) *path = FullPath(*path);
    // Escape and move events have an empty path, which FullPath returns unchanged.
    for (RunEvent& e : o.run.events) e.path = FullPath(e.path);
    // These checks wait until all arguments are read, since options may come in any order. Listing
    // and Config need no frame data, so only a real run insists on --dump.
    if (o.plugin.empty()) error = "--plugin is needed";
    else if (!o.list && !o.config && o.run.dump.empty()) error = "--dump is needed to run a module";
    return error.empty();
}

// Raised by HostProc as messages are dispatched and printed once after all the runs, so it is a
// total over them.
unsigned g_keyreleases = 0;

LRESULT CALLBACK HostProc(HWND w, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_KEYUP) {
        ++g_keyreleases;
        return 0;
    }
    return DefWindowProcA(w, message, wp, lp);
}

HWND MakeHostWindow(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = instance;
    wc.lpszClassName = "WinhostMain";
    // The class is never unregistered, so a second call in the same process would fail here. Each
    // run of the program calls this at most once.
    if (!RegisterClassA(&wc)) return nullptr;
    HWND w = CreateWindowExA(0, "WinhostMain", "winhost", WS_OVERLAPPEDWINDOW, 400, 300, 320, 120, nullptr,
                             nullptr, instance, nullptr);
    // Shows the window without activating it, so the focus stays where it was.
    if (w) ShowWindow(w, SW_SHOWNOACTIVATE);
    return w;
}

// Keeps a null description from reaching printf's %s, where it would be undefined behaviour.
const char* Text(const char* s) { return s ? s : "(null)"; }

// Returns the exit status as well as printing, so that main can leave with "return Fail(...)". The
// message goes to standard output with the other facts, unlike usage errors, which go to stderr.
int Fail(const std::string& why) {
    std::printf("error: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Without buffering, the lines already printed survive if the plug-in ends the process.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    Options o;
    std::string error;
    if (!Parse(argc, argv, o, error)) {
        std::fprintf(stderr, "winhost: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    // The log is named before the watch starts, and both come before LoadLibrary, because loading
    // already runs the plug-in's start-up code.
    SetMessageBoxLog(o.log);
    WatchMessageBoxes();

    HMODULE dll = LoadLibraryA(o.plugin.c_str());
    if (dll == nullptr) return Fail("cannot load " + o.plugin + " (error " + std::to_string(GetLastError()) + ")");
    auto get = reinterpret_cast<winampVisGetHeaderType>(
        reinterpret_cast<void*>(GetProcAddress(dll, "winampVisGetHeader")));
    if (get == nullptr) return Fail(o.plugin + " has no winampVisGetHeader");
    winampVisHeader* header = get();
    if (header == nullptr || header->version != VIS_HDRVER)
        return Fail("the plug-in's header is not version 0x101");
    std::printf("plugin: \"%s\"\n", Text(header->description));
    std::vector<winampVisModule*> modules;
    // The limit ends the loop even if a plug-in never returns null.
    for (int i = 0; i < 64; ++i) {
        winampVisModule* m = header->getModule(i);
        if (m == nullptr) break;
        modules.push_back(m);
    }
    std::printf("modules: %zu\n", modules.size());
    for (size_t i = 0; i < modules.size(); ++i) std::printf("module %zu: \"%s\"\n", i, Text(modules[i]->description));

    int status = 0;
    // --list wins when both options are given.
    if (o.config && !o.list) {
        // Parse has already ruled out negative numbers, so the cast is harmless and only the upper
        // end needs checking.
        if (static_cast<size_t>(o.module) >= modules.size()) return Fail("no module " + std::to_string(o.module));
        HWND parent = MakeHostWindow(GetModuleHandleA(nullptr));
        winampVisModule& m = *modules[static_cast<size_t>(o.module)];
        m.hwndParent = parent;
        m.hDllInstance = dll;
        m.Config(&m);
        std::printf("config: called\n");
        if (parent) DestroyWindow(parent);
    } else if (!o.list) {
        if (static_cast<size_t>(o.module) >= modules.size()) return Fail("no module " + std::to_string(o.module));
        // Opened here just for the rate and channel count in its header, and early enough that a
        // bad file is reported before any window exists. RunModule gets the file's path through
        // o.run.
        VisDumpReader probe;
        if (!probe.Open(o.run.dump, error)) return Fail(error);
        HWND parent = MakeHostWindow(GetModuleHandleA(nullptr));
        if (parent == nullptr) return Fail("cannot create the host window");
        winampVisModule& m = *modules[static_cast<size_t>(o.module)];
        m.hwndParent = parent;
        m.hDllInstance = dll;
        m.sRate = static_cast<int>(probe.header().rate);
        m.nCh = static_cast<int>(probe.header().channels);
        // Every run reuses the same module structure and the same parent window, with the DLL
        // loaded throughout, so state the plug-in keeps can carry over from one run to the next.
        for (int run = 1; run <= o.runs; ++run) {
            RunResult r = RunModule(m, o.run);
            std::printf("run %d init: %d\n", run, r.init);
            // A non-zero Init result ends the whole series, whereas errors reported by a run that
            // did start only set the status and let the next run go ahead.
            if (r.init != 0) {
                status = 1;
                break;
            }
            std::printf("run %d window: %s\n", run, r.window.c_str());
            std::printf("run %d frames: %u\n", run, r.frames);
            std::printf("run %d ended: %s\n", run, r.ended.c_str());
            std::printf("run %d window at quit: %s\n", run, r.windowAtQuit.c_str());
            for (const std::string& w : r.others) std::printf("run %d other window: %s\n", run, w.c_str());
            for (const std::string& e : r.errors) std::printf("run %d error: %s\n", run, e.c_str());
            if (!r.errors.empty()) status = 1;
        }
        // Key messages posted to the host window reach HostProc only when dispatched, so the queue
        // is emptied before the count is printed and the window destroyed.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        std::printf("host key releases: %u\n", g_keyreleases);
        DestroyWindow(parent);
    }
    // The function and module pointers obtained from the DLL must not be used after this.
    std::printf("freelibrary: %s\n", FreeLibrary(dll) ? "ok" : "failed");
    StopWatchingMessageBoxes();
    return status;
}
