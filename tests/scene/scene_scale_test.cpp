// The real scene at the internal resolution scales 2 and 3: the pictures are
// 1280 x 960 and 1920 x 1440, and, shrunk back to 640 x 480 (each block
// averaged), they show the picture of scale 1 at most pixels; what differs
// is what the finer sampling changes (edges, thin lines, finer mipmap
// levels). The share of matching pixels is printed and recorded.
#include <cstdio>
#include <cstdlib>

#include "music_like.h"
#include "scene_support.h"

namespace {

using namespace scene_test;

constexpr int kFrames = 12;

struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint16_t> pixels;
};

std::vector<Frame> Frames(const std::string& dir, int scale) {
    GH_ResetConfig();
    GH_Config config;
    GH_GetConfig(&config);
    config.scale = scale;
    GH_SetConfig(&config);
    SetUpIn(dir);
    Spectrum spectrum;
    std::vector<Frame> frames;
    for (int f = 0; f < kFrames; ++f) {
        MusicLike(spectrum.bins(), f * 10);
        EXPECT_EQ(RenderScene(&spectrum.module), 0);
        Frame frame;
        EXPECT_EQ(GH_BufferSize(&frame.width, &frame.height), scale);
        frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
        EXPECT_EQ(GH_CopyBufferFull(0, frame.pixels.data(), frame.width), 1);
        frames.push_back(std::move(frame));
    }
    TearDownScene();
    GH_ResetConfig();
    return frames;
}

int Channel(std::uint16_t p, int c) {
    const int v = c == 0 ? p >> 11 : c == 1 ? (p >> 5) & 63 : p & 31;
    return c == 1 ? (v << 2 | v >> 4) : (v << 3 | v >> 2);
}

// The share of screen pixels whose block, averaged, is within `tolerance`
// of the scale-1 pixel in every channel.
double MatchingShare(const Frame& one, const Frame& big, int scale, int tolerance) {
    long matching = 0;
    for (int y = 0; y < one.height; ++y)
        for (int x = 0; x < one.width; ++x) {
            bool ok = true;
            for (int c = 0; c < 3 && ok; ++c) {
                int sum = 0;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        sum += Channel(big.pixels[static_cast<size_t>(y * scale + dy) * big.width + x * scale + dx], c);
                ok = std::abs(sum / (scale * scale) - Channel(one.pixels[static_cast<size_t>(y) * one.width + x], c)) <=
                     tolerance;
            }
            matching += ok;
        }
    return double(matching) / (one.width * one.height);
}

TEST(SceneScale, ShrunkScaledPicturesMatchScaleOneAtMostPixels) {
    const std::string dir = ScratchFolder("scene_scale");
    CopyData(dir);
    const auto one = Frames(dir, 1);
    ASSERT_EQ(one.size(), static_cast<size_t>(kFrames));
    ASSERT_EQ(one[0].width, 640);
    for (int scale : {2, 3}) {
        const auto big = Frames(dir, scale);
        ASSERT_EQ(big.size(), one.size());
        EXPECT_EQ(big[0].width, 640 * scale);
        EXPECT_EQ(big[0].height, 480 * scale);
        double share = 0, worst = 1;
        for (int f = 0; f < kFrames; ++f) {
            const double s = MatchingShare(one[f], big[f], scale, 24);
            share += s / kFrames;
            worst = std::min(worst, s);
        }
        std::printf("scale %d: %.1f%% of the pixels match scale 1 within 24/255 (worst frame %.1f%%)\n", scale,
                    100 * share, 100 * worst);
        ::testing::Test::RecordProperty("matching_share_scale_" + std::to_string(scale), std::to_string(share));
        EXPECT_GT(worst, 0.85) << "scale " << scale;
    }
}

}  // namespace
