// Benchmarks of vishost runs, each a child process on the built-in demo song:
// the offline rendering rate (frames per second) into each output and with
// no output at all, with the real plug-in and with the fake one (which draws
// nothing, so its rate is the host's own cost per frame), and the run's peak
// memory (resident set, from the child's resource usage). The rate leaves out
// the start-up: it is (frames - 1) over the time a run takes beyond a run of
// one frame.
#include <benchmark/benchmark.h>

#include "host_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kFrames = 120;

using hostbench::RunHost;
using hostbench::RunResult;

// args: the output (empty: none); plug-in: "" for vis_ondrel.so, else a file in BX_BIN_DIR.
void HostRun(benchmark::State& state, const char* output, const char* plugin) {
    std::string scratch = "/tmp/vishost-bench-" + std::to_string(getpid());
    std::vector<std::string> args{"--headless", "--no-delay", "--frames", std::to_string(kFrames)};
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
    state.counters["fps"] = (kFrames - 1) / std::max(perrun - startup.seconds, 1e-6);
    state.counters["startup_ms"] = startup.seconds * 1000.0;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
}

BENCHMARK_CAPTURE(HostRun, ondrel_no_output, "", "")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(HostRun, ondrel_y4m, "out.y4m", "")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(HostRun, ondrel_png, "png/", "")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(HostRun, ondrel_mp4, "out.mp4", "")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(HostRun, fake_no_output, "", "fake_vis.so")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(HostRun, fake_y4m, "out.y4m", "fake_vis.so")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(HostRun, fake_png, "png/", "fake_vis.so")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
