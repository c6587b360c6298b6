// Whole frames of the visualisation scene at 640 x 480: the real plug-in
// (vis_ondrel.so from the build, with its model files, copied into a scratch
// folder so that its settings file lands there) started as a host starts it
// and rendered frame after frame on the software board, headless. "fps" is
// frames per second of wall time. Spectra: silence, and a music-like one
// that changes every frame (a beat on the low bins, a wandering peak, a slope
// to the high bins). BM_SceneFrame draws on one thread (the calling thread);
// BM_SceneThreads at scale 1 with 1, 2, 4, 8 and 16 drawing threads, and at
// scales 2 and 3 with 16; the plug-in is started again whenever the board's
// setting changes (the board takes it when the screen opens).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../shell/vis.h"
#include "../tests/support/music_like.h"
#include "glide_host.h"
#include "win32_host.h"

namespace {

namespace fs = std::filesystem;

winampVisModule* g_module = nullptr;
int g_threads = 0, g_scale = 0;   // the board's setting the plug-in was started with

// Starts the plug-in again with the board drawing on `threads` threads at `scale`.
bool Restart(int threads, int scale) {
    if (g_threads == threads && g_scale == scale) return true;
    g_module->Quit(g_module);
    GH_Config config;
    GH_GetConfig(&config);
    config.threads = threads;
    config.scale = scale;
    GH_SetConfig(&config);
    g_threads = threads, g_scale = scale;
    return g_module->Init(g_module) == 0;
}

void BM_SceneFrame(benchmark::State& state) {
    const bool music = state.range(0) != 0;
    if (!Restart(1, 1)) {
        state.SkipWithError("the plug-in did not start again");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        if (music) MusicLike(g_module->spectrumData[0], frame++);
        benchmark::DoNotOptimize(g_module->Render(g_module));
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SceneFrame)->ArgName("music")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_SceneThreads(benchmark::State& state) {
    if (!Restart(int(state.range(0)), int(state.range(1)))) {
        state.SkipWithError("the plug-in did not start again");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        MusicLike(g_module->spectrumData[0], frame++);
        benchmark::DoNotOptimize(g_module->Render(g_module));
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SceneThreads)
    ->ArgNames({"threads", "scale"})
    ->Args({1, 1})->Args({2, 1})->Args({4, 1})->Args({8, 1})->Args({16, 1})->Args({16, 2})->Args({16, 3})
    ->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// Copies the plug-in and its data files into dir and loads it from there.
winampVisModule* StartPlugin(const fs::path& dir) {
    fs::create_directories(dir);
    for (const fs::directory_entry& e : fs::directory_iterator(BX_BIN_DIR)) {
        const std::string ext = e.path().extension().string();
        if (e.path().filename() == "vis_ondrel.so" || ext == ".bxo" || ext == ".pcx" || ext == ".bmp" || ext == ".tab")
            fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
    }
    void* library = dlopen((dir / "vis_ondrel.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    auto get = reinterpret_cast<winampVisGetHeaderType>(dlsym(library, "winampVisGetHeader"));
    winampVisModule* module = get ? get()->getModule(0) : nullptr;
    if (module == nullptr) return nullptr;
    module->hDllInstance = Win32Host_ModuleFromAddress(reinterpret_cast<const void*>(get));
    module->sRate = 44100;
    module->nCh = 2;
    return module->Init(module) == 0 ? module : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const fs::path dir = fs::temp_directory_path() / ("bench_scene_" + std::to_string(getpid()));
    g_module = StartPlugin(dir);
    if (g_module == nullptr) {
        std::fprintf(stderr, "bench_scene_frame: cannot start %s/vis_ondrel.so\n", BX_BIN_DIR);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    g_module->Quit(g_module);
    benchmark::Shutdown();
    fs::remove_all(dir);
    return 0;
}
