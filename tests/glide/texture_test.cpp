// Texture unit of the software Glide board: texel formats and tables,
// coordinates (wrap, clamp, perspective), filtering, level of detail, texture
// memory and its limits.
#include "glide_test.h"

#include <cmath>
#include <cstring>

namespace {

using namespace glide_test;

// Checks how the software board turns stored texels into pixels, by drawing flat white geometry
// whose colour comes from the texture. A typical test builds texels in a local array, downloads
// and binds them through UseTexture, draws with Show or Rect, then reads pixels back and compares
// them with an expected value cut to 5-6-5. Expected values are worked out in the tests from the
// format, coordinate or filter rules, independently of the board. Texture memory, bindings and
// modes belong to the board and persist between draws, so several tests change one of them without
// rebinding to see whether the next draw notices.
class Texture : public GlideTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the calls after it change the render state it
        // leaves behind.
        GlideTest::SetUp();
        guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
        // Large rects, such as the 256 x 256 ones, are cut to the top 64 rows. Pixels read by a
        // test must lie inside this window, or the test must widen it first.
        grClipWindow(0, 0, 300, 64);
    }
    // An n x n pixel rect showing s, t from s0, t0 to s1, t1 at one oow.
    static void Show(float n, float s0, float t0, float s1, float t1, float oow = 1.0f)
    {
        // Coordinates run from 0 to 256 across the longer side of a texture whatever its size in
        // texels, so 0..256 shows a 64-texel width once and a 4-texel width once as well.
        Rect(0, 0, n, n, 255, 255, 255, 255, oow, s0, t0, s1, t1);
    }
};

// One texel and the 8-bit channels it should decode to. An 8-bit format uses just the low byte of
// texel; a, r, g and b are the values after widening, before the frame buffer cuts them to 5-6-5.
struct FormatCase {
    const char* name;
    GrTextureFormat_t format;
    uint16_t texel;
    int a, r, g, b;
};

TEST_F(Texture, EveryFormatDecodesWithBitReplication)
{
    GuTexPalette palette{};
    palette.data[0x3C] = 0xFF123456;   // the top byte is ignored
    grTexDownloadTable(GR_TMU0, GR_TEXTABLE_PALETTE, &palette);
    GuNccTable ncc{};
    for (int i = 0; i < 16; ++i) ncc.yRGB[i] = FxU8(i * 16);
    for (int k = 0; k < 4; ++k) {
        ncc.iRGB[k][0] = FxI16(k * 10), ncc.iRGB[k][1] = FxI16(-k * 5), ncc.iRGB[k][2] = 0;
        ncc.qRGB[k][0] = 0, ncc.qRGB[k][1] = FxI16(k * 3), ncc.qRGB[k][2] = FxI16(-k * 20);
    }
    grTexDownloadTable(GR_TMU0, GR_TEXTABLE_NCC0, &ncc);
    // Widening repeats the top bits below the value: in RGB_332, 0xAE is 101 011 10, giving
    // 10110110 (0xB6), 01101101 (0x6D) and 10101010 (0xAA). The two ARGB_1555 texels differ in bit
    // 15 alone, so they must differ in alpha and agree in colour.
    const FormatCase cases[] = {
        {"RGB_332", GR_TEXFMT_RGB_332, 0xAE, 255, 0xB6, 0x6D, 0xAA},
        {"YIQ_422", GR_TEXFMT_YIQ_422, 0xAB, 255, 180, 159, 100},
        {"ALPHA_8", GR_TEXFMT_ALPHA_8, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A},
        {"INTENSITY_8", GR_TEXFMT_INTENSITY_8, 0x5A, 255, 0x5A, 0x5A, 0x5A},
        {"ALPHA_INTENSITY_44", GR_TEXFMT_ALPHA_INTENSITY_44, 0x7C, 0x77, 0xCC, 0xCC, 0xCC},
        {"P_8", GR_TEXFMT_P_8, 0x3C, 255, 0x12, 0x34, 0x56},
        {"ARGB_8332", GR_TEXFMT_ARGB_8332, 0x80AE, 0x80, 0xB6, 0x6D, 0xAA},
        {"AYIQ_8422", GR_TEXFMT_AYIQ_8422, 0x40AB, 0x40, 180, 159, 100},
        {"RGB_565", GR_TEXFMT_RGB_565, 0x8A6C, 255, 0x8C, 0x4D, 0x63},
        {"ARGB_1555 opaque", GR_TEXFMT_ARGB_1555, 0xC63A, 255, 0x8C, 0x8C, 0xD6},
        {"ARGB_1555 clear", GR_TEXFMT_ARGB_1555, 0x463A, 0, 0x8C, 0x8C, 0xD6},
        {"ARGB_4444", GR_TEXFMT_ARGB_4444, 0xC369, 0xCC, 0x33, 0x66, 0x99},
        {"ALPHA_INTENSITY_88", GR_TEXFMT_ALPHA_INTENSITY_88, 0x3377, 0x33, 0x77, 0x77, 0x77},
        {"AP_88", GR_TEXFMT_AP_88, 0x9A3C, 0x9A, 0x12, 0x34, 0x56},
    };
    for (const FormatCase& c : cases) {
        const uint8_t byte = uint8_t(c.texel);
        // 16-bit formats are numbered from GR_TEXFMT_16BIT up and read two bytes. The others get a
        // separate byte, so the test does not depend on which half of the 16-bit value comes first
        // in memory.
        const void* data = c.format >= GR_TEXFMT_16BIT ? static_cast<const void*>(&c.texel) : &byte;
        UseTexture(GR_LOD_1, GR_LOD_1, GR_ASPECT_1x1, c.format, data);
        // Routes the texel's alpha to the alpha output, which is what MeasureAlpha has to see; the
        // colour check alone would miss a wrong alpha.
        guAlphaSource(GR_ALPHASOURCE_TEXTURE_ALPHA);
        grBufferClear(0, 0, 0xFFFF);
        Show(4, 0, 0, 1, 1);
        EXPECT_EQ(Pixel(1, 1), Truncate565(c.r, c.g, c.b)) << c.name;
        EXPECT_EQ(MeasureAlpha(1, 1, [] { Show(4, 0, 0, 1, 1); }), c.a) << c.name << " alpha";
    }
}

TEST_F(Texture, NccTableSelection)
{
    GuNccTable dark{}, light{};
    for (int i = 0; i < 16; ++i) dark.yRGB[i] = 16, light.yRGB[i] = 240;
    grTexDownloadTable(GR_TMU0, GR_TEXTABLE_NCC0, &dark);
    grTexDownloadTable(GR_TMU0, GR_TEXTABLE_NCC1, &light);
    const uint8_t texel = 0x50;
    UseTexture(GR_LOD_1, GR_LOD_1, GR_ASPECT_1x1, GR_TEXFMT_YIQ_422, &texel);
    Show(4, 0, 0, 1, 1);
    EXPECT_EQ(Pixel(1, 1), Truncate565(16, 16, 16));
    // Nothing is downloaded or bound again here. A decoded copy of the texel made with the first
    // table must not survive the switch, or the second draw would still show 16.
    grTexNCCTable(GR_TMU0, GR_NCCTABLE_NCC1);
    Show(4, 0, 0, 1, 1);
    EXPECT_EQ(Pixel(1, 1), Truncate565(240, 240, 240));
}

TEST_F(Texture, WrapRepeatsAndClampHoldsTheEdgeTexel)
{
    // 4 x 4 texels, column i intensity 40 + 50 i; 24 pixels show s from -256 to 512.
    uint8_t texels[16];
    // All rows are alike, so the result depends on s alone.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) texels[y * 4 + x] = uint8_t(40 + 50 * x);
    UseTexture(GR_LOD_4, GR_LOD_4, GR_ASPECT_1x1, GR_TEXFMT_INTENSITY_8, texels);
    for (int clamp = 0; clamp < 2; ++clamp) {
        grTexClampMode(GR_TMU0, clamp, clamp);
        // 768 units over 24 pixels is 32 per pixel, half a texel, so two neighbouring pixels share
        // each column.
        Rect(0, 0, 24, 2, 255, 255, 255, 255, 1.0f, -256, 0, 512, 0);
        for (int x = 0; x < 24; ++x) {
            const int s = -256 + 32 * x + 16;              // s at the pixel centre
            // Floor matters left of zero: pixel 7 has s = -16, and -0.25 must become column -1,
            // where a plain cast would give 0. Wrapping turns -1 into column 3 (intensity 190),
            // clamping into column 0 (intensity 40).
            const int column = int(std::floor(s / 64.0)); // texel column on the 4-texel level
            const int shown = clamp ? std::clamp(column, 0, 3) : (column & 3);
            const int v = 40 + 50 * shown;
            EXPECT_EQ(Pixel(x, 0), Truncate565(v, v, v)) << (clamp ? "clamp" : "wrap") << " pixel " << x;
        }
    }
}

TEST_F(Texture, BilinearWeightsTexelsAroundTheirCentres)
{
    const uint16_t texels[2] = {0x0000, 0xFFFF};   // black, white
    UseTexture(GR_LOD_2, GR_LOD_2, GR_ASPECT_2x1, GR_TEXFMT_RGB_565, texels);
    // Both filters are set, so the outcome does not hinge on whether the board takes the draw as
    // magnified or minified.
    grTexFilterMode(GR_TMU0, GR_TEXTUREFILTER_BILINEAR, GR_TEXTUREFILTER_BILINEAR);
    // Four pixels over the two texels: centres at s = 32, 96, 160, 224 (texel centres at 64 and 192).
    struct Case {
        GrTextureClampMode_t mode;
        // Expected greys. At s = 96 the sample is 32/128 of the way from black to white: 63.75,
        // cut to 63. At s = 224 clamping stays on white (255), while wrapping blends a quarter of
        // the way towards the black texel of the next repeat, giving 191.
        int v[4];
    } cases[] = {{GR_TEXTURECLAMP_CLAMP, {0, 63, 191, 255}}, {GR_TEXTURECLAMP_WRAP, {63, 63, 191, 191}}};
    for (const Case& c : cases) {
        grTexClampMode(GR_TMU0, c.mode, c.mode);
        Rect(0, 0, 4, 1, 255, 255, 255, 255, 1.0f, 0, 0, 256, 0);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Pixel(x, 0), Truncate565(c.v[x], c.v[x], c.v[x])) << "mode " << c.mode << " pixel " << x;
    }
}

TEST_F(Texture, CoordinatesArePerspectiveCorrect)
{
    // 64 x 8 texels, column i intensity 4 i. A quad from w = 1 (left) to w = 4
    // (right) showing s = 0..256 (the whole width).
    uint8_t texels[64 * 8];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) texels[y * 64 + x] = uint8_t(4 * x);
    UseTexture(GR_LOD_64, GR_LOD_64, GR_ASPECT_8x1, GR_TEXFMT_INTENSITY_8, texels);
    const float width = 256;
    const GrVertex v0 = Vertex(0, 0, 255, 255, 255, 255, 1.0f, 0, 0), v1 = Vertex(width, 0, 255, 255, 255, 255, 0.25f, 256, 0);
    const GrVertex v2 = Vertex(width, 8, 255, 255, 255, 255, 0.25f, 256, 16), v3 = Vertex(0, 8, 255, 255, 255, 255, 1.0f, 0, 16);
    // The quad's diagonal crosses row 3 at about x = 112, so the row read below passes through
    // both triangles and also covers the seam between them.
    Triangle(v0, v1, v2);
    Triangle(v0, v2, v3);
    int off_by_more = 0;
    for (int x = 0; x < 256; ++x) {
        const double u = (x + 0.5) / width;
        const double s = 64.0 * u / (1.0 - 0.75 * u);   // (s/w) / (1/w), both linear in screen space
        const int column = std::min(int(s / 4.0), 63);
        // Intensity is 4 times the column, so the top six bits kept by green are the column number
        // itself, and shown / 4 gives it back.
        const int shown = (Pixel(x, 3) >> 5 & 63) << 2;   // green keeps 6 bits of 4 i
        // One column of difference is allowed for rounding in the interpolation.
        if (std::abs(shown / 4 - column) > 1) ++off_by_more;
    }
    EXPECT_EQ(off_by_more, 0);
    // In the middle, affine interpolation would show column 32; perspective shows about 12.
    EXPECT_NEAR((Pixel(128, 3) >> 5 & 63), 12, 1);
}

// A 64 x 64 texture whose levels (64 ... 1) are solid intensities 10, 40, 70, ...
std::vector<uint8_t> LevelChain()
{
    std::vector<uint8_t> t;
    // The side of a level is 256 >> lod, so GR_LOD_64 is 2 and a rising lod means a smaller level.
    // Levels follow one another from largest to smallest without padding, the order in which the
    // download reads them.
    for (int lod = GR_LOD_64; lod <= GR_LOD_1; ++lod) t.insert(t.end(), size_t((256 >> lod) * (256 >> lod)), uint8_t(10 + 30 * (lod - GR_LOD_64)));
    return t;
}
int LevelShown(uint16_t p)
{
    // Red keeps five bits and so loses up to 7 of the intensity. A tolerance of 8 absorbs that and
    // stays unambiguous because levels are 30 apart. A black, undrawn pixel is 10 away from the
    // first level and yields -1, which matches no level.
    const int v = Decode565(p).r;
    for (int k = 0; k < 7; ++k)
        if (std::abs(v - (10 + 30 * k)) <= 8) return GR_LOD_64 + k;
    return -1;
}

TEST_F(Texture, LevelOfDetailFollowsTheCoordinateGradient)
{
    const std::vector<uint8_t> chain = LevelChain();
    UseTexture(GR_LOD_1, GR_LOD_64, GR_ASPECT_1x1, GR_TEXFMT_INTENSITY_8, chain.data());
    grTexMipMapMode(GR_TMU0, GR_MIPMAP_NEAREST, FXFALSE);
    grTexClampMode(GR_TMU0, GR_TEXTURECLAMP_WRAP, GR_TEXTURECLAMP_WRAP);
    struct Case {
        float pixels, s_span, oow;
        int lod;
    } cases[] = {
        {64, 256, 1.0f, GR_LOD_64},   // one texel per pixel
        {32, 256, 1.0f, GR_LOD_32},
        {16, 256, 1.0f, GR_LOD_16},
        {8, 256, 1.0f, GR_LOD_8},
        {128, 256, 1.0f, GR_LOD_64},  // magnified: clamps to the largest level
        {45, 256, 1.0f, GR_LOD_32},   // log2(256 / 45) = 2.51 rounds to level 3
        {48, 256, 1.0f, GR_LOD_64},   // 2.41 rounds to level 2
        {64, 512, 0.5f, GR_LOD_32},   // w = 2 adds one level
        {64, 1024, 0.25f, GR_LOD_16},
    };
    // The expected level is log2 of the s units per pixel, rounded and limited to the levels
    // present: 256 / 64 = 4 gives 2, which is GR_LOD_64, and 1024 / 64 = 16 gives 4, which is
    // GR_LOD_16.
    for (const Case& c : cases) {
        // Clearing keeps the previous case from answering for this one: if the draw fails, the
        // pixel is black and LevelShown returns -1.
        grBufferClear(0, 0, 0xFFFF);
        Show(c.pixels, 0, 0, c.s_span, c.s_span, c.oow);
        EXPECT_EQ(LevelShown(Pixel(2, 2)), c.lod) << c.pixels << " pixels for s 0.." << c.s_span << " at oow " << c.oow;
    }
    grTexMipMapMode(GR_TMU0, GR_MIPMAP_DISABLE, FXFALSE);
    // At 8 pixels the nearest mode picked GR_LOD_8 in the table above, so the large level here
    // shows that the mode was really switched off.
    Show(8, 0, 0, 256, 256);
    EXPECT_EQ(LevelShown(Pixel(2, 2)), GR_LOD_64) << "mipmapping off always shows the largest level";
}

TEST_F(Texture, DitheredLevelOfDetailFollowsTheBayerMatrix)
{
    const std::vector<uint8_t> chain = LevelChain();
    UseTexture(GR_LOD_1, GR_LOD_64, GR_ASPECT_1x1, GR_TEXFMT_INTENSITY_8, chain.data());
    grTexMipMapMode(GR_TMU0, GR_MIPMAP_NEAREST_DITHER, FXFALSE);
    // Level of detail 2.5: the next level where the matrix value is 8 or more.
    const float pixels = float(256.0 / std::pow(2.0, 2.5));
    Show(pixels, 0, 0, 256, 256);
    const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The matrix value acts as sixteenths added before rounding down: 2.5 + 8/16 reaches level 3,
    // 2.5 + 7/16 stays at 2. Eight pixels each way cover the 4 x 4 pattern twice, so its
    // repetition is checked too.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(LevelShown(Pixel(x, y)), bayer[y & 3][x & 3] >= 8 ? GR_LOD_32 : GR_LOD_64) << x << ", " << y;
}

TEST_F(Texture, MagnificationUsesTheMagnificationFilter)
{
    // 64 x 64 texels of alternating black and white columns, shown 4x magnified.
    std::vector<uint8_t> texels(64 * 64);
    // The width is even, so the parity of the index is the parity of the column in every row.
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = (i & 1) ? 255 : 0;
    UseTexture(GR_LOD_64, GR_LOD_64, GR_ASPECT_1x1, GR_TEXFMT_INTENSITY_8, texels.data());
    const auto greys = [] {
        int n = 0;
        for (int x = 0; x < 64; ++x) {
            const int v = Decode565(Pixel(x, 10)).r;
            // Point sampling yields values near 0 or 255. Bilinear samples at this scale fall at
            // eighths of a texel (1, 3, 5 and 7), roughly 31, 95, 159 and 223, all inside these
            // limits.
            if (v > 20 && v < 235) ++n;
        }
        return n;
    };
    // The minification filter comes first and the magnification filter second. The two draws swap
    // them, so using the wrong one fails both checks.
    grTexFilterMode(GR_TMU0, GR_TEXTUREFILTER_POINT_SAMPLED, GR_TEXTUREFILTER_BILINEAR);
    Show(256, 0, 0, 256, 256);
    EXPECT_GT(greys(), 20);
    grTexFilterMode(GR_TMU0, GR_TEXTUREFILTER_BILINEAR, GR_TEXTUREFILTER_POINT_SAMPLED);
    Show(256, 0, 0, 256, 256);
    EXPECT_EQ(greys(), 0);
}

TEST_F(Texture, LaterDownloadsOverwriteTextureMemory)
{
    // Texture A: 8 x 8 of intensity 0x40 at address 0; B: 4 x 4 of 0xC0 at
    // address 16, which overwrites A's rows 2 and 3.
    std::vector<uint8_t> a(64, 0x40), b(16, 0xC0);
    UseTexture(GR_LOD_8, GR_LOD_8, GR_ASPECT_1x1, GR_TEXFMT_INTENSITY_8, a.data(), 0);
    GrTexInfo info_b{GR_LOD_4, GR_LOD_4, GR_ASPECT_1x1, GR_TEXFMT_INTENSITY_8, b.data()};
    // Downloading does not bind: the texture set by UseTexture stays the source. B's 16 bytes land
    // on bytes 16 to 31, which A reads as two rows of 8.
    grTexDownloadMipMap(GR_TMU0, 16, GR_MIPMAPLEVELMASK_BOTH, &info_b);
    Show(8, 0, 0, 256, 256);   // A is still the source
    for (int y = 0; y < 8; ++y) {
        const int v = (y == 2 || y == 3) ? 0xC0 : 0x40;
        EXPECT_EQ(Pixel(5, y), Truncate565(v, v, v)) << "row " << y;
    }
}

TEST_F(Texture, MemoryRequiredAndAddressRange)
{
    struct Case {
        GrLOD_t small_lod, large_lod;
        GrAspectRatio_t aspect;
        GrTextureFormat_t format;
        // The sum over the levels, with each side of a level counted as at least 2 texels, times
        // the bytes per texel and rounded up to a multiple of 8. For GR_LOD_8 to GR_LOD_1 at 1x4,
        // the levels count 8 x 2, 4 x 2, 2 x 2 and 2 x 2, giving 32.
        FxU32 bytes;
    } cases[] = {
        {GR_LOD_1, GR_LOD_256, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, 2 * (65536 + 16384 + 4096 + 1024 + 256 + 64 + 16 + 4 + 4)},
        {GR_LOD_1, GR_LOD_256, GR_ASPECT_1x1, GR_TEXFMT_P_8, 87384},
        {GR_LOD_128, GR_LOD_128, GR_ASPECT_2x1, GR_TEXFMT_ARGB_1555, 128 * 64 * 2},
        {GR_LOD_1, GR_LOD_1, GR_ASPECT_1x1, GR_TEXFMT_INTENSITY_8, 8},          // counted 2 x 2, rounded to 8
        {GR_LOD_8, GR_LOD_8, GR_ASPECT_8x1, GR_TEXFMT_INTENSITY_8, 16},         // 8 x 1 counted 8 x 2
        {GR_LOD_2, GR_LOD_64, GR_ASPECT_1x2, GR_TEXFMT_ARGB_4444, 2 * (32 * 64 + 16 * 32 + 8 * 16 + 4 * 8 + 2 * 4 + 2 * 2)},
        // The card's table for 8:1, small levels padded.
        {GR_LOD_1, GR_LOD_256, GR_ASPECT_8x1, GR_TEXFMT_RGB_565, 2 * (8192 + 2048 + 512 + 128 + 32 + 16 + 8 + 4 + 4)},
        {GR_LOD_1, GR_LOD_8, GR_ASPECT_1x4, GR_TEXFMT_8BIT, 16 + 8 + 4 + 4},
    };
    for (const Case& c : cases) {
        // The size follows from the levels, aspect and format, so no texel data is needed.
        GrTexInfo info{c.small_lod, c.large_lod, c.aspect, c.format, nullptr};
        EXPECT_EQ(grTexTextureMemRequired(GR_MIPMAPLEVELMASK_BOTH, &info), c.bytes)
            << "lods " << c.small_lod << ".." << c.large_lod << " aspect " << c.aspect << " format " << c.format;
        EXPECT_EQ(grTexCalcMemRequired(c.small_lod, c.large_lod, c.aspect, c.format), c.bytes);
    }
    EXPECT_EQ(grTexMinAddress(GR_TMU0), 0u);
    // This is the highest start address, not the last byte: the smallest texture takes 8 bytes.
    EXPECT_EQ(grTexMaxAddress(GR_TMU0), 2u * 1024 * 1024 - 8);
    GrTexInfo bad{GR_LOD_64, GR_LOD_1, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, nullptr};   // small larger than large
    EXPECT_EQ(grTexTextureMemRequired(GR_MIPMAPLEVELMASK_BOTH, &bad), 0u);
}

TEST_F(Texture, FourMegabytesAndTheTwoMegabyteBoundary)
{
    GH_Config config;
    GH_GetConfig(&config);
    config.tmu_memory_mb = 4;
    GH_SetConfig(&config);
    // The new memory size is put in the configuration before Glide is initialised and the window
    // opened again, so that the board opened here has 4 MB.
    grGlideInit();
    ASSERT_TRUE(grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT, 2, 1));
    // The state the test needs is set again for the newly opened window. Dithering would shift the
    // exact 5-6-5 values compared below.
    grDitherMode(GR_DITHER_DISABLE);
    guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
    EXPECT_EQ(grTexMaxAddress(GR_TMU0), 4u * 1024 * 1024 - 8);
    GrHwConfiguration hw;
    ASSERT_TRUE(grSstQueryHardware(&hw));
    EXPECT_EQ(hw.SSTs[0].sstBoard.VoodooConfig.tmuConfig[0].tmuRam, 4);

    const FxU32 bank = 2u * 1024 * 1024;
    std::vector<uint8_t> old_texels(64, 0x30), new_texels(64, 0xE0);
    // 64 bytes starting at bank - 64 end exactly on the boundary, so this download must be
    // accepted.
    UseTexture(GR_LOD_8, GR_LOD_8, GR_ASPECT_1x1, GR_TEXFMT_INTENSITY_8, old_texels.data(), bank - 64);
    // Empties the error text, so that the message searched next comes from the download that
    // follows.
    GH_ClearError();
    GrTexInfo info{GR_LOD_8, GR_LOD_8, GR_ASPECT_1x1, GR_TEXFMT_INTENSITY_8, new_texels.data()};
    grTexDownloadMipMap(GR_TMU0, bank - 32, GR_MIPMAPLEVELMASK_BOTH, &info);   // would cross: refused
    EXPECT_NE(std::string(GH_LastError()).find("2 MB"), std::string::npos) << GH_LastError();
    grTexDownloadMipMap(GR_TMU0, 4u * 1024 * 1024 - 32, GR_MIPMAPLEVELMASK_BOTH, &info);   // past the end
    EXPECT_NE(std::string(GH_LastError()).find("fit"), std::string::npos) << GH_LastError();
    Rect(0, 0, 8, 8, 255, 255, 255, 255, 1.0f, 0, 0, 256, 256);
    EXPECT_EQ(Pixel(1, 1), Truncate565(0x30, 0x30, 0x30)) << "the refused downloads changed nothing";
    // Ending exactly at the boundary is fine.
    grTexDownloadMipMap(GR_TMU0, bank - 64, GR_MIPMAPLEVELMASK_BOTH, &info);
    Rect(0, 0, 8, 8, 255, 255, 255, 255, 1.0f, 0, 0, 256, 256);
    EXPECT_EQ(Pixel(1, 1), Truncate565(0xE0, 0xE0, 0xE0));
}

TEST_F(Texture, EvenAndOddLevelsDownloadSeparately)
{
    // Only the even levels of a 4-level chain (8, 4, 2, 1 texels) are stored:
    // 4 x 4 then 1 x 1 texels, one after the other.
    std::vector<uint8_t> chain;
    // Intensity is 20 times the lod number, so the four levels hold 100, 120, 140 and 160 and a
    // wrong level is recognisable.
    for (int lod = GR_LOD_8; lod <= GR_LOD_1; ++lod) chain.insert(chain.end(), size_t((256 >> lod) * (256 >> lod)), uint8_t(lod * 20));
    GrTexInfo info{GR_LOD_1, GR_LOD_8, GR_ASPECT_1x1, GR_TEXFMT_INTENSITY_8, chain.data()};
    // Even and odd refer to the lod number: GR_LOD_4 is 6 and GR_LOD_1 is 8. 16 + 4 = 20 bytes
    // round up to 24; the odd levels need 64 + 4 = 68, rounded up to 72.
    EXPECT_EQ(grTexTextureMemRequired(GR_MIPMAPLEVELMASK_EVEN, &info), 24u);   // 4x4 + 1x1 counted 2x2
    EXPECT_EQ(grTexTextureMemRequired(GR_MIPMAPLEVELMASK_ODD, &info), 72u);    // 8x8 + 2x2
    // The chain still contains all four levels, so the download has to step over the 64 bytes of
    // the 8 x 8 level to find the 4 x 4 one.
    grTexDownloadMipMap(GR_TMU0, 0, GR_MIPMAPLEVELMASK_EVEN, &info);
    GrTexInfo level4{GR_LOD_4, GR_LOD_4, GR_ASPECT_1x1, GR_TEXFMT_INTENSITY_8, nullptr};
    // Binding a single-level texture at the address exposes what is stored there, independently of
    // how a split mipmap would be sampled.
    grTexSource(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &level4);
    Rect(0, 0, 4, 4, 255, 255, 255, 255, 1.0f, 0, 0, 256, 256);
    EXPECT_EQ(Pixel(1, 1), Truncate565(GR_LOD_4 * 20, GR_LOD_4 * 20, GR_LOD_4 * 20));
    GrTexInfo level1{GR_LOD_1, GR_LOD_1, GR_ASPECT_1x1, GR_TEXFMT_INTENSITY_8, nullptr};
    // The 4 x 4 level takes 16 bytes, so the 1 x 1 level begins at address 16.
    grTexSource(GR_TMU0, 16, GR_MIPMAPLEVELMASK_BOTH, &level1);
    Rect(0, 0, 4, 4, 255, 255, 255, 255, 1.0f, 0, 0, 256, 256);
    EXPECT_EQ(Pixel(1, 1), Truncate565(GR_LOD_1 * 20, GR_LOD_1 * 20, GR_LOD_1 * 20));
}

} // namespace

namespace {

using namespace glide_test;

// Every 16-bit texel value of a format, point sampled one texel per pixel on
// a 256 x 256 texture: the picture must show each value widened by bit
// replication (and, written back undithered, truncated to 5-6-5).
TEST_F(Texture, EverySixteenBitTexelDecodes)
{
    // All 256 rows are read back, and the fixture's window would cut the picture after 64.
    grClipWindow(0, 0, 256, 256);
    std::vector<uint16_t> texels(65536);
    // The value equals its position, row * 256 + column, which is why value v is later read at
    // pixel (v & 255, v >> 8).
    for (uint32_t i = 0; i < 65536; ++i) texels[i] = uint16_t(i);
    // Multiplying 4 bits by 17 repeats them (0xC becomes 0xCC); 5 bits refill from their top three
    // (17 becomes 136 + 4 = 140) and 6 bits from their top two.
    const auto widen = [](uint32_t v, int bits) { return bits == 4 ? v * 17 : (bits == 5 ? (v << 3 | v >> 2) : (v << 2 | v >> 4)); };
    struct Case {
        GrTextureFormat_t format;
        const char* name;
    } cases[] = {{GR_TEXFMT_RGB_565, "565"}, {GR_TEXFMT_ARGB_1555, "1555"}, {GR_TEXFMT_ARGB_4444, "4444"}};
    for (const Case& c : cases) {
        UseTexture(GR_LOD_256, GR_LOD_256, GR_ASPECT_1x1, c.format, texels.data());
        Show(256, 0, 0, 256, 256);
        int wrong = 0;
        for (uint32_t v = 0; v < 65536; ++v) {
            uint32_t r, g, b;
            // The alpha bits of 1555 and 4444 are left out of the expected colour, so texels
            // differing just in alpha must look the same.
            if (c.format == GR_TEXFMT_RGB_565)
                r = widen(v >> 11, 5), g = widen(v >> 5 & 63, 6), b = widen(v & 31, 5);
            else if (c.format == GR_TEXFMT_ARGB_1555)
                r = widen(v >> 10 & 31, 5), g = widen(v >> 5 & 31, 5), b = widen(v & 31, 5);
            else
                r = widen(v >> 8 & 15, 4), g = widen(v >> 4 & 15, 4), b = widen(v & 15, 4);
            const uint16_t got = Pixel(int(v & 255), int(v >> 8));
            // The counter is raised on every mismatch but a message is printed for the first five,
            // which keeps a broken format from flooding the log.
            if (got != Truncate565(int(r), int(g), int(b)) && wrong++ < 5)
                ADD_FAILURE() << c.name << " texel 0x" << std::hex << v << " shows 0x" << got << ", expected 0x"
                              << Truncate565(int(r), int(g), int(b));
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

} // namespace

namespace {

using namespace glide_test;

TEST_F(Texture, ManyTexturesBoundInTurnShowTheirOwnTexels)
{
    // More textures than the board keeps decoded at once, bound round robin.
    constexpr int kCount = 300;
    for (int k = 0; k < kCount; ++k) {
        // Neighbouring textures differ by 7 (modulo 256), more than the step of 4 that green can
        // show, so displaying the previous texture instead is noticed.
        const uint8_t texel = uint8_t(k * 7 + 3);
        GrTexInfo info{GR_LOD_1, GR_LOD_1, GR_ASPECT_1x1, GR_TEXFMT_INTENSITY_8, const_cast<uint8_t*>(&texel)};
        // 8 bytes is the smallest size a texture occupies, so the textures sit side by side
        // without overlapping. The texel is a local that is gone by the next iteration, so later
        // draws rely on the board's memory.
        grTexDownloadMipMap(GR_TMU0, FxU32(k) * 8, GR_MIPMAPLEVELMASK_BOTH, &info);
    }
    // The first round visits every texture in order; the second takes every seventh, returning to
    // textures bound long before in a different pattern.
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < kCount; k += 1 + round * 6) {
            GrTexInfo info{GR_LOD_1, GR_LOD_1, GR_ASPECT_1x1, GR_TEXFMT_INTENSITY_8, nullptr};
            grTexSource(GR_TMU0, FxU32(k) * 8, GR_MIPMAPLEVELMASK_BOTH, &info);
            Show(4, 0, 0, 1, 1);
            const int v = (k * 7 + 3) & 255;
            ASSERT_EQ(Pixel(1, 1), Truncate565(v, v, v)) << "texture " << k << " round " << round;
        }
}

} // namespace
