// Depth, fog, dithering and clearing on the software Glide board.
#include "glide_test.h"

#include <cmath>

namespace {

using namespace glide_test;

// Tests here draw small rects with the iterated colour and read one pixel back from the colour and
// depth buffers. At covers the 4 x 4 corner with a single oow, so pixel (1, 1) stands for the
// whole rect and its depth depends on 1/w alone.
class DepthFog : public GlideTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, as the two calls after it change Glide state. The 16 x 16
        // window also bounds grBufferClear, so a test that needs the whole screen has to widen it.
        GlideTest::SetUp();
        guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
        grClipWindow(0, 0, 16, 16);
    }
    // A 4 x 4 rect at the origin with one oow.
    static void At(float oow, float grey = 200) { Rect(0, 0, 4, 4, grey, grey, grey, 255, oow); }
};

TEST_F(DepthFog, WBufferStoresAFloatingEncodingOfW)
{
    grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
    // ALWAYS lets each rect replace the depth of the one before, so the cases need no clear
    // between them.
    grDepthBufferFunction(GR_CMP_ALWAYS);
    grDepthMask(FXTRUE);
    struct Case {
        float w;
        uint16_t depth;
    } cases[] = {
        {0.5f, 0x0000}, {1.0f, 0x0000}, {2.0f, 0x1000}, {4.0f, 0x2000}, {8.0f, 0x3000}, {1024.0f, 0xA000},
        {32768.0f, 0xF000}, {3.0f, 0x1AAB}, {1e7f, 0xFFFF},
    };
    // The top four bits are the exponent of w and the low twelve fall linearly with 1/w, not with
    // w: for w = 3, (2 - 4/3) * 4096 rounds to 0xAAB, giving 0x1AAB and not 0x1800. Values of w
    // below 1 clamp to 0, huge ones to 0xFFFF.
    for (const Case& c : cases) {
        At(1.0f / c.w);
        EXPECT_EQ(Depth(1, 1), c.depth) << "w = " << c.w;
    }
    // w = 2^k gives k << 12 for every exponent, and the value grows with w.
    for (int k = 1; k < 16; ++k) {
        At(std::ldexp(1.0f, -k));
        EXPECT_EQ(Depth(1, 1), uint16_t(k << 12)) << "w = 2^" << k;
    }
    // Starts below any depth, since the first sample, w = 1, encodes to 0 and must still count as
    // greater.
    int previous = -1;
    for (float w = 1.0f; w < 60000.0f; w *= 1.37f) {
        At(1.0f / w);
        EXPECT_GT(int(Depth(1, 1)), previous) << "w = " << w;
        previous = Depth(1, 1);
    }
}

TEST_F(DepthFog, BiasIsAddedBeforeTheTestAndClamped)
{
    grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
    grDepthBufferFunction(GR_CMP_ALWAYS);
    grDepthMask(FXTRUE);
    struct Case {
        FxI16 bias;
        float w;
        uint16_t depth;
    } cases[] = {{100, 2.0f, 0x1064}, {-1, 2.0f, 0x0FFF}, {-200, 1.0f, 0x0000}, {300, 1e7f, 0xFFFF}, {0, 2.0f, 0x1000}};
    // The bias is in units of the encoded depth: 0x1000 + 100 = 0x1064. At the ends it saturates
    // instead of wrapping, so 0 - 200 stays 0 and 0xFFFF + 300 stays 0xFFFF.
    for (const Case& c : cases) {
        grDepthBiasLevel(c.bias);
        At(1.0f / c.w);
        EXPECT_EQ(Depth(1, 1), c.depth) << "bias " << c.bias << " w " << c.w;
    }
    // Lightmap use: a second pass with bias -1 passes LESS over its own depth.
    grDepthBiasLevel(0);
    grDepthBufferFunction(GR_CMP_LESS);
    // The last case above left 0x1000 at these pixels, and the first rect here has that same
    // depth, so without the clear it would fail LESS.
    grBufferClear(0, 0, 0xFFFF);
    At(0.5f, 80);
    At(0.5f, 160);
    EXPECT_EQ(Pixel(1, 1), Truncate565(80, 80, 80)) << "same depth fails LESS";
    // The incoming depth becomes 0x0FFF, one below the stored 0x1000.
    grDepthBiasLevel(-1);
    At(0.5f, 160);
    EXPECT_EQ(Pixel(1, 1), Truncate565(160, 160, 160)) << "bias -1 passes LESS";
}

TEST_F(DepthFog, CompareFunctionsTestIncomingAgainstStored)
{
    grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
    grDepthMask(FXFALSE);
    struct Case {
        GrCmpFnc_t fn;
        bool nearer, equal, farther;
    } cases[] = {
        {GR_CMP_NEVER, false, false, false},  {GR_CMP_LESS, true, false, false},
        {GR_CMP_EQUAL, false, true, false},   {GR_CMP_LEQUAL, true, true, false},
        {GR_CMP_GREATER, false, false, true}, {GR_CMP_NOTEQUAL, true, false, true},
        {GR_CMP_GEQUAL, false, true, true},   {GR_CMP_ALWAYS, true, true, true},
    };
    const float w[3] = {1.5f, 2.0f, 4.0f};   // depth below, equal to, above the stored 0x1000
    for (const Case& c : cases) {
        const bool expect[3] = {c.nearer, c.equal, c.farther};
        grDepthBufferFunction(c.fn);
        for (int k = 0; k < 3; ++k) {
            // The mask also governs the depth half of grBufferClear, so it is on for the clear and
            // off again for the draw. The colour is cleared to 0, so any nonzero pixel means the
            // rect passed.
            grDepthMask(FXTRUE);
            grBufferClear(0, 0, 0x1000);
            grDepthMask(FXFALSE);
            At(1.0f / w[k]);
            EXPECT_EQ(Pixel(1, 1) != 0, expect[k]) << "function " << c.fn << " w " << w[k];
            EXPECT_EQ(Depth(1, 1), 0x1000) << "mask off writes no depth";
        }
    }
}

TEST_F(DepthFog, DepthIsWrittenOnlyForPixelsThatPassEveryStage)
{
    grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
    grDepthBufferFunction(GR_CMP_LESS);
    grDepthMask(FXTRUE);
    grBufferClear(0, 0, 0xFFFF);
    // Takes alpha from the vertices, so that the alpha given to Rect is what the alpha test
    // compares with 100.
    guAlphaSource(GR_ALPHASOURCE_ITERATED_ALPHA);
    grAlphaTestFunction(GR_CMP_GREATER);
    grAlphaTestReferenceValue(100);
    Rect(0, 0, 4, 4, 200, 200, 200, 50, 0.5f);   // alpha 50 fails the alpha test
    // The rect's depth 0x1000 passes LESS against 0xFFFF, so only the alpha test can have kept the
    // depth from being written.
    EXPECT_EQ(Depth(1, 1), 0xFFFF);
    EXPECT_EQ(Pixel(1, 1), 0);
    Rect(0, 0, 4, 4, 200, 200, 200, 150, 0.5f);
    EXPECT_EQ(Depth(1, 1), 0x1000);
}

TEST_F(DepthFog, ZBufferUsesIteratedOoz)
{
    grDepthBufferMode(GR_DEPTHBUFFER_ZBUFFER);
    grDepthBufferFunction(GR_CMP_ALWAYS);
    grDepthMask(FXTRUE);
    GrVertex v[4] = {Vertex(0, 0), Vertex(4, 0), Vertex(4, 4), Vertex(0, 4)};
    // The same ooz at all four corners makes the interpolated value 1234 everywhere, and it is
    // stored as a plain integer, without the w buffer's encoding.
    for (GrVertex& p : v) p.ooz = 1234.0f;
    Triangle(v[0], v[1], v[2]);
    Triangle(v[0], v[2], v[3]);
    EXPECT_EQ(Depth(2, 2), 1234);
}

TEST_F(DepthFog, ClearFillsOnlyTheClipWindow)
{
    grClipWindow(0, 0, 640, 480);
    grDepthMask(FXTRUE);
    grBufferClear(0xFF0000FF, 0, 0x1111);
    grClipWindow(10, 20, 30, 25);
    grBufferClear(0xFFFF0000, 0, 0x2222);
    int red = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool inside = x >= 10 && x < 30 && y >= 20 && y < 25;
            // Counted over the whole screen, so a stray red pixel between the sampled points below
            // is still caught. The window's right and bottom edges are exclusive: 20 x 5 = 100
            // pixels.
            if (Pixel(x, y) == Truncate565(255, 0, 0)) ++red;
            if ((x % 7 == 0 && y % 5 == 0) || inside) {
                ASSERT_EQ(Pixel(x, y), inside ? Truncate565(255, 0, 0) : Truncate565(0, 0, 255)) << x << ", " << y;
                ASSERT_EQ(Depth(x, y), inside ? 0x2222 : 0x1111) << x << ", " << y;
            }
        }
    EXPECT_EQ(red, 100);
    // Depth writes off: the depth buffer keeps its values.
    grDepthMask(FXFALSE);
    grBufferClear(0xFF00FF00, 0, 0x3333);
    EXPECT_EQ(Pixel(10, 20), Truncate565(0, 255, 0));
    EXPECT_EQ(Depth(10, 20), 0x2222);
}

TEST_F(DepthFog, OrderedDitherFollowsTheBayerMatrix)
{
    // Red and green 100: red becomes 13 where the matrix holds 14 or 15
    // ((194 + d) / 16), else 12; green 25 where d >= 5 ((395 + d) / 16), else 24.
    const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    grDitherMode(GR_DITHER_4x4);
    // The same grey goes through grBufferClear and then through triangles, as both must dither
    // alike. The 8 x 8 area shows the matrix repeating every four pixels from the screen's origin.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0)
            grBufferClear(0xFF646464, 0, 0xFFFF);
        else
            Rect(0, 0, 16, 16, 100, 100, 100);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const int d = bayer[y & 3][x & 3];
                const uint16_t p = Pixel(x, y);
                EXPECT_EQ(p >> 11, d >= 14 ? 13 : 12) << (pass ? "triangle" : "clear") << " at " << x << ", " << y;
                EXPECT_EQ((p >> 5) & 63, d >= 5 ? 25 : 24) << (pass ? "triangle" : "clear") << " at " << x << ", " << y;
            }
    }
    // Full and zero intensity stay exact.
    Rect(0, 0, 16, 16, 255, 0, 255);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(x, y), 0xF81F);
    // 2 x 2 uses the matrix's top-left corner.
    grDitherMode(GR_DITHER_2x2);
    Rect(0, 0, 16, 16, 100, 100, 100);
    // The corner holds 0, 8, 12 and 4, so two pixels of each four reach the threshold of 5 and get
    // green 25.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ((Pixel(x, y) >> 5) & 63, bayer[y & 1][x & 1] >= 5 ? 25 : 24);
    // The host switch turns dithering off whatever the mode.
    grDitherMode(GR_DITHER_4x4);
    GH_Config config;
    // Reads the current configuration first so that only the dither field changes.
    GH_GetConfig(&config);
    config.dither = 0;
    GH_SetConfig(&config);
    Rect(0, 0, 16, 16, 100, 100, 100);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(x, y), Truncate565(100, 100, 100));
}

TEST_F(DepthFog, DitheredFlatColoursAverageToTheirValue)
{
    grDitherMode(GR_DITHER_4x4);
    for (int v = 0; v < 256; v += 5) {
        Rect(0, 0, 4, 4, float(v), float(v), float(v));
        double red = 0, green = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                red += Pixel(x, y) >> 11;
                green += (Pixel(x, y) >> 5) & 63;
            }
        // For v = 100, two of the 16 cells give red 13 and the rest 12, averaging 12.125 against
        // an exact 12.157. Green has 11 cells at 25 and five at 24: 24.69 against 24.71.
        EXPECT_NEAR(red / 16.0, v * 31.0 / 255.0, 0.5) << "value " << v;
        EXPECT_NEAR(green / 16.0, v * 63.0 / 255.0, 0.5) << "value " << v;
    }
}

TEST_F(DepthFog, FogTableIsIndexedByWAndInterpolated)
{
    GrFog_t table[GR_FOG_TABLE_SIZE];
    // Steps of 4 between entries leave room for interpolated values to differ from both
    // neighbours.
    for (int i = 0; i < GR_FOG_TABLE_SIZE; ++i) table[i] = GrFog_t(i * 4);
    grFogTable(table);
    grFogColorValue(0xFFFF0000);
    grFogMode(GR_FOG_WITH_TABLE);
    // w = 2: entry 4 exactly, f = 16: c + (fog - c) * 17 / 256.
    At(0.5f, 128);
    EXPECT_EQ(Pixel(1, 1), Truncate565(136, 119, 119));
    // w = 2.5: w value 0x1667, entry 5 (w = 16/7) and 153/256 of the way to entry 6: f = 22.
    At(0.4f, 128);
    // The top six bits of 0x1667 pick entry 5 and the next eight give 153, so f = 20 + 4 * 153 /
    // 256 = 22. Blending uses f + 1: red is 128 + 127 * 23 / 256 = 139.
    EXPECT_EQ(Pixel(1, 1), Truncate565(139, 116, 116));
    // Fog by iterated alpha: f = alpha.
    grFogMode(GR_FOG_WITH_ITERATED_ALPHA);
    Rect(0, 0, 4, 4, 128, 128, 128, 255, 0.5f);
    // Alpha 255 gives a weight of 256 / 256, so the fog colour replaces the grey entirely.
    EXPECT_EQ(Pixel(1, 1), Truncate565(255, 0, 0));
    grFogMode(GR_FOG_DISABLE);
    At(0.4f, 128);
    EXPECT_EQ(Pixel(1, 1), Truncate565(128, 128, 128));
}

TEST_F(DepthFog, LinearFogTableGeneration)
{
    EXPECT_FLOAT_EQ(guFogTableIndexToW(0), 1.0f);
    EXPECT_FLOAT_EQ(guFogTableIndexToW(1), 8.0f / 7.0f);
    EXPECT_FLOAT_EQ(guFogTableIndexToW(4), 2.0f);
    // Each doubling of w spans four entries: entry i stands for 2^(i / 4) * 8 / (8 - i % 4), with
    // i / 4 a whole number. Entry 63 is 2^15 * 8 / 5.
    EXPECT_FLOAT_EQ(guFogTableIndexToW(63), 262144.0f / 5.0f);
    GrFog_t table[GR_FOG_TABLE_SIZE];
    guFogGenerateLinear(table, 10.0f, 100.0f);
    struct Entry {
        int index, value;
    } entries[] = {{0, 0}, {12, 0}, {16, 17}, {20, 62}, {24, 153}, {28, 255}, {63, 255}};
    // Entry 16 is w = 16, so (16 - 10) / 90 * 255 = 17. Entry 12, w = 8, lies before near and
    // entry 28, w = 128, past far, so they clamp to 0 and 255.
    for (const Entry& e : entries) EXPECT_EQ(int(table[e.index]), e.value) << "entry " << e.index;
    for (int i = 1; i < GR_FOG_TABLE_SIZE; ++i) EXPECT_GE(table[i], table[i - 1]) << "entry " << i;
    // An empty range is a step at near.
    guFogGenerateLinear(table, 16.0f, 16.0f);
    // Entry 15 is w = 12.8, still short of 16; entry 16 is exactly at near and already has full
    // fog.
    EXPECT_EQ(table[15], 0);
    EXPECT_EQ(table[16], 255);
}

} // namespace
