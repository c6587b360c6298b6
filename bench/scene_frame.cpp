// Whole frames of the visualisation scene at 640 x 480: the real plug-in
// (vis_ondrel.so from the build, with its model files, copied into a scratch
// folder so that its settings file lands there) started as a host starts it
// and rendered frame after frame on the software board, headless, on one
// thread. "fps" is frames per second. Spectra: silence, and a music-like one
// that changes every frame (a beat on the low bins, a wandering peak, a slope
// to the high bins).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../shell/vis.h"
#include "../tests/support/music_like.h"
#include "win32_host.h"

namespace {

namespace fs = std::filesystem;

winampVisModule* g_module = nullptr;

void BM_SceneFrame(benchmark::State& state) {
    const bool music = state.range(0) != 0;
    int frame = 0;
    for (auto _ : state) {
        if (music) MusicLike(g_module->spectrumData[0], frame++);
        benchmark::DoNotOptimize(g_module->Render(g_module));
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SceneFrame)->ArgName("music")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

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
