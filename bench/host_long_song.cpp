// Benchmarks of vishost on a long song (a generated 30-minute 44.1 kHz stereo
// WAV, 318 MB), each run a child process: the time a run of one frame takes
// (start-up to the first frame) and the run's peak memory (resident set, from
// the child's resource usage), beside the same runs on the built-in demo song
// as the baseline. The song is decoded while it plays, so both figures should
// stay near the baseline whatever the song's length.
#include <benchmark/benchmark.h>

#include "host_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRate = 44100;
constexpr std::int64_t kSongFrames = std::int64_t{kRate} * 60 * 30;

const std::string& LongSong() {
    static const std::string path = [] {
        std::string p = "/tmp/vishost-bench-long-" + std::to_string(getpid()) + ".wav";
        std::FILE* f = std::fopen(p.c_str(), "wb");
        if (f == nullptr) return std::string();
        auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
        auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
        const std::uint32_t bytes = static_cast<std::uint32_t>(kSongFrames * 4);
        std::fwrite("RIFF", 4, 1, f);
        u32(36 + bytes);
        std::fwrite("WAVEfmt ", 8, 1, f);
        u32(16), u16(1), u16(2), u32(kRate), u32(kRate * 4), u16(4), u16(16);
        std::fwrite("data", 4, 1, f);
        u32(bytes);
        std::vector<std::int16_t> block(2 * 65536);
        for (std::int64_t at = 0; at < kSongFrames; at += 65536) {
            std::int64_t n = std::min<std::int64_t>(65536, kSongFrames - at);
            for (std::int64_t i = 0; i < n; ++i) {
                double t = static_cast<double>(at + i) / kRate;
                block[static_cast<std::size_t>(2 * i)] = static_cast<std::int16_t>(9000 * std::sin(2 * M_PI * 220 * t));
                block[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::int16_t>(7000 * std::sin(2 * M_PI * 1375 * t));
            }
            std::fwrite(block.data(), 4, static_cast<std::size_t>(n), f);
        }
        std::fclose(f);
        return p;
    }();
    return path;
}

// song: true for the long song, false for the demo song; plugin: "" for vis_ondrel.so, else a file in BX_BIN_DIR.
void FirstFrame(benchmark::State& state, bool song, const char* plugin) {
    std::vector<std::string> args{"--headless", "--no-delay", "--frames", "1"};
    if (*plugin) args.insert(args.end(), {"--plugin", std::string(BX_BIN_DIR) + "/" + plugin});
    if (song) {
        if (LongSong().empty()) {
            state.SkipWithError("cannot write the long song");
            return;
        }
        args.push_back(LongSong());
    }
    double seconds = 0;
    long peak = 0;
    hostbench::TimedRuns(state, args, seconds, peak);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
}

BENCHMARK_CAPTURE(FirstFrame, fake_demo_song, false, "fake_vis.so")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(FirstFrame, fake_30min_wav, true, "fake_vis.so")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(FirstFrame, ondrel_demo_song, false, "")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(FirstFrame, ondrel_30min_wav, true, "")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!LongSong().empty()) std::remove(LongSong().c_str());
    return 0;
}
