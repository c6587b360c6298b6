// The settings beyond the combine units and tests: colour mask, the flat
// colour of the DELTA0 presets, the texel alpha's choice of the local
// colour, per-unit w hints, the video gamma, and the utility functions.
#include "glide_test.h"

#include <cmath>

using namespace glide_test;

namespace {

class Modes : public GlideTest {
protected:
    void SetUp() override
    {
        GlideTest::SetUp();
        ClearBlack();
        guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
    }
};

TEST_F(Modes, TheColourMaskKeepsColourWhileDepthIsWritten)
{
    grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
    grDepthBufferFunction(GR_CMP_LESS);
    grDepthMask(FXTRUE);
    grColorMask(FXFALSE, FXFALSE);
    Rect(0, 0, 10, 10, 255, 255, 255, 255, 0.5f);
    EXPECT_EQ(Pixel(5, 5), 0);
    EXPECT_EQ(Depth(5, 5), 0x1000);   // w = 2
    grBufferClear(0xFFFFFF, 0, 0x2000);
    EXPECT_EQ(Pixel(5, 5), 0);        // the clear leaves colour too
    EXPECT_EQ(Depth(5, 5), 0x2000);
    grColorMask(FXTRUE, FXFALSE);
    Rect(0, 0, 10, 10, 255, 255, 255, 255, 0.5f);
    EXPECT_EQ(Pixel(5, 5), 0xFFFF);
}

TEST_F(Modes, Delta0PresetsDrawTheFlatColourOfConstantColorValue4)
{
    grConstantColorValue4(255, 0, 255, 0);   // a, r, g, b: green
    guColorCombineFunction(GR_COLORCOMBINE_ITRGB_DELTA0);
    Rect(0, 0, 10, 10, 255, 0, 0);   // the vertices say red
    EXPECT_EQ(Pixel(5, 5), Truncate565(0, 255, 0));
    guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
    Rect(0, 0, 10, 10, 255, 0, 0);
    EXPECT_EQ(Pixel(5, 5), Truncate565(255, 0, 0));
}

TEST_F(Modes, TexelAlphaPicksTheConstantOrIteratedColour)
{
    // Two texels: alpha 0xFF on the left, 0x00 on the right (ARGB 4444).
    const uint16_t texels[4] = {0xFFFF, 0x0FFF, 0xFFFF, 0x0FFF};
    UseTexture(GR_LOD_2, GR_LOD_2, GR_ASPECT_1x1, GR_TEXFMT_ARGB_4444, texels);
    guColorCombineFunction(GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB);
    grConstantColorValue(0xFF0000FF);   // blue
    grAlphaControlsITRGBLighting(FXTRUE);
    Rect(0, 0, 20, 20, 255, 0, 0, 255, 1.0f, 0, 0, 256, 256);   // iterated red
    EXPECT_EQ(Pixel(5, 5), Truncate565(0, 0, 255));   // alpha bit 7 set: constant
    EXPECT_EQ(Pixel(15, 5), Truncate565(255, 0, 0));  // clear: iterated
    grAlphaControlsITRGBLighting(FXFALSE);
    Rect(0, 0, 20, 20, 255, 0, 0, 255, 1.0f, 0, 0, 256, 256);
    EXPECT_EQ(Pixel(5, 5), Truncate565(255, 0, 0));
}

TEST_F(Modes, TheStwHintTakesTheTexturesWFromItsUnit)
{
    // Texels: left half red, right half blue. The vertices' top-level oow is
    // garbage for the texture; tmuvtx[0].oow is the right one.
    std::vector<uint16_t> texels(16 * 16);
    for (int i = 0; i < 256; ++i) texels[size_t(i)] = (i % 16) < 8 ? 0xF800 : 0x001F;
    UseTexture(GR_LOD_16, GR_LOD_16, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, texels.data());
    guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
    GrVertex v[4] = {Vertex(0, 0), Vertex(64, 0), Vertex(64, 64), Vertex(0, 64)};
    const float s[4] = {0, 256, 256, 0}, t[4] = {0, 0, 256, 256};
    for (int i = 0; i < 4; ++i) {
        v[i].oow = i == 1 ? 4.0f : 1.0f;          // only depth or fog would read this
        v[i].tmuvtx[0].oow = 0.5f;
        v[i].tmuvtx[0].sow = s[i] * 0.5f, v[i].tmuvtx[0].tow = t[i] * 0.5f;
    }
    grHints(GR_HINT_STWHINT, GR_STWHINT_W_DIFF_TMU0);
    grDrawPolygonVertexList(4, v);
    for (int x = 2; x < 64; x += 4) EXPECT_EQ(Pixel(x, 30), x < 32 ? 0xF800 : 0x001F) << x;
}

TEST_F(Modes, GammaChangesThePresentedPictureNotTheFrameBuffer)
{
    grBufferClear(0x404040, 0, 0);
    const uint16_t drawn = Pixel(0, 0);
    EXPECT_EQ(Screen()[0], drawn);
    grGammaCorrectionValue(2.2f);
    EXPECT_EQ(Pixel(0, 0), drawn);
    const Rgb shown = Decode565(Screen()[0]);
    const double expect = 255.0 * std::pow(Decode565(drawn).g / 255.0, 1.0 / 2.2);
    EXPECT_NEAR(shown.g, expect, 5);
    EXPECT_GT(shown.r, Decode565(drawn).r);
    grGammaCorrectionValue(1.0f);
    EXPECT_EQ(Screen()[0], drawn);
}

TEST_F(Modes, UtilityFunctions)
{
    GrFog_t exp[GR_FOG_TABLE_SIZE], exp2[GR_FOG_TABLE_SIZE];
    guFogGenerateExp(exp, 0.01f);
    guFogGenerateExp2(exp2, 0.01f);
    EXPECT_EQ(exp[63], 255);
    EXPECT_EQ(exp2[63], 255);
    for (int i = 1; i < GR_FOG_TABLE_SIZE; ++i) {
        EXPECT_GE(exp[i], exp[i - 1]);
        EXPECT_GE(exp2[i], exp2[i - 1]);
    }
    // Entry i: 1 - e^(-density w_i) over 1 - e^(-density w_63), as 0..255.
    const double w20 = guFogTableIndexToW(20), w63 = guFogTableIndexToW(63);
    EXPECT_NEAR(exp[20], 255.0 * (1 - std::exp(-0.01 * w20)) / (1 - std::exp(-0.01 * w63)), 1.0);
    EXPECT_LT(exp2[8], exp[8]);   // the square starts slower
    EXPECT_EQ(guEndianSwapWords(0x12345678u), 0x56781234u);
    EXPECT_EQ(guEndianSwapBytes(0x1234), 0x3412);
}

} // namespace
