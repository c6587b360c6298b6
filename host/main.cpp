// main.cpp: vishost's program: reads the command line, loads the plug-in,
// lists its modules, opens the sound (the songs, played one after another
// with Winamp's keys acting on them, or a live capture), prepares the
// outputs, starts the chosen module under the host's window, runs the
// visualisation loop in the chosen mode (window, headless or offline), stops
// the module, then reports what happened on standard output, one
// "name: value" line per fact (with --verbose; --list prints the report's
// plug-in and module lines).
//
// Exit status: 0 after a normal run, 1 when the plug-in, the song, the
// capture, the window or an output cannot be used (or the capture source went
// away), 2 for a bad command line, 130 (143) for an offline run stopped by
// SIGINT (SIGTERM) with its files complete. A plug-in that ends the process
// itself (its fatal error message box) sets the status it gives.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "audio_source.h"
#include "config_file.h"
#include "demo_song.h"
#include "frame_capture.h"
#include "frame_clock.h"
#include "frame_fit.h"
#include "glide_host.h"
#include "host_window.h"
#include "interrupt.h"
#include "offline_output.h"
#include "options.h"
#include "output_path.h"
#include "playback.h"
#include "player.h"
#include "playlist.h"
#include "plugin_loader.h"
#include "pulse_capture.h"
#include "sound.h"
#include "sound_file.h"
#include "report.h"
#include "user_events.h"
#include "vis_dump.h"
#include "vis_loop.h"
#include "win32_host.h"
#include "window_pacer.h"
#include "window_output.h"

namespace {

constexpr int kChannels = 2;
constexpr int kDrainLimit = 10000;
constexpr double kTitleSeconds = 4;   // a song's title over the picture
constexpr double kNoticeSeconds = 1.5;  // what a key did

const char* Text(const char* s) { return s ? s : "(null)"; }

const char* EndName(LoopEnd end) {
    switch (end) {
        case LoopEnd::FrameLimit: return "frame limit";
        case LoopEnd::SongEnded: return "end of song";
        case LoopEnd::QuitMessage: return "WM_QUIT";
        case LoopEnd::RenderStopped: return "Render";
        case LoopEnd::HostStopped: return "host";
    }
    return "?";
}

const char* ModeName(HostMode mode) {
    switch (mode) {
        case HostMode::Window: return "window";
        case HostMode::Offline: return "offline";
        default: return "headless";
    }
}

void ReportPluginWindow(HWND owner) {
    HWND w = FindOwnedWindow(owner);
    RECT outer, client;
    if (w == nullptr || !GetWindowRect(w, &outer) || !GetClientRect(w, &client)) {
        Report("plugin window: none\n");
        return;
    }
    char title[256];
    GetWindowTextA(w, title, sizeof title);
    Report("plugin window: \"%s\" at %ld,%ld outer %ldx%ld client %ldx%ld\n", title, outer.left, outer.top,
                outer.right - outer.left, outer.bottom - outer.top, client.right, client.bottom);
}

// Dispatches what is left for the host's window after Quit (forwarded key
// releases); a last WM_QUIT from the plug-in's window closing is dropped.
void Drain() {
    MSG msg;
    for (int i = 0; i < kDrainLimit && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        if (msg.message != WM_QUIT) DispatchMessageA(&msg);
}

int Fail(const std::string& error) {
    std::fprintf(stderr, "vishost: %s\n", error.c_str());
    return 1;
}

// The sound: the live capture, the audio file named, or the demo song.
std::unique_ptr<Sound> LoadSound(const HostOptions& options, PulseCapture*& live, std::string& error) {
    if (options.capture) {
        std::unique_ptr<PulseCapture> capture = PulseCapture::Open(options.capturesource, error);
        if (!capture) return nullptr;
        Report("audio: capture of %s, %d Hz\n", capture->source().c_str(), capture->rate());
        live = capture.get();
        return capture;
    }
    if (options.audio.empty()) {
        AudioClip clip = MakeDemoSong();
        Report("audio: demo song, %d Hz, %.2f s\n", clip.rate, clip.DurationUs() / 1e6);
        return std::make_unique<ClipSound>(std::move(clip));
    }
    std::unique_ptr<FileSound> song = OpenSoundFile(options.audio, error);
    if (!song) return nullptr;
    Report("audio: %s, %d Hz, %.2f s (%s)\n", options.audio.c_str(), song->rate(), song->DurationUs() / 1e6,
           song->decoder());
    return song;
}

// --list-sources: one line per source, its name first.
int ListSources() {
    std::vector<CaptureSourceInfo> sources;
    std::string error;
    if (!ListCaptureSources(sources, error)) return Fail(error);
    for (const CaptureSourceInfo& s : sources)
        std::printf("%s\t%s%s\n", s.name.c_str(), s.description.c_str(),
                    s.defaultsource ? "  (default for --capture: what the desktop plays)" : "");
    if (sources.empty()) std::printf("(the sound server has no sources)\n");
    return 0;
}

// Everything between Init and Quit that depends on the mode.
struct RunPlan {
    HostMode mode;
    LoopSettings settings;
    std::unique_ptr<FrameClock> ownclock;  // the clock, unless the playback is
    FrameClock* clock = nullptr;
};

std::string Seconds(std::uint64_t us) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", us / 1e6);
    return text;
}

class Host {
public:
    Host(const HostOptions& options) : options_(options) {}
    ~Host() {
        if (visdump_) std::fclose(visdump_);
        DestroyHostWindow(window_);
        UnloadPlugin(plugin_);
    }
    int Run();
    // Writes the window's last size and position into the settings file.
    void RememberWindow() const {
        if (!display_ || options_.settings.empty()) return;
        WindowPlace place = display_->Place();
        std::string error;
        if (place.width > 0 && !SaveWindowPlace(options_.settings, place, error)) Warn("%s", error.c_str());
    }

private:
    void ConfigureBoard();
    bool OpenWindow(std::string& error);
    void PaceWindow();
    bool PlanRun(std::string& error);
    bool PlanOffline(std::string& error);
    LoopResult Loop(winampVisModule& module, bool& outputfailed);
    bool DamageAllows(std::uint64_t frame, bool& outputfailed);
    void ShowSongChange();

    const HostOptions& options_;
    LoadedPlugin plugin_;
    HostWindow window_;
    std::unique_ptr<Sound> sound_;        // the sound the spectrum reads
    PulseCapture* live_ = nullptr;        // sound_ when it is a live capture
    std::unique_ptr<Sound> writersound_;  // the video's reader
    std::unique_ptr<Playback> playback_;  // window and headless runs of songs
    RunPlan plan_{};
    OfflineOutput offline_;
    std::unique_ptr<WindowOutput> display_;
    std::unique_ptr<FrameCapture> capture_;
    std::unique_ptr<PacedClock> pacer_;   // the window's frame rate, over plan_.clock
    std::FILE* visdump_ = nullptr;
    std::string outputerror_;
    int scale_ = 1;                       // the board's scale: the window shows its full size
    bool damagetold_ = false;             // the song's damage has been told
    unsigned titledloads_ = 0;            // the playback's song shown in the window's title
};

// --threads and --scale go to the software board before the plug-in opens
// its screen (a --size without --scale picks the scale that covers it);
// without them the board keeps its own settings (GH_THREADS, GH_SCALE).
void Host::ConfigureBoard() {
    GH_Config config;
    GH_GetConfig(&config);
    if (options_.threads > 0) config.threads = options_.threads;
    if (options_.scale > 0)
        config.scale = options_.scale;
    else if (options_.width > 0)
        config.scale = CoveringScale(options_.width, options_.height, options_.crop ? FitMode::Crop : FitMode::Pad);
    GH_SetConfig(&config);
    GH_GetConfig(&config);
    scale_ = config.scale;
}

// The window: the card's screen at the board's scale, or the --size frame.
bool Host::OpenWindow(std::string& error) {
    display_ = std::make_unique<WindowOutput>();
    const bool framed = options_.width > 0;
    if (!display_->Open("vishost: " + std::string(Text(plugin_.header->description)),
                        framed ? options_.width : 640 * scale_, framed ? options_.height : 480 * scale_, options_.window,
                        error))
        return false;
    if (framed) display_->SetFrame(options_.width, options_.height, options_.crop ? FitMode::Crop : FitMode::Pad);
    display_->SetOsd(!options_.noosd);
    return true;
}

bool Host::PlanRun(std::string& error) {
    plan_.mode = options_.mode;
    if (plan_.mode == HostMode::Auto) {
        plan_.mode = WindowOutput::DisplayNamed() ? HostMode::Window : HostMode::Headless;
        if (plan_.mode == HostMode::Headless)
            Warn("no display, so no window: running headless (--output records the pictures)");
    }
    if (plan_.mode == HostMode::Window && !WindowOutput::DisplayNamed()) {
        error = "--window needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set (use --headless or --output)";
        return false;
    }
    const std::uint64_t durationUs = options_.duration > 0 ? static_cast<std::uint64_t>(options_.duration * 1e6 + 0.5) : 0;
    const std::uint64_t startUs = static_cast<std::uint64_t>(options_.start * 1e6 + 0.5);
    plan_.settings.frames = options_.frames;
    if (plan_.mode == HostMode::Offline || options_.capture) {
        if (options_.capture && options_.start > 0) {
            error = "--start needs a song; a live capture starts now";
            return false;
        }
        if (!(sound_ = LoadSound(options_, live_, error))) return false;
        if (startUs > 0) {
            if (startUs >= sound_->DurationUs()) {
                error = "--start " + Seconds(startUs) + " is past the end of the song (" + Seconds(sound_->DurationUs()) + ")";
                return false;
            }
            sound_ = std::make_unique<ShiftedSound>(std::move(sound_), FrameAtUs(startUs, sound_->rate()));
        }
    }
    if (plan_.mode == HostMode::Offline) return PlanOffline(error);
    if (live_) {
        if (options_.frames == 0) plan_.settings.endUs = durationUs;
        plan_.ownclock = std::make_unique<CaptureClock>(*live_);
        plan_.clock = plan_.ownclock.get();
        if (plan_.mode == HostMode::Headless) return true;
        if (!OpenWindow(error)) return false;
        display_->SetTitle("capture of " + live_->source() + " - vishost");
        capture_ = std::make_unique<FrameCapture>();
        PaceWindow();
        return true;
    }
    std::vector<std::string> songs;
    if (!ExpandPlaylist(options_.playlist, songs, error)) return false;
    if (options_.shuffle) ShufflePlaylist(songs, std::random_device{}());
    const bool window = plan_.mode == HostMode::Window;
    if (window && !OpenWindow(error)) return false;
    playback_ = std::make_unique<Playback>(songs, startUs, durationUs, window, !options_.nodelay, options_.repeat);
    std::string warning;
    if (!playback_->Open(error, warning)) return false;
    if (!warning.empty()) Warn("%s", warning.c_str());
    if (durationUs != 0 && playback_->SongUs() != 0 && startUs + durationUs > playback_->SongUs())
        Warn("--duration %s goes past the end of the song (%s): it stops at its end", Seconds(durationUs).c_str(),
             Seconds(playback_->SongUs()).c_str());
    if (window) Report("sound: %s\n", playback_->driver());
    plan_.settings.endUs = kPlaylistEnded;
    plan_.clock = playback_.get();
    if (window) {
        capture_ = std::make_unique<FrameCapture>();
        PaceWindow();
    } else if (options_.fpsgiven) {
        Warn("--fps sets the frame rate of the window and of offline outputs; a headless run follows the plug-in's "
             "delayMs");
    }
    return true;
}

// The window's frames come at the display's refresh rate with vsync, or at
// --fps on a timer; --winamp-pacing keeps the clock's own delayMs wait.
void Host::PaceWindow() {
    if (options_.winamppacing) {
        if (options_.fpsgiven) Warn("--winamp-pacing paces the window by the plug-in's delayMs: --fps is not used there");
        display_->SetVsync(false);
        return;
    }
    const double fps = options_.fpsgiven ? options_.fps : display_->RefreshRate();
    display_->SetVsync(!options_.fpsgiven);
    pacer_ = std::make_unique<PacedClock>(*plan_.clock, fps);
    plan_.clock = pacer_.get();
    Report("window rate: %.0f frames per second%s\n", fps, options_.fpsgiven ? "" : " (the display's, with vsync)");
}

// Offline: one song (or the capture) at a fixed frame rate. Stills past the
// end of the song are refused before any work; a --duration past it is cut
// to the song with a warning.
bool Host::PlanOffline(std::string& error) {
    std::uint64_t durationUs = options_.duration > 0 ? static_cast<std::uint64_t>(options_.duration * 1e6 + 0.5) : 0;
    if (!offline_.Prepare(options_, error)) return false;
    // A live stream leaves at the rate it plays; a capture is paced by its source.
    const bool paced = offline_.target().place == OutputPlace::Url && !live_;
    auto clock = std::make_unique<FixedRateClock>(options_.fps, paced);
    const std::uint64_t songUs = sound_->DurationUs();
    if (!live_) {
        for (const StillRequest& still : options_.stills)
            if (clock->PositionUs(still.frame, 0) >= songUs) {
                error = "--still " + std::to_string(still.frame) + ":" + still.path + " is at " +
                        Seconds(clock->PositionUs(still.frame, 0)) + ", past the end of the song (" + Seconds(songUs) +
                        " at " + std::to_string(options_.fps) + " frames per second)";
                return false;
            }
        if (durationUs > songUs) {
            Warn("--duration %s goes past the end of the song (%s): the render stops at its end",
                 Seconds(durationUs).c_str(), Seconds(songUs).c_str());
            durationUs = songUs;
        }
        if (durationUs == 0) durationUs = songUs;
    }
    // A capture without --duration or --frames records until it is stopped
    // (Ctrl+C, or the source going away): no frame limit.
    const bool untilstopped = live_ && durationUs == 0 && options_.stills.empty();
    if (plan_.settings.frames == 0 && !untilstopped) {
        plan_.settings.frames = options_.output.empty() && options_.duration == 0 && !options_.stills.empty()
                                    ? options_.stills.back().frame + 1
                                    : clock->FramesFor(durationUs);
        if (plan_.settings.frames == 0) plan_.settings.frames = 1;
    }
    plan_.ownclock = std::move(clock);
    plan_.clock = plan_.ownclock.get();
    InstallInterruptHandlers();
    capture_ = std::make_unique<FrameCapture>();
    return true;
}

// Offline, a song's damage is told when the render reaches it, and ends the
// render there (its frames complete) unless --keep-going.
bool Host::DamageAllows(std::uint64_t frame, bool& outputfailed) {
    const std::int64_t at = sound_->damagedAt();
    const std::uint64_t atUs = static_cast<std::uint64_t>(at) * 1000000u / static_cast<std::uint64_t>(sound_->rate());
    if (at < 0 || damagetold_ || plan_.clock->PositionUs(frame, 0) < atUs) return true;
    damagetold_ = true;
    if (options_.keepgoing) {
        Warn("%s; rendering on (--keep-going): the rest is silence", sound_->damage().c_str());
        return true;
    }
    outputfailed = true;
    outputerror_ = sound_->damage() + "; the render stops there, what was rendered is complete (--keep-going "
                                      "renders on)";
    return false;
}

// A song that starts (the first, the next, one a key chose) is named in the
// window's title and, for a few seconds, over the picture.
void Host::ShowSongChange() {
    if (!display_ || playback_->loads() == titledloads_) return;
    titledloads_ = playback_->loads();
    display_->SetTitle(playback_->title() + " - vishost");
    display_->Notify(playback_->title(), kTitleSeconds);
}

LoopResult Host::Loop(winampVisModule& module, bool& outputfailed) {
    std::unique_ptr<AudioSource> song;
    if (!playback_) song = std::make_unique<AudioSource>(*sound_);
    VisSource* source = playback_ ? static_cast<VisSource*>(playback_.get()) : song.get();
    const int rate = playback_ ? playback_->rate() : sound_->rate();
    std::unique_ptr<VisDumpSource> dump;
    if (visdump_) {
        dump = std::make_unique<VisDumpSource>(*source, visdump_);
        int delay = module.delayMs > 0 && module.delayMs <= 1000 ? module.delayMs : 0;
        if (plan_.mode == HostMode::Offline)
            dump->SetFrameRate(options_.fps, 1, static_cast<std::uint32_t>(rate));
        else
            dump->SetFrameRate(delay ? 1000 : 0, delay ? static_cast<std::uint32_t>(delay) : 1,
                               static_cast<std::uint32_t>(rate));
        source = dump.get();
    }
    UserEventPlayer events(options_.events, window_.hwnd);
    LoopHooks hooks;
    hooks.beforeframe = [&](std::uint64_t frame) {
        if (live_ && !live_->Gone().empty()) {
            char after[64];
            std::snprintf(after, sizeof after, " after %.1f s", static_cast<double>(live_->captured()) / live_->rate());
            outputfailed = true;
            outputerror_ = live_->Gone() + after + "; what was recorded until then is complete";
            return false;
        }
        if (plan_.mode == HostMode::Offline && !live_ && !DamageAllows(frame, outputfailed)) return false;
        if (playback_) {
            std::vector<unsigned> keys;
            keys.swap(window_.released);
            for (unsigned vk : keys) {
                const PlayerAction action = ActionOfKey(vk);
                playback_->Act(action);
                const std::string notice = ActionNotice(action, playback_->state(), playback_->SongUs());
                if (display_ && !notice.empty()) display_->Notify(notice, kNoticeSeconds);
            }
            ShowSongChange();
        }
        events.Play(frame);
        return display_ ? display_->Pump(FindOwnedWindow(window_.hwnd)) : true;
    };
    if (plan_.mode == HostMode::Offline) {
        hooks.afterrender = [&](std::uint64_t frame) {
            if (!offline_.Frame(frame, *capture_, outputerror_)) {
                outputfailed = true;
                return false;
            }
            return InterruptSignal() == 0;
        };
    } else if (display_) {
        hooks.afterrender = [&](std::uint64_t) {
            display_->Show(*capture_);
            return true;
        };
    }
    if (playback_) playback_->Begin();
    std::fflush(stdout);
    LoopResult result = RunVisLoop(module, *source, *plan_.clock, plan_.settings, hooks);
    if (dump && !dump->ok() && !outputfailed) {
        outputfailed = true;
        outputerror_ = "cannot write the visualisation dump " + options_.visdump;
    }
    Report("frames: %llu\n", static_cast<unsigned long long>(result.frames));
    Report("messages: %llu\n", static_cast<unsigned long long>(result.messages));
    Report("ended: %s (%d)\n", EndName(result.end), result.code);
    Report("events: %zu played, %zu dropped\n", events.played(), events.dropped());
    if (display_) Report("keys forwarded: %u\n", display_->keys());
    if (live_) Report("capture latency: %.1f ms\n", live_->LatencyUs() / 1000.0);
    return result;
}

int Host::Run() {
    if (options_.framemetrics) {
        Win32HostFrameMetrics m{options_.border, options_.caption, options_.toolcaption};
        Win32Host_SetFrameMetrics(&m);
    }
    if (options_.listsources) return ListSources();
    std::string path = options_.plugin.empty() ? DefaultPluginPath() : options_.plugin;
    std::string error;
    if (!LoadPlugin(path, plugin_, error)) return Fail(error);
    Report("plugin: \"%s\" (%s)\n", Text(plugin_.header->description), plugin_.path.c_str());
    Report("modules: %zu\n", plugin_.modules.size());
    for (std::size_t i = 0; i < plugin_.modules.size(); ++i)
        Report("module %zu: \"%s\"\n", i, Text(plugin_.modules[i]->description));
    if (options_.list) return 0;
    if (static_cast<std::size_t>(options_.module) >= plugin_.modules.size())
        return Fail("plug-in " + path + " has no module " + std::to_string(options_.module));
    if (!CreateHostWindow(window_)) return Fail("cannot create the host window");
    winampVisModule& module = *plugin_.modules[static_cast<std::size_t>(options_.module)];
    module.hwndParent = window_.hwnd;
    module.hDllInstance = plugin_.instance;
    module.nCh = kChannels;
    if (options_.config) {
        module.Config(&module);
        Report("config: called\n");
        return 0;
    }
    ConfigureBoard();
    if (!PlanRun(error)) return Fail(error);
    module.sRate = playback_ ? playback_->rate() : sound_->rate();
    if (!options_.visdump.empty() && (visdump_ = OpenVisDump(options_.visdump, error)) == nullptr) return Fail(error);
    Report("mode: %s\n", ModeName(plan_.mode));
    std::fflush(stdout);

    // Init makes the plug-in's own folder current so that it finds its files;
    // the host's outputs (and ffmpeg) are named from the folder vishost was
    // started in, so that folder is made current again once Init returns.
    std::error_code cwderror;
    std::filesystem::path startfolder = std::filesystem::current_path(cwderror);
    int init = module.Init(&module);
    if (!cwderror) std::filesystem::current_path(startfolder, cwderror);
    if (init != 0) {
        Drain();
        return Fail("Init of module " + std::to_string(options_.module) + " failed (" + std::to_string(init) + ")");
    }
    Report("init: ok\n");
    ReportPluginWindow(window_.hwnd);
    bool failed = false;
    if (plan_.mode == HostMode::Offline &&
        (!(writersound_ = sound_->Reopen(outputerror_)) ||
         !offline_.Start(*writersound_, options_.fps, plan_.settings.frames, outputerror_)))
        failed = true;
    LoopResult result{};
    if (!failed) result = Loop(module, failed);
    if (plan_.mode == HostMode::Offline) {
        std::vector<std::string> warnings;
        std::string finisherror;
        if (!offline_.Finish(result.frames, warnings, finisherror) && !failed) {
            failed = true;
            outputerror_ = finisherror;
        }
        for (const std::string& w : warnings) Warn("%s", w.c_str());
        if (InterruptSignal() != 0 && !failed)
            std::fprintf(stderr, "vishost: %s\n", offline_.InterruptedLine(result.frames).c_str());
        if (!failed && offline_.HasStream())
            Report("output: %s (%llu frames)\n", offline_.target().path.c_str(),
                        static_cast<unsigned long long>(result.frames));
    }
    ReportPluginWindow(window_.hwnd);
    std::fflush(stdout);

    module.Quit(&module);
    Report("quit: called\n");
    if (visdump_) {
        bool closed = std::fclose(visdump_) == 0;
        visdump_ = nullptr;
        if (!closed && !failed) {
            failed = true;
            outputerror_ = "cannot write the visualisation dump " + options_.visdump;
        }
    }
    Drain();
    Report("host key releases: %u\n", window_.keyreleases);
    std::fflush(stdout);
    if (failed) return Fail(outputerror_);
    return InterruptSignal() != 0 ? 128 + InterruptSignal() : 0;
}

}  // namespace

int main(int argc, char** argv) {
    HostOptions options;
    std::string error, settings;
    // The settings file's defaults go before the command line, which overrides them.
    ConfigDefaults defaults;
    if (!ReadConfigDefaults(argc, argv, settings, defaults, error)) {
        std::fprintf(stderr, "vishost: %s\n", error.c_str());
        return 2;
    }
    std::vector<char*> args{argv[0]};
    for (std::string& arg : defaults.args) args.push_back(arg.data());
    args.insert(args.end(), argv + 1, argv + argc);
    args.push_back(nullptr);
    switch (ParseOptions(static_cast<int>(args.size()) - 1, args.data(), options, error)) {
        case ParseResult::Help: std::fputs(UsageText().c_str(), stdout); return 0;
        case ParseResult::Version: std::printf("vishost %s\n", VISHOST_VERSION); return 0;
        case ParseResult::Error: std::fprintf(stderr, "vishost: %s\n", error.c_str()); return 2;
        case ParseResult::Run: break;
    }
    if (options.output == "-") ReserveStandardOutput();
    // --list's answer is the report's first lines.
    SetVerbosity(options.list && options.verbosity == Verbosity::Normal ? Verbosity::Verbose : options.verbosity);
    ApplyConfigAfterParse(defaults, options);
    options.settings = settings;
    for (const std::string& warning : defaults.warnings) Warn("%s", warning.c_str());
    // --verbose also shows the plug-in engine's log (damaged data files, loads) on standard error.
    // The log opens /dev/stderr anew for every line, in append mode: standard
    // error appends too, so that neither writes over the other in a file.
    if (options.verbosity == Verbosity::Verbose) {
        const int flags = fcntl(STDERR_FILENO, F_GETFL);
        if (flags >= 0) fcntl(STDERR_FILENO, F_SETFL, flags | O_APPEND);
        setenv("VIS_ONDREL_LOG", "/dev/stderr", 0);
    }
    Host host(options);
    const int status = host.Run();
    host.RememberWindow();
    return status;
}
