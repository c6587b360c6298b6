// Colour path of the software Glide board: colour and alpha combine units and
// their presets, the texture combine unit, frame-buffer blending, the alpha
// test and the chroma key.
#include "glide_test.h"

#include <cmath>

namespace {

using namespace glide_test;

// Inputs every case uses: iterated (200, 100, 40, a 150), constant
// (160, 192, 224, a 80) and a 1 x 1 ARGB 4-4-4-4 texel (51, 102, 153, a 204).
constexpr int kIt[4] = {200, 100, 40, 150};
// The arrays are ordered red, green, blue, alpha, so index 3 is the alpha wherever they are used
// below.
constexpr int kConst[4] = {160, 192, 224, 80};
constexpr int kTex[4] = {51, 102, 153, 204};
// The digits are alpha C, red 3, green 6, blue 9. A 4-bit value widens to 8 bits by repeating it,
// a multiplication by 17: 12 gives 204, 3 gives 51, 6 gives 102 and 9 gives 153, which are the
// values in kTex.
constexpr uint16_t kTexel4444 = 0xC369;

// Combine arithmetic written from Glide's function names.
int RefFactor(int code, int local, int other_alpha, int local_alpha, int tex_alpha)
{
    // The low three bits of the code choose the input and bit 3 inverts it. Code 8 therefore
    // inverts 0 to 255, which RefCombine turns into 256/256, a factor of exactly one; code 12
    // gives 255 - 204 = 51 for the texture alpha.
    int f = 0;
    switch (code & 7) {
    case 1: f = local; break;
    case 2: f = other_alpha; break;
    case 3: f = local_alpha; break;
    case 4: f = tex_alpha; break;
    default: f = 0; break;
    }
    return (code & 8) ? 255 - f : f;
}

int RefCombine(int fn, int other, int local, int local_alpha, int factor, bool invert)
{
    // Codes 3 to 8 scale the other input, and codes from 6 up subtract the local one first. Codes
    // 9 and 0x10 belong to the second group alone, so their base is just minus local.
    const bool keeps_other = fn >= 3 && fn <= 8;
    const bool minus_local = fn >= 6;
    int add = 0;
    if (fn == 1 || fn == 4 || fn == 7 || fn == 9) add = local;
    if (fn == 2 || fn == 5 || fn == 8 || fn == 0x10) add = local_alpha;
    const int base = (keeps_other ? other : 0) - (minus_local ? local : 0);
    // The product can be negative and has to round down, not toward zero. With function 7, other
    // 51, local 200 and factor 150, -149 x 151 / 256 is -87.9, which floors to -88 and gives 112
    // after local is added; truncation would give 113.
    int v = int(std::floor(base * (factor + 1) / 256.0)) + add;
    // The clamp has to come before the inversion: a sum of -20 becomes 0 and inverts to 255, while
    // inverting first would give 275.
    v = v < 0 ? 0 : (v > 255 ? 255 : v);
    return invert ? 255 - v : v;
}

// The codes are not contiguous: nothing between 9 and 0x10 is tried. In the factor list, 8 to 12
// are the inversions of 0 to 4.
const int kFunctions[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x10};
const int kFactors[] = {0, 1, 2, 3, 4, 8, 9, 10, 11, 12};

// Fixture with one known value for each combine input: a single-texel texture, a constant colour
// and flat iterated colours. A test then changes the combine state and compares one drawn pixel
// with the reference functions.
class Combine : public GlideTest {
protected:
    void SetUp() override
    {
        GlideTest::SetUp();
        UseTexture(GR_LOD_1, GR_LOD_1, GR_ASPECT_1x1, GR_TEXFMT_ARGB_4444, &kTexel4444);
        // Packed as ARGB, matching the other colour constants here: alpha 80, red 160, green 192
        // and blue 224 give 0x50A0C0E0.
        grConstantColorValue(uint32_t(kConst[3]) << 24 | uint32_t(kConst[0]) << 16 | uint32_t(kConst[1]) << 8 |
                             uint32_t(kConst[2]));
        // Clears are confined to the clip window, which keeps the thousands of clear-and-draw
        // rounds short. The 4 x 4 rectangle and the pixel that is read lie inside it.
        grClipWindow(0, 0, 8, 8);
    }
    // All corners share one colour, so the iterated value is the same across the rectangle. Being
    // static, it can be handed to MeasureAlpha as a plain function.
    static void Draw() { Rect(0, 0, 4, 4, float(kIt[0]), float(kIt[1]), float(kIt[2]), float(kIt[3])); }
    static uint16_t DrawnPixel()
    {
        // Clearing to black first means that a pixel which was not drawn reads as 0; the alpha
        // test case relies on this.
        grBufferClear(0, 0, 0xFFFF);
        Draw();
        return Pixel(1, 1);
    }
};

TEST_F(Combine, EveryColourFunctionFactorAndInput)
{
    // Alpha unit inputs seen by the colour unit: local alpha = iterated, other alpha = texture.
    grAlphaCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_NONE, GR_COMBINE_LOCAL_ITERATED,
                   GR_COMBINE_OTHER_TEXTURE, FXFALSE);
    // The order has to follow the codes of the other input: 0 iterated, 1 texture, 2 constant.
    const int* others[3] = {kIt, kTex, kConst};
    for (int fn : kFunctions)
        for (int factor : kFactors)
            for (int local = 0; local < 3; ++local)
                for (int other = 0; other < 3; ++other)
                    for (int invert = 0; invert < 2; ++invert) {
                        grColorCombine(fn, factor, local, other, invert);
                        int out[3];
                        for (int c = 0; c < 3; ++c) {
                            // Local DEPTH reads the depth value, 0 for oow = 1.
                            const int l = local == 0 ? kIt[c] : (local == 1 ? kConst[c] : 0);
                            // The alpha unit's other input is the texture, so factor codes 2 and 4
                            // both yield 204 here. The alpha test below tells them apart by
                            // varying that input.
                            const int f = RefFactor(factor, l, kTex[3], kIt[3], kTex[3]);
                            // The local alpha stays at the iterated 150 whatever local colour is
                            // chosen, because it comes from the alpha unit's setting above.
                            out[c] = RefCombine(fn, others[other][c], l, kIt[3], f, invert);
                        }
                        // The buffer holds 5-6-5, so a difference that stays within the dropped
                        // low bits does not show: red 112 and 113 both store 14. The failure
                        // message gives the full 8-bit expectation.
                        const uint16_t got = DrawnPixel(), want = Truncate565(out[0], out[1], out[2]);
                        ASSERT_EQ(got, want) << "grColorCombine(" << fn << ", " << factor << ", " << local << ", "
                                             << other << ", " << invert << "): expected rgb " << out[0] << ", "
                                             << out[1] << ", " << out[2];
                    }
}

TEST_F(Combine, EveryAlphaFunctionFactorAndInput)
{
    // The colour unit passes the constant through, so the colour stays white while the alpha
    // combine varies.
    grConstantColorValue(uint32_t(kConst[3]) << 24 | 0xFFFFFF);   // white colour, constant alpha 80
    guColorCombineFunction(GR_COLORCOMBINE_CCRGB);
    const int other_alpha[3] = {kIt[3], kTex[3], kConst[3]};
    for (int fn : kFunctions)
        for (int factor : kFactors)
            for (int local = 0; local < 3; ++local)
                for (int other = 0; other < 3; ++other) {
                    // Inversion alternates with the sum of the codes instead of having its own
                    // loop. For any function and factor, the nine pairs of inputs are thus split
                    // between inverted and plain.
                    const bool invert = (fn + factor + local + other) % 2 == 1;
                    grAlphaCombine(fn, factor, local, other, invert);
                    const int l = local == 0 ? kIt[3] : (local == 1 ? kConst[3] : 0);
                    // In the alpha unit the local input is itself an alpha, so it is passed as
                    // both local and local alpha. Factors 1 and 3 therefore agree here, as do
                    // functions 1 and 2.
                    const int f = RefFactor(factor, l, other_alpha[other], l, kTex[3]);
                    const int want = RefCombine(fn, other_alpha[other], l, l, f, invert);
                    ASSERT_EQ(MeasureAlpha(1, 1, Draw), want) << "grAlphaCombine(" << fn << ", " << factor << ", "
                                                            << local << ", " << other << ", " << invert << ")";
                }
}

TEST_F(Combine, ColourPresetsUsedByTheRenderMethods)
{
    // The expected products use integer division, which drops the fraction as the combine unit
    // does: red 51 x 201 = 10251, and 10251 / 256 gives 40.
    struct Case {
        GrColorCombineFnc_t preset;
        int r, g, b;
    } cases[] = {
        {GR_COLORCOMBINE_ITRGB, 200, 100, 40},
        {GR_COLORCOMBINE_CCRGB, 160, 192, 224},
        {GR_COLORCOMBINE_DECAL_TEXTURE, 51, 102, 153},
        // texture x (iterated + 1) / 256
        {GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB, 51 * 201 / 256, 102 * 101 / 256, 153 * 41 / 256},
        {GR_COLORCOMBINE_TEXTURE_TIMES_CCRGB, 51 * 161 / 256, 102 * 193 / 256, 153 * 225 / 256},
        {GR_COLORCOMBINE_ZERO, 0, 0, 0},
        {GR_COLORCOMBINE_ONE, 255, 255, 255},
    };
    for (const Case& c : cases) {
        guColorCombineFunction(c.preset);
        EXPECT_EQ(DrawnPixel(), Truncate565(c.r, c.g, c.b)) << "preset " << c.preset;
    }
}

TEST_F(Combine, AlphaSourcesAndTheKeyedAlphaCombine)
{
    grConstantColorValue(uint32_t(kConst[3]) << 24 | 0xFFFFFF);
    guColorCombineFunction(GR_COLORCOMBINE_CCRGB);
    struct Case {
        const char* name;
        void (*set)();
        int alpha;
    } cases[] = {
        {"CC_ALPHA", [] { guAlphaSource(GR_ALPHASOURCE_CC_ALPHA); }, 80},
        {"ITERATED_ALPHA", [] { guAlphaSource(GR_ALPHASOURCE_ITERATED_ALPHA); }, 150},
        {"TEXTURE_ALPHA", [] { guAlphaSource(GR_ALPHASOURCE_TEXTURE_ALPHA); }, 204},
        {"TEXTURE_ALPHA_TIMES_ITERATED_ALPHA",
         [] { guAlphaSource(GR_ALPHASOURCE_TEXTURE_ALPHA_TIMES_ITERATED_ALPHA); }, 204 * 151 / 256},
        {"keyed alpha (BLEND, ONE, CONSTANT, TEXTURE)",
         [] {
             // Blending with a factor of one cancels the constant: (204 - 80) x 256 / 256 + 80 =
             // 204, the texture alpha unchanged.
             grAlphaCombine(GR_COMBINE_FUNCTION_BLEND, GR_COMBINE_FACTOR_ONE, GR_COMBINE_LOCAL_CONSTANT,
                            GR_COMBINE_OTHER_TEXTURE, FXFALSE);
         },
         204},
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_EQ(MeasureAlpha(1, 1, Draw), c.alpha) << c.name;
    }
}

TEST_F(Combine, TextureCombineFunctionsOnOneUnit)
{
    // The decal preset shows the texture unit's output directly, so the pixel reveals the result
    // of the texture combine.
    guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
    struct Case {
        GrTextureCombineFnc_t fnc;
        int r, g, b;
    } cases[] = {
        {GR_TEXTURECOMBINE_DECAL, 51, 102, 153},
        {GR_TEXTURECOMBINE_ZERO, 0, 0, 0},
        {GR_TEXTURECOMBINE_ONE, 255, 255, 255},
        {GR_TEXTURECOMBINE_ADD, 51, 102, 153},     // no upstream unit: other is 0
        {GR_TEXTURECOMBINE_OTHER, 0, 0, 0},
        {GR_TEXTURECOMBINE_MULTIPLY, 0, 0, 0},
    };
    for (const Case& c : cases) {
        grTexCombineFunction(GR_TMU0, c.fnc);
        EXPECT_EQ(DrawnPixel(), Truncate565(c.r, c.g, c.b)) << "texture combine " << c.fnc;
    }
}

// Source factor / destination factor arithmetic written from Glide's names;
// destination alpha reads 255 (no alpha planes).
int RefBlendFactor(int code, bool source, int src, int dst, int src_alpha)
{
    // The factors returned are weights out of 256. A destination alpha of 255 gives 256 for
    // DST_ALPHA but still 1, not 0, for ONE_MINUS_DST_ALPHA.
    const int da = 255;
    const int colour = source ? dst : src;   // SRC/DST_COLOR means the other side's colour
    switch (code) {
    case GR_BLEND_ZERO: return 0;
    case GR_BLEND_SRC_ALPHA: return src_alpha + 1;
    case GR_BLEND_SRC_COLOR: return colour + 1;
    case GR_BLEND_DST_ALPHA: return da + 1;
    case GR_BLEND_ONE: return 256;
    case GR_BLEND_ONE_MINUS_SRC_ALPHA: return 256 - src_alpha;
    case GR_BLEND_ONE_MINUS_SRC_COLOR: return 256 - colour;
    case GR_BLEND_ONE_MINUS_DST_ALPHA: return 256 - da;
    // Code 15 depends on the side. As a source factor it is the smaller of the source alpha and
    // 256 - 255 = 1, plus one, so 2 for alpha 80; as a destination factor it is the source colour
    // plus one.
    default: return source ? std::min(src_alpha, 256 - da) + 1 : src + 1;   // ALPHA_SATURATE / PREFOG_COLOR
    }
}

TEST_F(Combine, EveryBlendFactorPair)
{
    // Source: constant colour (160, 192, 224) with alpha 80; destination cleared to
    // a colour that widens back exactly: (0x84, 0x41, 0x21).
    guColorCombineFunction(GR_COLORCOMBINE_CCRGB);
    guAlphaSource(GR_ALPHASOURCE_CC_ALPHA);
    // Red 132 is 16 in five bits, green 65 is 16 in six and blue 33 is 4 in five, each widened by
    // repeating its top bits. The value the blender reads back is therefore the one used in the
    // reference. The clear colour below has to stay in step with these.
    const int dst[3] = {0x84, 0x41, 0x21};
    const int factors[] = {0, 1, 2, 3, 4, 5, 6, 7, 15};
    for (int sf : factors)
        for (int df : factors) {
            grAlphaBlendFunction(sf, df, GR_BLEND_ONE, GR_BLEND_ZERO);
            grBufferClear(0xFF844121, 0, 0xFFFF);
            Draw();
            int out[3];
            for (int c = 0; c < 3; ++c) {
                // Both products are added before the shift, so their fractions count together. For
                // source alpha over one minus source alpha, red is 160 x 81 + 132 x 176 = 36192,
                // which shifts to 141; shifting each product first would give 50 + 90 = 140.
                const int v = kConst[c] * RefBlendFactor(sf, true, kConst[c], dst[c], kConst[3]) +
                              dst[c] * RefBlendFactor(df, false, kConst[c], dst[c], kConst[3]);
                // Sums can exceed the range and saturate: with both factors one, red is 160 + 132
                // = 292 and becomes 255.
                out[c] = std::min(v >> 8, 255);
            }
            EXPECT_EQ(Pixel(1, 1), Truncate565(out[0], out[1], out[2]))
                << "grAlphaBlendFunction(" << sf << ", " << df << "): expected " << out[0] << ", " << out[1] << ", "
                << out[2];
        }
}

TEST_F(Combine, SourceAlphaBlendMixesWithTheDestination)
{
    // The translucent methods' blend: half-transparent white over black.
    guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
    guAlphaSource(GR_ALPHASOURCE_ITERATED_ALPHA);
    grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO);
    grBufferClear(0, 0, 0xFFFF);
    Rect(0, 0, 4, 4, 255, 255, 255, 127);
    // Alpha 127 weighs the source by 128, so 255 x 128 = 32640 shifts down to 127, and the black
    // destination adds nothing.
    EXPECT_EQ(Pixel(1, 1), Truncate565(127, 127, 127));
}

TEST_F(Combine, AlphaTestComparesTheCombinedAlphaWithTheReference)
{
    guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
    guAlphaSource(GR_ALPHASOURCE_ITERATED_ALPHA);   // alpha 150
    // The combined alpha is the left operand of the comparison: LESS draws at reference 151
    // because 150 < 151, and not at 149 or 150.
    struct Case {
        GrCmpFnc_t fn;
        bool below, equal, above;   // drawn with reference 149, 150, 151
    } cases[] = {
        {GR_CMP_NEVER, false, false, false},  {GR_CMP_LESS, false, false, true},
        {GR_CMP_EQUAL, false, true, false},   {GR_CMP_LEQUAL, false, true, true},
        {GR_CMP_GREATER, true, false, false}, {GR_CMP_NOTEQUAL, true, false, true},
        {GR_CMP_GEQUAL, true, true, false},   {GR_CMP_ALWAYS, true, true, true},
    };
    for (const Case& c : cases) {
        const bool expect[3] = {c.below, c.equal, c.above};
        for (int k = 0; k < 3; ++k) {
            grAlphaTestFunction(c.fn);
            grAlphaTestReferenceValue(GrAlpha_t(149 + k));
            // The iterated colour (200, 100, 40) is not zero in 5-6-5, so a zero pixel means that
            // the test rejected the draw.
            EXPECT_EQ(DrawnPixel() != 0, expect[k]) << "function " << c.fn << " reference " << 149 + k;
        }
    }
}

TEST_F(Combine, ChromaKeyDiscardsTexelsEqualToTheKeyInAll24Bits)
{
    // Texels: black, near-black (red 8), red, and a black again.
    const uint16_t texels[4] = {0x0000, 0x0800, 0xF800, 0x0000};
    // The single level is 2 x 1, so just the first two of the four texels are part of it.
    UseTexture(GR_LOD_2, GR_LOD_2, GR_ASPECT_2x1, GR_TEXFMT_RGB_565, texels);
    guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
    grChromakeyMode(GR_CHROMAKEY_ENABLE);
    struct Case {
        GrColor_t key;
        bool drawn[2];   // texel 0 (black) and texel 1 (red 8)
    } cases[] = {{0x00000000, {false, true}}, {0x00080000, {true, false}}, {0x00080001, {true, true}}};
    for (const Case& c : cases) {
        grChromakeyValue(c.key);
        grBufferClear(0xFF00FF00, 0, 0xFFFF);   // green, so a drawn black texel is visible
        // 2 x 1 texels over 4 x 4 pixels: s 0..256 spans the 2 texels.
        Rect(0, 0, 4, 4, 0, 0, 0, 255, 1.0f, 0, 0, 256, 128);
        for (int k = 0; k < 2; ++k) {
            // Two pixels fall on each texel, so columns 0 and 2 sample texels 0 and 1. A discarded
            // texel leaves the green of the clear.
            const bool drawn = Pixel(2 * k, 1) != Truncate565(0, 255, 0);
            EXPECT_EQ(drawn, c.drawn[k]) << "key 0x" << std::hex << c.key << " texel " << k;
        }
    }
    grChromakeyMode(GR_CHROMAKEY_DISABLE);
    grBufferClear(0xFF00FF00, 0, 0xFFFF);
    Rect(0, 0, 4, 4, 0, 0, 0, 255, 1.0f, 0, 0, 256, 128);
    EXPECT_EQ(Pixel(0, 1), 0) << "with the key off the black texel is drawn";
}

} // namespace
