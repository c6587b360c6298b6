// scene_support.h: what the scene tests share: a scratch folder per test
// holding copies of the plug-in's data files (or files a test writes), the
// scene set up from that folder in this process, a module record with a
// chosen spectrum, and the picture the board shows.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "glide_host.h"
#include "scene.h"
#include "world/bx_status.h"

namespace scene_test {

namespace fs = std::filesystem;

// The data files ondrel-models writes beside the plug-in.
inline bool IsDataFile(const fs::path& p) {
    const std::string e = p.extension().string();
    return e == ".bxo" || e == ".pcx" || e == ".bmp" || e == ".tab";
}

// A fresh folder BX_TEST_TMP/<name>_<pid> (emptied first).
inline std::string ScratchFolder(const std::string& name) {
    const fs::path dir = fs::path(BX_TEST_TMP) / (name + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

// Copies the plug-in's data files into dir, except the one named `without`.
inline void CopyData(const std::string& dir, const std::string& without = "") {
    for (const fs::directory_entry& e : fs::directory_iterator(BX_BIN_DIR))
        if (e.is_regular_file() && IsDataFile(e.path()) && e.path().filename() != without)
            fs::copy_file(e.path(), fs::path(dir) / e.path().filename(), fs::copy_options::overwrite_existing);
}

// The module record a host hands to Render.
struct Spectrum {
    winampVisModule module{};
    std::uint8_t* bins() { return module.spectrumData[0]; }
    void fill(std::uint8_t v) {
        for (int i = 0; i < 576; ++i) module.spectrumData[0][i] = v;
    }
};

// Sets the scene up as Init does, with dir as the plug-in's folder.
inline void SetUpIn(const std::string& dir) {
    BX_SetStartPath((dir + "/vis_ondrel.so").c_str());
    BX_UseStartPath();
    SetUpScene();
}

// The picture on the screen (the front buffer after the frame's swap), as
// 8-bit components.
struct Picture {
    int width = 640, height = 480;
    std::vector<std::uint16_t> pixels = std::vector<std::uint16_t>(640 * 480);
    bool read() { return GH_CopyBuffer(0, pixels.data(), width) == 1; }
    std::uint16_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    int r(int x, int y) const { return (at(x, y) >> 11) << 3; }
    int g(int x, int y) const { return ((at(x, y) >> 5) & 63) << 2; }
    int b(int x, int y) const { return (at(x, y) & 31) << 3; }
};

}  // namespace scene_test
