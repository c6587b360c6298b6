// End to end through the software board: more textures than 2 MB of texture
// memory holds are bound and drawn over several frames; every draw must show
// its own texels (so placement and eviction really keep textures apart) and
// every eviction must take the least recently used texture (checked against a
// model of the rule and in the board's call trace).
#include "texture_fixtures.h"

#include <algorithm>
#include <random>
#include <string>

namespace {

using namespace textest;

constexpr int kTextures = 16;
// The texture is drawn 1:1 (level 0) and again at 16 x 16 pixels, where
// mipmapping reads one of the small levels at the end of its memory.
constexpr int kLeft = 64, kTop = 64, kSide = 256;
constexpr int kSmallLeft = 400, kSmallSide = 16;

struct Rgb {
    int r, g, b;
};

Rgb Unpack565(std::uint16_t p)
{
    return {(p >> 11) * 255 / 31, ((p >> 5) & 63) * 255 / 63, (p & 31) * 255 / 31};
}

class TextureMemoryOnTheBoard : public BoardTest {
protected:
    void SetUp() override
    {
        OpenBoard(kTextures + 4);
        grRenderBuffer(GR_BUFFER_BACKBUFFER);
        guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
        grTexCombineFunction(GR_TMU0, GR_TEXTURECOMBINE_DECAL);
        grTexMipMapMode(GR_TMU0, GR_MIPMAP_NEAREST, FXFALSE);
        grTexFilterMode(GR_TMU0, GR_TEXTUREFILTER_POINT_SAMPLED, GR_TEXTUREFILTER_POINT_SAMPLED);
        grTexClampMode(GR_TMU0, GR_TEXTURECLAMP_CLAMP, GR_TEXTURECLAMP_CLAMP);
        grDepthBufferMode(GR_DEPTHBUFFER_DISABLE);
        grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ZERO);
        grCullMode(GR_CULL_DISABLE);
    }

    // Palette entry of texture k's left (half 0) or right (half 1) texels.
    static int Entry(int k, int half) { return 1 + k + half * kTextures; }
    static Rgb Colour(int entry) { return {(entry * 37) % 64, (entry * 11) % 64, 63 - entry}; }

    // Clears, binds slot k through the hook and draws it as both squares.
    static void Draw(std::int32_t k)
    {
        grBufferClear(0, 0, 0);
        BX_Hooks.bindTexture(k);
        DrawSquare(k, kLeft, kSide);
        DrawSquare(k, kSmallLeft, kSmallSide);
    }

    static void DrawSquare(std::int32_t k, int left, int side)
    {
        const float s = 256.0f * BX_Textures[k].sscale, t = 256.0f * BX_Textures[k].tscale;
        GrVertex v[4] = {};
        const float xs[4] = {0, 1, 1, 0}, ys[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) {
            v[i].x = static_cast<float>(left) + xs[i] * static_cast<float>(side);
            v[i].y = kTop + ys[i] * static_cast<float>(side);
            v[i].oow = 1.0f;
            v[i].tmuvtx[0].sow = xs[i] * s;
            v[i].tmuvtx[0].tow = ys[i] * t;
            v[i].tmuvtx[0].oow = 1.0f;
            v[i].r = v[i].g = v[i].b = v[i].a = 255.0f;
        }
        grDrawTriangle(&v[0], &v[1], &v[2]);
        grDrawTriangle(&v[0], &v[2], &v[3]);
    }

    // Every sampled pixel of both squares shows the colour of its half;
    // reports the first misses.
    static void ExpectShows(std::int32_t k, int leftEntry, int rightEntry, int tolerance, const std::string& when)
    {
        int misses = 0;
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 16; ++i) {
                const bool small = j >= 16;
                const int step = small ? kSmallSide / 16 : kSide / 16;
                const int x = (small ? kSmallLeft : kLeft) + step / 2 + step * i;
                const int y = kTop + step / 2 + step * (j % 16);
                const Rgb want = Colour(i < 8 ? leftEntry : rightEntry);
                const Rgb got = Unpack565(GH_ReadPixel(1, x, y));
                const bool ok = std::abs(got.r - want.r * 4) <= tolerance &&
                                std::abs(got.g - want.g * 4) <= tolerance && std::abs(got.b - want.b * 4) <= tolerance;
                if (!ok && misses++ < 3)
                    ADD_FAILURE() << when << ": texture " << k << " at pixel (" << x << ", " << y << ") shows ("
                                  << got.r << ", " << got.g << ", " << got.b << "), want (" << want.r * 4 << ", "
                                  << want.g * 4 << ", " << want.b * 4 << ")";
            }
    }
};

// The least-recently-used rule for textures of equal size: a miss evicts the
// resident texture with the smallest last-used frame (ties: lowest slot) and
// takes its address.
struct Model {
    bool resident[kTextures] = {};
    std::uint32_t address[kTextures] = {};
    std::int32_t lastused[kTextures] = {};

    // Slot evicted by a bind of k in frame, or -1 for a hit.
    int Bind(int k, std::int32_t frame)
    {
        int victim = -1;
        if (!resident[k]) {
            for (int j = 0; j < kTextures; ++j)
                if (resident[j] && (victim < 0 || lastused[j] < lastused[victim]))
                    victim = j;
            resident[victim] = false;
            lastused[victim] = 0;
            resident[k] = true;
            address[k] = address[victim];
        }
        lastused[k] = frame;
        return victim;
    }
};

TEST_F(TextureMemoryOnTheBoard, MoreTexturesThanMemoryDrawTheirOwnTexelsAndEvictLeastRecentlyUsed)
{
    for (int e = 1; e <= 2 * kTextures; ++e) {
        const Rgb c = Colour(e);
        BX_CurrentPalette.entry[e] = PaletteEntry{static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                                  static_cast<std::uint8_t>(c.b)};
    }
    Model model;
    for (int k = 0; k < kTextures; ++k) {
        ASSERT_EQ(BX_AddTexture(("tex" + std::to_string(k)).c_str(),
                                MakeImage(256, 256, [k](int x, int) { return Entry(k, x >= 128); })),
                  k);
        model.resident[k] = BX_Textures[k].resident != 0;
        model.address[k] = BX_Textures[k].address;
    }
    // 256 x 256 RGB 565 with all levels: 174762 bytes; eleven fit in 2 MB.
    ASSERT_EQ(BX_Textures[0].memorysize, 174762u);
    for (int k = 0; k < kTextures; ++k) {
        EXPECT_EQ(model.resident[k], k < 11) << "slot " << k << " after making the textures";
        if (k < 11) {
            EXPECT_EQ(model.address[k], static_cast<std::uint32_t>(k) * 174768u) << "slot " << k;
        }
    }

    std::vector<int> order[3];
    for (int k = 0; k < kTextures; ++k)
        order[0].push_back(k), order[1].push_back(kTextures - 1 - k);
    std::mt19937 random(20240607);
    for (int i = 0; i < 40; ++i)
        order[2].push_back(static_cast<int>(random() % kTextures));

    GH_SetTrace(1);
    int evictions = 0;
    for (int frame = 0; frame < 3; ++frame) {
        BX_BeginFrame();
        const std::int32_t number = BX_RenderList.frameNumber;
        for (int k : order[frame]) {
            const std::string when = "frame " + std::to_string(number) + ", bind of " + std::to_string(k);
            const int victim = model.Bind(k, number);
            GH_TraceClear();
            Draw(k);
            if (victim >= 0) {
                ++evictions;
                EXPECT_EQ(BX_Textures[victim].resident, 0) << when << ": slot " << victim << " should be evicted";
                EXPECT_EQ(GH_TraceCount("grTexDownloadMipMap"), 1) << when;
                const std::string download =
                    "grTexDownloadMipMap(0, " + std::to_string(model.address[k]) + ", 3, {";
                EXPECT_NE(std::string(GH_TraceText()).find(download), std::string::npos)
                    << when << ": expected " << download << " in\n" << GH_TraceText();
            } else {
                EXPECT_EQ(GH_TraceCount("grTexDownloadMipMap"), 0) << when << ": a resident texture was downloaded";
            }
            for (int j = 0; j < kTextures; ++j) {
                EXPECT_EQ(BX_Textures[j].resident != 0, model.resident[j]) << when << ": residency of slot " << j;
                if (model.resident[j]) {
                    EXPECT_EQ(BX_Textures[j].address, model.address[j]) << when << ": address of slot " << j;
                }
            }
            EXPECT_EQ(BX_Textures[k].lastused, number);
            ExpectShows(k, Entry(k, 0), Entry(k, 1), 8, when);
        }
    }
    EXPECT_GT(evictions, 20) << "the sequence should have forced many evictions";
    EXPECT_EQ(std::string(GH_LastError()), "") << "the board refused a call";
}

TEST_F(TextureMemoryOnTheBoard, PaletteAndYiqTexturesDrawWithTheirTables)
{
    for (int e = 1; e <= 2 * kTextures; ++e) {
        const Rgb c = Colour(e);
        BX_CurrentPalette.entry[e] = PaletteEntry{static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                                  static_cast<std::uint8_t>(c.b)};
    }
    const struct {
        std::int32_t format;
        int tolerance;
    } cases[] = {{BX_TEXFORMAT_P8, 8}, {BX_TEXFORMAT_AP88, 8}, {BX_TEXFORMAT_ARGB1555, 8},
                 {BX_TEXFORMAT_YIQ422, 40}, {BX_TEXFORMAT_RGB565, 8}, {BX_TEXFORMAT_AYIQ8422, 40}};
    std::int32_t slot[6];
    for (int i = 0; i < 6; ++i) {
        BX_TextureFormat = cases[i].format;
        slot[i] = BX_AddTexture(("t" + std::to_string(i)).c_str(),
                                MakeImage(256, 256, [i](int x, int) { return Entry(i, x >= 128); }));
    }
    // Twice round, so every table must be sent again after the others.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 6; ++i) {
            Draw(slot[i]);
            ExpectShows(slot[i], Entry(i, 0), Entry(i, 1), cases[i].tolerance,
                        "format " + std::to_string(cases[i].format) + ", round " + std::to_string(round));
        }
}

} // namespace
