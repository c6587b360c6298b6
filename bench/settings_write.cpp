// Writes to the settings file through WritePrivateProfileStringA: one writer
// replacing a key of a small shared file, and several threads of one process
// writing their own sections at once (they queue on the writer lock and take
// turns). The file lives under /dev/shm when there is one, so the figures are
// the layer's own work (locks, read, edit, temporary file, rename) rather than
// the disk's sync.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string Folder() {
    static const std::string folder = [] {
        const std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return base + "/bench_settings_" + std::to_string(getpid());
    }();
    return folder;
}

// A settings file of a few plug-ins' sections, as a Winamp folder has.
void MakeFile(const std::string& path) {
    std::filesystem::create_directories(Folder());
    std::ofstream out(path, std::ios::binary);
    for (int s = 0; s < 8; ++s) {
        out << "[Vis " << s << "]\r\n";
        for (int k = 0; k < 5; ++k) out << "key" << k << "=" << s * 10 + k << "\r\n";
    }
    out << "[3Dfx Ondrel]\r\nScreen_x=50\r\nScreen_y=50\r\n";
}

void BM_SettingsWrite(benchmark::State& state) {
    const std::string path = Folder() + "/plugin.ini";
    if (state.thread_index() == 0) MakeFile(path);
    const std::string section = "Thread " + std::to_string(state.thread_index());
    int i = 0;
    for (auto _ : state) {
        const std::string value = std::to_string(i++ % 640);
        if (!WritePrivateProfileStringA(section.c_str(), "Screen_x", value.c_str(), path.c_str()))
            state.SkipWithError("a write failed");
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        std::error_code ignored;
        std::filesystem::remove_all(Folder(), ignored);
    }
}
BENCHMARK(BM_SettingsWrite)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
