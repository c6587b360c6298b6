// Drawing on worker threads: the same stream of Glide calls leaves the same
// pixels in every buffer, and hands the caller the same pixels under every
// lock, whatever the number of drawing threads. The streams are random:
// triangles and lines in random render states (combine, blend, alpha test,
// depth, fog, textures, clip windows, culling), buffer clears and swaps,
// and frame-buffer locks, region reads and writes between the draws.
#include "glide_test.h"

#include <random>

namespace {

using namespace glide_test;

constexpr int kThreadCounts[] = {2, 3, 7, 16};
#if defined(__SANITIZE_THREAD__)
constexpr unsigned kSeeds[] = {1};   // each access is checked: one stream is enough to find races
#else
constexpr unsigned kSeeds[] = {1, 2, 3};
#endif

struct Outcome {
    std::vector<uint16_t> front, back, aux;
    std::vector<uint16_t> seen;   // pixels read through locks and region reads, in order
};

// Random float in [lo, hi).
float Uniform(std::mt19937& rng, float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

GrVertex RandomVertex(std::mt19937& rng, float cx, float cy, float spread)
{
    const float oow = Uniform(rng, 0.02f, 1.0f);
    GrVertex v = Vertex(cx + Uniform(rng, -spread, spread), cy + Uniform(rng, -spread, spread), Uniform(rng, 0, 255),
                        Uniform(rng, 0, 255), Uniform(rng, 0, 255), Uniform(rng, 0, 255), oow, Uniform(rng, -64, 320),
                        Uniform(rng, -64, 320));
    v.ooz = Uniform(rng, 0, 65535);
    return v;
}

void RandomState(std::mt19937& rng, const GrTexInfo* textures)
{
    switch (rng() % 12) {
    case 0: guColorCombineFunction(GrColorCombineFnc_t(rng() % 16)); break;
    case 1: grAlphaBlendFunction(GrAlphaBlendFnc_t(rng() % 8), GrAlphaBlendFnc_t(rng() % 8), GR_BLEND_ONE, GR_BLEND_ZERO); break;
    case 2:
        grAlphaTestFunction(GrCmpFnc_t(rng() % 8));
        grAlphaTestReferenceValue(GrAlpha_t(rng() % 256));
        break;
    case 3:
        grDepthBufferMode(GrDepthBufferMode_t(rng() % 5));
        grDepthBufferFunction(GrCmpFnc_t(rng() % 8));
        grDepthMask(rng() % 2 ? FXTRUE : FXFALSE);
        break;
    case 4: grConstantColorValue(GrColor_t(rng())); break;
    case 5: grFogMode(rng() % 2 ? GR_FOG_WITH_TABLE : GR_FOG_DISABLE); break;
    case 6: {
        const GrTexInfo& t = textures[rng() % 2];
        grTexSource(GR_TMU0, rng() % 2 ? 0 : 65536, GR_MIPMAPLEVELMASK_BOTH, const_cast<GrTexInfo*>(&t));
        grTexFilterMode(GR_TMU0, GrTextureFilterMode_t(rng() % 2), GrTextureFilterMode_t(rng() % 2));
        grTexMipMapMode(GR_TMU0, GrMipMapMode_t(rng() % 3), FXFALSE);
        guColorCombineFunction(rng() % 2 ? GR_COLORCOMBINE_DECAL_TEXTURE : GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB);
        break;
    }
    case 7: {
        const FxU32 x = rng() % 320, y = rng() % 240;
        grClipWindow(x, y, x + rng() % 400, y + rng() % 300);
        break;
    }
    case 8: grCullMode(GrCullMode_t(rng() % 3)); break;
    case 9: grDitherMode(GrDitherMode_t(rng() % 3)); break;
    case 10: grChromakeyMode(rng() % 2 ? GR_CHROMAKEY_ENABLE : GR_CHROMAKEY_DISABLE); break;
    default: grDepthBiasLevel(FxI16(int(rng() % 2001) - 1000)); break;
    }
}

// Reads and writes through the frame-buffer interfaces; what was read is kept.
void RandomAccess(std::mt19937& rng, Outcome& out)
{
    GrLfbInfo_t info{};
    info.size = sizeof info;
    const int x = int(rng() % 600), y = int(rng() % 440);
    switch (rng() % 5) {
    case 0:   // a read lock: a few pixels
        if (grLfbLock(GR_LFB_READ_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_ANY, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info)) {
            const auto* p = static_cast<const uint16_t*>(info.lfbPtr);
            for (int i = 0; i < 16; ++i) out.seen.push_back(p[size_t(y + i) * (info.strideInBytes / 2) + size_t(x + i)]);
            grLfbUnlock(GR_LFB_READ_ONLY, GR_BUFFER_BACKBUFFER);
        }
        break;
    case 1:   // a direct 5-6-5 write lock, with a triangle drawn under it
        if (grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info)) {
            auto* p = static_cast<uint16_t*>(info.lfbPtr);
            for (int i = 0; i < 32; ++i) p[size_t(y) * (info.strideInBytes / 2) + size_t(x + i)] = uint16_t(rng());
            const GrVertex a = RandomVertex(rng, float(x), float(y), 30), b = RandomVertex(rng, float(x), float(y), 30),
                           c = RandomVertex(rng, float(x), float(y), 30);
            grDrawTriangle(&a, &b, &c);
            for (int i = 0; i < 32; ++i) p[size_t(y + 1) * (info.strideInBytes / 2) + size_t(x + i)] = uint16_t(rng());
            grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER);
        }
        break;
    case 2:   // a staged 32-bit write lock, drawing under it
        if (grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_8888, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info)) {
            auto* p = static_cast<uint32_t*>(info.lfbPtr);
            const GrVertex a = RandomVertex(rng, float(x), float(y), 60), b = RandomVertex(rng, float(x), float(y), 60),
                           c = RandomVertex(rng, float(x), float(y), 60);
            if (rng() % 2) grDrawTriangle(&a, &b, &c);
            for (int i = 0; i < 40; ++i) p[size_t(y + i % 4) * (info.strideInBytes / 4) + size_t(x + i / 4)] = rng();
            grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER);
        }
        break;
    case 3: {   // region read
        uint16_t region[8 * 8];
        if (grLfbReadRegion(GR_BUFFER_BACKBUFFER, FxU32(x), FxU32(y), 8, 8, 16, region))
            out.seen.insert(out.seen.end(), region, region + 64);
        break;
    }
    default: {   // region write
        uint16_t region[4 * 4];
        for (uint16_t& p : region) p = uint16_t(rng());
        grLfbWriteRegion(GR_BUFFER_BACKBUFFER, FxU32(x), FxU32(y), GR_LFB_SRC_FMT_565, 4, 4, 8, region);
        break;
    }
    }
}

// The whole of a buffer at the board's size.
std::vector<uint16_t> FullBuffer(int buffer)
{
    int width = 0, height = 0;
    GH_BufferSize(&width, &height);
    std::vector<uint16_t> out(size_t(width) * size_t(height));
    GH_CopyBufferFull(buffer, out.data(), width);
    return out;
}

// Opens a screen with `threads` drawing threads at `scale` and plays the stream of `seed`.
Outcome Play(int threads, unsigned seed, int steps, int scale = 1)
{
    GH_Config config;
    GH_GetConfig(&config);
    config.threads = threads;
    config.scale = scale;
    GH_SetConfig(&config);
    grGlideInit();
    EXPECT_TRUE(grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT, 2, 1));

    std::mt19937 rng(seed);
    // Two textures, 64 x 64 16-bit with their mipmaps, and a fog table.
    static std::vector<uint16_t> texels = [] {
        std::vector<uint16_t> t(64 * 64 * 2);
        std::mt19937 r(99);
        for (uint16_t& v : t) v = uint16_t(r());
        return t;
    }();
    const GrTexInfo textures[2] = {{GR_LOD_1, GR_LOD_64, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, texels.data()},
                                   {GR_LOD_1, GR_LOD_64, GR_ASPECT_1x1, GR_TEXFMT_ARGB_4444, texels.data()}};
    grTexDownloadMipMap(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, const_cast<GrTexInfo*>(&textures[0]));
    grTexDownloadMipMap(GR_TMU0, 65536, GR_MIPMAPLEVELMASK_BOTH, const_cast<GrTexInfo*>(&textures[1]));
    GrFog_t fog[GR_FOG_TABLE_SIZE];
    guFogGenerateLinear(fog, 1.0f, 40.0f);
    grFogTable(fog);
    grFogColorValue(0x00406080);

    Outcome out;
    for (int step = 0; step < steps; ++step) {
        const unsigned what = rng() % 100;
        if (what < 55) {
            // Triangles of every size: slivers, small ones, some across the screen.
            const float spread = (rng() % 4 == 0) ? 500.0f : Uniform(rng, 2, 120);
            const float cx = Uniform(rng, -50, 690), cy = Uniform(rng, -50, 530);
            const GrVertex a = RandomVertex(rng, cx, cy, spread), b = RandomVertex(rng, cx, cy, spread),
                           c = RandomVertex(rng, cx, cy, spread);
            if (rng() % 3 == 0)
                guDrawTriangleWithClip(&a, &b, &c);
            else
                grDrawTriangle(&a, &b, &c);
        } else if (what < 65) {
            const GrVertex a = RandomVertex(rng, 320, 240, 400), b = RandomVertex(rng, 320, 240, 400);
            grDrawLine(&a, &b);
        } else if (what < 67) {
            const GrVertex p = RandomVertex(rng, 320, 240, 300);
            grDrawPoint(&p);
        } else if (what < 85) {
            RandomState(rng, textures);
        } else if (what < 88) {
            grBufferClear(GrColor_t(rng()), 0, uint16_t(rng()));
        } else if (what < 89) {
            grBufferSwap(0);
        } else if (what < 90) {
            grFogTable(fog);
        } else if (what < 91) {
            // Overwrites a texture that drawn and queued primitives used.
            grTexDownloadMipMap(GR_TMU0, 65536, GR_MIPMAPLEVELMASK_BOTH, const_cast<GrTexInfo*>(&textures[rng() % 2]));
        } else {
            RandomAccess(rng, out);
        }
    }
    out.front = FullBuffer(0);
    out.back = FullBuffer(1);
    out.aux = FullBuffer(2);
    grGlideShutdown();
    return out;
}

class Threads : public ::testing::Test {
protected:
    void SetUp() override { GH_ResetConfig(); }
    void TearDown() override { GH_ResetConfig(); }
};

TEST_F(Threads, RandomStreamsLeaveTheSamePixelsForEveryThreadCount)
{
    for (unsigned seed : kSeeds) {
        const Outcome one = Play(1, seed, 1500);
        ASSERT_FALSE(one.seen.empty());
        int lit = 0;
        for (uint16_t p : one.back) lit += p != 0;
        ASSERT_GT(lit, 10000) << "the stream draws something";
        for (int threads : kThreadCounts) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(threads) + " threads");
            const Outcome many = Play(threads, seed, 1500);
            EXPECT_TRUE(many.front == one.front);
            EXPECT_TRUE(many.back == one.back);
            EXPECT_TRUE(many.aux == one.aux);
            EXPECT_TRUE(many.seen == one.seen) << "pixels read under locks and by region reads";
        }
    }
}

// At a scale above 1 every lock is staged at the screen's size and written
// back on the calling thread, waiting only for the drawing into its buffer.
TEST_F(Threads, ScaledStreamsLeaveTheSamePixelsForEveryThreadCount)
{
    const unsigned seed = kSeeds[0];
    const Outcome one = Play(1, seed, 800, 2);
    ASSERT_FALSE(one.seen.empty());
    for (int threads : {3, 16}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const Outcome many = Play(threads, seed, 800, 2);
        EXPECT_TRUE(many.front == one.front);
        EXPECT_TRUE(many.back == one.back);
        EXPECT_TRUE(many.aux == one.aux);
        EXPECT_TRUE(many.seen == one.seen) << "pixels read under locks and by region reads";
    }
}

TEST_F(Threads, TheSettingComesFromTheEnvironmentAndDefaultsToTheMachine)
{
    const char* before = std::getenv("GH_THREADS");
    const std::string saved = before ? before : "";
    const auto threads_for = [](const char* text) {
        setenv("GH_THREADS", text, 1);
        GH_ResetConfig();
        GH_Config c;
        GH_GetConfig(&c);
        return c.threads;
    };
    EXPECT_EQ(threads_for("3"), 3);
    EXPECT_EQ(threads_for("1"), 1);
    for (const char* fallback : {"0", "-2", "many"}) {
        SCOPED_TRACE(fallback);
        const int n = threads_for(fallback);
        EXPECT_GE(n, 1) << "the machine's hardware threads";
        EXPECT_LE(n, 16);
    }
    EXPECT_EQ(threads_for("1000"), 64);
    if (before)
        setenv("GH_THREADS", saved.c_str(), 1);
    else
        unsetenv("GH_THREADS");
    GH_ResetConfig();
}

} // namespace
