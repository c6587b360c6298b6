// Benchmarks of vishost runs, each a child process on the built-in demo song:
// the offline rendering rate (frames per second) into each output and with
// no output at all, with the real plug-in and with the fake one (which draws
// nothing, so its rate is the host's own cost per frame), and the run's peak
// memory (resident set, from the child's resource usage). The rate leaves out
// the start-up: it is (frames - 1) over the time a run takes beyond a run of
// one frame. Each run also gives its speed as a multiple of real time (the
// song's seconds rendered per second of rendering).
//
// song_3min_mp4 renders a generated 3-minute song (10 800 frames at 60 fps)
// into an MP4 once (and its _1280x720 and _1920x1080 cases fitted into those
// sizes) and reports the whole run's wall time and the file's size; they take
// minutes, so pick them (or leave them out) with --benchmark_filter.
#include <benchmark/benchmark.h>

#include "host_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kFrames = 120;
constexpr int kFps = 60;
constexpr int kSongSeconds = 180;

using hostbench::RunHost;
using hostbench::RunResult;

// args: the output (empty: none); plug-in: "" for vis_ondrel.so, else a file
// in BX_BIN_DIR; the board's internal resolution scale.
void HostRun(benchmark::State& state, const char* output, const char* plugin, int scale = 1) {
    std::string scratch = "/tmp/vishost-bench-" + std::to_string(getpid());
    mkdir(scratch.c_str(), 0755);  // outputs go into a folder that exists
    std::vector<std::string> args{"--headless", "--no-delay", "--frames", std::to_string(kFrames)};
    if (scale > 1) args.insert(args.end(), {"--scale", std::to_string(scale)});
    if (*output) args.insert(args.end(), {"--output", scratch + "/" + output});
    if (*plugin) args.insert(args.end(), {"--plugin", std::string(BX_BIN_DIR) + "/" + plugin});
    std::vector<std::string> once = args;
    once[3] = "1";
    RunResult startup = RunHost(once);
    double seconds = 0;
    long peak = 0;
    hostbench::TimedRuns(state, args, seconds, peak);
    std::system(("rm -rf '" + scratch + "'").c_str());
    double perrun = seconds / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double fps = (kFrames - 1) / std::max(perrun - startup.seconds, 1e-6);
    state.counters["fps"] = fps;
    state.counters["x_real_time"] = fps / kFps;
    state.counters["startup_ms"] = startup.seconds * 1000.0;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
}

// A 16-bit stereo WAV of `seconds` of a beat and chords, so the spectrum moves.
void WriteSong(const std::string& path, int seconds) {
    const int rate = 44100;
    const std::uint32_t frames = static_cast<std::uint32_t>(rate) * static_cast<std::uint32_t>(seconds);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + frames * 4);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(frames * 4);
    std::vector<std::int16_t> block;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate, beat = std::fmod(t, 0.5);
        const double chord = (i / (rate * 2)) % 2 ? 1.25 : 1.0;
        const double v = 0.5 * std::exp(-beat * 12) * std::sin(2 * M_PI * 55 * t) +
                         0.15 * (std::sin(2 * M_PI * 220 * chord * t) + std::sin(2 * M_PI * 330 * chord * t)) +
                         0.1 * std::sin(2 * M_PI * 2500 * t) * (beat < 0.05);
        const auto s = static_cast<std::int16_t>(std::clamp(v, -1.0, 1.0) * 30000);
        block.insert(block.end(), {s, s});
        if (block.size() >= 65536 || i + 1 == frames) {
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 2));
            block.clear();
        }
    }
}

// The whole 3-minute song to MP4 at the default settings, at the picture's
// own size (size empty) or fitted into --size: its wall time, start-up
// included, and the file's size and rate.
void SongToMp4(benchmark::State& state, const char* size) {
    std::string scratch = "/tmp/vishost-bench-song-" + std::to_string(getpid());
    std::system(("mkdir -p '" + scratch + "'").c_str());
    WriteSong(scratch + "/song.wav", kSongSeconds);
    double seconds = 0, bytes = 0;
    for (auto _ : state) {
        std::vector<std::string> args{"--output", scratch + "/song.mp4", scratch + "/song.wav"};
        if (*size) args.insert(args.end(), {"--size", size});
        RunResult r = RunHost(args);
        if (!r.ok) {
            state.SkipWithError("vishost failed");
            break;
        }
        seconds = r.seconds;
        struct stat st{};
        bytes = stat((scratch + "/song.mp4").c_str(), &st) == 0 ? static_cast<double>(st.st_size) : 0;
        state.SetIterationTime(r.seconds);
    }
    std::system(("rm -rf '" + scratch + "'").c_str());
    state.counters["wall_s"] = seconds;
    state.counters["x_real_time"] = seconds > 0 ? kSongSeconds / seconds : 0;
    state.counters["file_MB"] = bytes / 1e6;
    state.counters["Mbit_s"] = bytes * 8 / 1e6 / kSongSeconds;
}

BENCHMARK_CAPTURE(HostRun, ondrel_no_output, "", "")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(HostRun, ondrel_y4m, "out.y4m", "")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(HostRun, ondrel_png, "png/", "")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(HostRun, ondrel_mp4, "out.mp4", "")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(HostRun, ondrel_webm, "out.webm", "")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(HostRun, ondrel_scale3_no_output, "", "", 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(HostRun, ondrel_scale3_y4m, "out.y4m", "", 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(HostRun, ondrel_scale3_mp4, "out.mp4", "", 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(HostRun, fake_no_output, "", "fake_vis.so")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(HostRun, fake_y4m, "out.y4m", "fake_vis.so")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(HostRun, fake_png, "png/", "fake_vis.so")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(HostRun, fake_mp4, "out.mp4", "fake_vis.so")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(SongToMp4, song_3min_mp4, "")->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(SongToMp4, song_3min_mp4_1280x720, "1280x720")->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(SongToMp4, song_3min_mp4_1920x1080, "1920x1080")
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
