// main.cpp: winhost, a Windows test host that drives a visualisation plug-in
// as Winamp 5 does (vis_thread.h): each start on a visualisation thread of
// its own that loads the DLL, the host's stop by a kill flag from the main
// thread, FreeLibrary after every stop; a real main window as hwndMain that
// answers a plug-in's questions (host_window.h); Config from the main
// thread, also while the plug-in runs; a song that plays, pauses and stops.
// The song's frames come from a vishost --vis-dump file. winhost never
// closes a dialog by itself: with --check-boxes or --expect-box the tests'
// checker reports every message box and answers the expected ones
// (box_checker.h). Every fact goes to standard output as one "name: value"
// line; the last is "host: alive".
//
// Exit status: 0 after the runs, 1 when the plug-in cannot be loaded, a run
// fails (a failed Init too) or a message box was not as expected, 2 for a bad
// command line.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "box_checker.h"
#include "host_window.h"
#include "plugin_module.h"
#include "vis.h"
#include "vis_dump_reader.h"
#include "vis_thread.h"

namespace {

// Parses the command line, makes the host window, then lists the modules, calls Config or does the
// requested runs. In a run the plug-in works on session threads while the main thread pumps
// messages, watches each session's progress and steers it through its player state and
// StopSession. Script positions are frame counts where -1 means never, so 0 is a usable position.
// The host window is made before any plug-in is loaded and destroyed after the box checker has
// stopped, and a failure at any stage ends up in the exit status.
struct Script {
    std::int64_t pauseat = -1;       // pause once this many frames are drawn ...
    DWORD pausems = 0;               // ... for this long, then play on
    std::int64_t songstopat = -1;    // the song stops once this many frames are drawn
    std::int64_t stopinframe = -1;   // the host stops the plug-in during this frame's Render
    std::int64_t configat = -1;      // Config from the main thread once this many frames are drawn
};

// Filled by Parse; once that succeeds, the paths have been through FullPath. When both list and
// config are set, main lists, because it tests list first.
struct Options {
    RunSettings run;
    int runs = 1;
    bool list = false, config = false, twice = false, checkboxes = false;
    std::vector<std::string> expectedboxes;
    DWORD answerafter = 0;
    std::string settingsfolder;
    Script script;
};

const char kUsage[] =
    "usage: winhost --plugin DLL [--dump FILE] [options]\n"
    "  --plugin DLL           the plug-in to load\n"
    "  --module N             module to run (default 0)\n"
    "  --list                 list the header and the modules, then unload\n"
    "  --config               call the module's Config on the main thread, then unload\n"
    "  --dump FILE            the song's spectrum and waveform data (vishost --vis-dump)\n"
    "  --frames N             the host stops the plug-in after N frames (default: at the song's end)\n"
    "  --runs N               start and stop N times, the DLL freed and loaded again between (default 1)\n"
    "  --twice                start the plug-in twice at once, as Winamp can\n"
    "  --no-delay             do not Sleep(delayMs) between frames\n"
    "  --escape-at F          post Escape (key down and up) to the plug-in's window before frame F\n"
    "  --move-at F:X,Y        move the plug-in's window to X,Y before frame F\n"
    "  --frame F:FILE.ppm     write the card's screen after frame F (may be repeated)\n"
    "  --pause-at F:MS        pause the song after F frames for MS milliseconds\n"
    "  --song-stop-at F       stop the song after F frames (one frame of zeros follows)\n"
    "  --stop-in-frame F      stop the plug-in from the main thread while frame F renders\n"
    "  --config-at F          call Config on the main thread after F frames, while the plug-in runs\n"
    "  --settings-folder DIR  the folder the host names for IPC_GETINIDIRECTORY (default: winhost's own)\n"
    "  --check-boxes          report every message box; any is a failure unless expected\n"
    "  --expect-box TEXT      a message box whose \"caption: text\" holds TEXT is expected (implies --check-boxes)\n"
    "  --answer-after MS      answer each checked box MS milliseconds after it shows (default 0)\n";

// The whole string must be a decimal number within lo..hi: "12x" fails because end stops at the x.
// A number too large for long long is clamped by strtoll to its limit and then fails the range
// test. out may be overwritten even when the result is false.
bool ParseNumber(const std::string& s, long long lo, long long hi, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtoll(s.c_str(), &end, 10);
    return *end == '\0' && out >= lo && out <= hi;
}

std::string FullPath(const std::string& path) {
    // An empty path means "not given" and must stay empty, since Parse tests for that after the
    // conversion.
    if (path.empty()) return path;
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    // For a path that does not fit, the call returns the size needed, which is MAX_PATH or more;
    // the path is then kept as it was.
    return n > 0 && n < MAX_PATH ? std::string(full) : path;
}

std::string OwnFolder() {
    char name[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, name, MAX_PATH);
    // A name cut short is reported as n == MAX_PATH. It is treated as no name, and the folder
    // becomes ".".
    std::string s(name, n < MAX_PATH ? n : 0);
    const size_t cut = s.find_last_of("\\/");
    // "C:\tools\winhost.exe" gives "C:\tools".
    return cut == std::string::npos ? "." : s.substr(0, cut);
}

// Goes through the arguments once. A repeated option replaces its earlier value, except that frame
// events and expected box texts add up.
bool Parse(int argc, char** argv, Options& o, std::string& error) {
    // One billion fits int, DWORD and uint32_t alike, so the casts below lose nothing.
    constexpr long long kMost = 1000000000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string v;
        auto value = [&] {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            // Moving i on consumes the value, so the loop does not take it for an option, even if
            // it begins with "--".
            v = argv[++i];
            return true;
        };
        auto number = [&](long long lo, long long& n) {
            if (!value()) return false;
            if (ParseNumber(v, lo, kMost, n)) return true;
            error = arg + " needs a number, not \"" + v + "\"";
            return false;
        };
        long long n = 0;
        if (arg == "--list") {
            o.list = true;
        } else if (arg == "--config") {
            o.config = true;
        } else if (arg == "--twice") {
            o.twice = true;
        } else if (arg == "--no-delay") {
            o.run.delay = false;
        } else if (arg == "--check-boxes") {
            o.checkboxes = true;
        } else if (arg == "--plugin" || arg == "--dump" || arg == "--settings-folder" || arg == "--expect-box") {
            if (!value()) return false;
            if (arg == "--plugin") o.run.plugin = v;
            else if (arg == "--dump") o.run.dump = v;
            else if (arg == "--settings-folder") o.settingsfolder = v;
            else o.expectedboxes.push_back(v), o.checkboxes = true;
        } else if (arg == "--module" || arg == "--frames" || arg == "--runs" || arg == "--escape-at" ||
                   arg == "--song-stop-at" || arg == "--stop-in-frame" || arg == "--config-at" ||
                   arg == "--answer-after") {
            // Zero runs would test nothing, so --runs starts at 1; for the others 0 is allowed.
            if (!number(arg == "--runs" ? 1 : 0, n)) return false;
            // The last else of this chain takes whatever name is left, which is --escape-at. An
            // option added to the condition above needs its own branch here.
            if (arg == "--module") o.run.module = static_cast<int>(n);
            else if (arg == "--answer-after") o.answerafter = static_cast<DWORD>(n);
            else if (arg == "--frames") o.run.frames = static_cast<std::uint32_t>(n);
            else if (arg == "--runs") o.runs = static_cast<int>(n);
            else if (arg == "--song-stop-at") o.script.songstopat = n;
            else if (arg == "--stop-in-frame") o.script.stopinframe = n;
            else if (arg == "--config-at") o.script.configat = n;
            else o.run.events.push_back(RunEvent{RunEvent::Escape, static_cast<std::uint32_t>(n), 0, 0, {}});
        } else if (arg == "--move-at" || arg == "--frame" || arg == "--pause-at") {
            if (!value()) return false;
            // Only the first colon splits, so a drive letter survives: "12:C:\out\a.ppm" is frame
            // 12 and "C:\out\a.ppm".
            const size_t colon = v.find(':');
            if (colon == std::string::npos || !ParseNumber(v.substr(0, colon), 0, kMost, n)) {
                error = arg + " needs FRAME:..., not \"" + v + "\"";
                return false;
            }
            const std::string rest = v.substr(colon + 1);
            long long x = 0, y = 0;
            if (arg == "--frame") {
                o.run.events.push_back(RunEvent{RunEvent::Picture, static_cast<std::uint32_t>(n), 0, 0, rest});
            } else if (arg == "--pause-at") {
                if (!ParseNumber(rest, 0, 60000, x)) {
                    error = "--pause-at needs FRAME:MILLISECONDS, not \"" + v + "\"";
                    return false;
                }
                o.script.pauseat = n;
                o.script.pausems = static_cast<DWORD>(x);
            } else {
                const size_t comma = rest.find(',');
                // "30:-5,200" moves the window to x -5, y 200 before frame 30; negative positions
                // are allowed.
                if (comma == std::string::npos || !ParseNumber(rest.substr(0, comma), -100000, 100000, x) ||
                    !ParseNumber(rest.substr(comma + 1), -100000, 100000, y)) {
                    error = "--move-at needs FRAME:X,Y, not \"" + v + "\"";
                    return false;
                }
                o.run.events.push_back(
                    RunEvent{RunEvent::Move, static_cast<std::uint32_t>(n), static_cast<int>(x), static_cast<int>(y), {}});
            }
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    // Init makes the plug-in's folder current: the host's own files are
    // named from the folder it was started in.
    o.run.plugin = FullPath(o.run.plugin);
    o.run.dump = FullPath(o.run.dump);
    for (RunEvent& e : o.run.events) e.path = FullPath(e.path);
    o.settingsfolder = o.settingsfolder.empty() ? OwnFolder() : FullPath(o.settingsfolder);
    // Listing and Config need no song, so a dump is demanded only for runs.
    if (o.run.plugin.empty()) error = "--plugin is needed";
    else if (!o.list && !o.config && o.run.dump.empty()) error = "--dump is needed to run a module";
    else if (o.twice && o.runs > 1) error = "--twice starts once: no --runs with it";
    // error doubles as the result here, so the caller must pass it in empty.
    return error.empty();
}

// printf's %s must not be given a null pointer, and a plug-in may leave a description unset.
const char* Text(const char* s) { return s ? s : "(null)"; }

int List(const Options& o, HWND host) {
    LoadedPlugin p;
    std::string error;
    if (!LoadPlugin(o.run.plugin, host, p, error)) {
        std::printf("error: %s\n", error.c_str());
        return 1;
    }
    std::printf("plugin: \"%s\"\n", Text(p.header->description));
    std::printf("modules: %zu\n", p.modules.size());
    for (size_t i = 0; i < p.modules.size(); ++i) std::printf("module %zu: \"%s\"\n", i, Text(p.modules[i]->description));
    // Freed last, because the descriptions printed above may lie in the DLL's own memory.
    std::printf("freelibrary: %s\n", FreeLibrary(p.dll) ? "ok" : "failed");
    return 0;
}

// The host's side of one start (two with --twice): the song's script, the
// stop, and the report. False when a start failed.
bool Run(const Options& o, int first, HWND host, const VisDumpHeader& song) {
    std::deque<Session> sessions(o.twice ? 2 : 1);
    for (Session& s : sessions) {
        s.settings = &o.run;
        s.host = host;
        s.sRate = static_cast<int>(song.rate);
        s.nCh = static_cast<int>(song.channels);
    }
    // A second loop, so that all sessions are filled in before the first thread starts and the two
    // starts of --twice follow closely on each other.
    for (Session& s : sessions) StartSession(s);
    const Script& script = o.script;
    // Each script action happens once. The frame tests below use >=, because several frames may
    // pass between two looks, and so they stay true afterwards; these flags keep the action from
    // repeating.
    bool configDone = false, stopped = false, resumed = false;
    DWORD pausedAt = 0, songStoppedAt = 0;
    for (;;) {
        std::vector<HANDLE> waits;
        for (Session& s : sessions)
            if (s.thread) waits.push_back(s.thread), waits.push_back(s.renderstarted);
        // The loop ends when no session has a thread left, so the sessions outlive the threads
        // that use them.
        if (waits.empty()) break;
        // Wakes for an ended thread, a started render, a message to the host or after 10 ms. The
        // result is not needed, since each pass looks at every session anyway; the timeout lets
        // frame counts be noticed without an event.
        MsgWaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, 10, QS_ALLINPUT);
        // A message sent from the plug-in's thread to the host window blocks the sender until this
        // thread handles it, so the pumping must go on during the whole run.
        PumpHostMessages();
        for (Session& s : sessions) {
            if (s.thread == nullptr) continue;
            // A timeout of 0 only asks whether the thread has ended; such a session is finished
            // and takes no further part in the script.
            if (WaitForSingleObject(s.thread, 0) == WAIT_OBJECT_0) {
                FinishSession(s);
                continue;
            }
            // One copy serves every test of this pass and the config line, so they agree even if
            // the count moves on.
            const std::int64_t frames = s.frames;
            // Compares with the frame being rendered, not with the number drawn, and wants an
            // exact match. The >= 0 test keeps the default of -1 from ever matching.
            if (script.stopinframe >= 0 && s.rendering == script.stopinframe) {
                StopSession(s);
                continue;
            }
            // Without a scripted song stop songStoppedAt is 0, and the end of the song stops the
            // session at once.
            if (s.atlimit || (s.songover && (songStoppedAt == 0 || GetTickCount() - songStoppedAt >= 200))) {
                StopSession(s);
                continue;
            }
            if (script.pauseat >= 0 && !resumed) {
                if (pausedAt == 0 && frames >= script.pauseat) {
                    s.player = Player::Paused;
                    pausedAt = GetTickCount() | 1;
                } else if (pausedAt != 0 && GetTickCount() - pausedAt >= script.pausems) {
                    s.player = Player::Playing;
                    resumed = true;
                }
            }
            if (script.songstopat >= 0 && !stopped && frames >= script.songstopat) {
                s.player = Player::Stopped;
                songStoppedAt = GetTickCount() | 1;
                stopped = true;
            }
            if (script.configat >= 0 && !configDone && frames >= script.configat) {
                // Set before the outcome is known, so a Config that fails is not tried again.
                configDone = true;
                std::string error;
                // Config runs on this thread, so no session is looked at until it returns. A
                // failure is printed but leaves the run's result alone, unlike --config in main,
                // which ends with status 1.
                if (ConfigurePlugin(o.run.plugin, o.run.module, host, error)) std::printf("config: called\n");
                else std::printf("config: failed: %s\n", error.c_str());
                // Prints the count at which the call was due, which can be past the one asked for:
                // --config-at 100 noticed at 102 prints 102.
                std::printf("config: at frame %lld\n", static_cast<long long>(frames));
            }
        }
    }
    bool ok = true;
    int number = first;
    for (Session& s : sessions) {
        const RunResult& r = s.result;
        std::printf("run %d init: %d\n", number, r.init);
        // After a failed Init the lines on window and frames are left out, and the run counts as
        // failed.
        if (r.init == 0) {
            std::printf("run %d window: %s\n", number, r.window.c_str());
            std::printf("run %d frames: %u\n", number, r.frames);
            std::printf("run %d zero frames: %u\n", number, r.zeroframes);
            std::printf("run %d renders while paused: %u\n", number, r.pausedrenders);
            // A negative value means there is nothing to report, so the line is left out.
            if (r.stopms >= 0) std::printf("run %d stop took: %lld ms\n", number, static_cast<long long>(r.stopms));
            if (r.stopduringframe >= 0)
                std::printf("run %d stopped during frame: %lld\n", number, static_cast<long long>(r.stopduringframe));
            std::printf("run %d window at quit: %s\n", number, r.windowatquit.c_str());
            for (const std::string& w : r.others) std::printf("run %d other window: %s\n", number, w.c_str());
        } else {
            ok = false;
        }
        std::printf("run %d ended: %s\n", number, r.ended.c_str());
        if (!r.freedby.empty()) std::printf("run %d freelibrary: %s\n", number, r.freedby.c_str());
        for (const std::string& e : r.errors) std::printf("run %d error: %s\n", number, e.c_str());
        if (!r.errors.empty()) ok = false;
        ++number;
    }
    // Asked once all sessions are over. With --twice one line covers both starts, under the first
    // one's number.
    std::printf("run %d unloaded: %s\n", first, GetModuleHandleA(o.run.plugin.c_str()) ? "no" : "yes");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Unbuffered, so that lines already printed are not lost if the plug-in ends the process
    // abruptly.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    Options o;
    std::string error;
    // Recognised only as the sole argument; among other options Parse refuses it as unknown.
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::printf("%s", kUsage);
        return 0;
    }
    if (!Parse(argc, argv, o, error)) {
        std::fprintf(stderr, "winhost: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    HWND host = MakeHostWindow(GetModuleHandleA(nullptr), o.settingsfolder);
    if (host == nullptr) {
        std::printf("error: cannot create the host window\n");
        return 1;
    }
    std::printf("host screen: %dx%d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    // Started before the plug-in is loaded, so boxes that appear during loading are seen too.
    if (o.checkboxes) StartCheckingBoxes(host, o.expectedboxes, o.answerafter);
    int status = 0;
    if (o.list) {
        status = List(o, host);
    } else if (o.config) {
        if (ConfigurePlugin(o.run.plugin, o.run.module, host, error)) {
            std::printf("config: called\n");
        } else {
            std::printf("error: %s\n", error.c_str());
            status = 1;
        }
    } else {
        // Opened here for the song's rate and channels, which each run needs, and to refuse a bad
        // file before any plug-in is started.
        VisDumpReader probe;
        if (!probe.Open(o.run.dump, error)) {
            std::printf("error: %s\n", error.c_str());
            status = 1;
        }
        // The first failed run ends the series, because status is part of the loop's condition.
        for (int run = 1; status == 0 && run <= o.runs; ++run)
            if (!Run(o, run, host, probe.header())) status = 1;
        std::printf("host settings folder questions: %u\n", HostIniDirectoryQuestions());
    }
    // Handles what is still queued for the host window, so that key releases posted late are in
    // the count printed next.
    PumpHostMessages();
    std::printf("host key releases: %u\n", HostKeyReleases());
    // Comes before DestroyWindow, because the checker compares box owners with the host's handle.
    if (!StopCheckingBoxes()) status = 1;
    DestroyWindow(host);
    std::printf("host: alive\n");
    return status;
}
