// The real scene drawn by the board with several drawing threads: 120
// frames with a music-like spectrum show exactly the pictures that one
// thread draws.
#include "music_like.h"
#include "scene_support.h"

namespace {

using namespace scene_test;

constexpr int kFrames = 120;

// Every frame's picture with `threads` drawing threads.
std::vector<std::vector<std::uint16_t>> Frames(const std::string& dir, int threads) {
    GH_ResetConfig();
    GH_Config config;
    GH_GetConfig(&config);
    config.threads = threads;
    GH_SetConfig(&config);
    SetUpIn(dir);
    Spectrum spectrum;
    std::vector<std::vector<std::uint16_t>> frames;
    for (int f = 0; f < kFrames; ++f) {
        MusicLike(spectrum.bins(), f);
        EXPECT_EQ(RenderScene(&spectrum.module), 0);
        Picture picture;
        EXPECT_TRUE(picture.read());
        frames.push_back(std::move(picture.pixels));
    }
    TearDownScene();
    GH_ResetConfig();
    return frames;
}

TEST(SceneThreads, EveryThreadCountDrawsTheSamePicturesAsOne) {
    const std::string dir = ScratchFolder("scene_threads");
    CopyData(dir);
    const auto one = Frames(dir, 1);
    ASSERT_EQ(one.size(), static_cast<size_t>(kFrames));
    for (int threads : {2, 3, 7, 16}) {
        const auto many = Frames(dir, threads);
        ASSERT_EQ(many.size(), one.size());
        int differing = 0;
        for (int f = 0; f < kFrames; ++f) differing += many[f] != one[f];
        EXPECT_EQ(differing, 0) << threads << " threads: frames that differ from one thread's";
    }
}

}  // namespace
