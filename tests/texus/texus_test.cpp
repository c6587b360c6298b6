// Tests of the Texus stand-in on its own: texture descriptions (rounding,
// limits, levels, byte counts) and conversions of ARGB images into every
// format it quantises, decoded back here with an independent decoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <texus.h>

namespace {

// Checks txDescribeTexture and txConvertTexture without the engine. Describing comes first, as it
// rounds the size, picks the levels and returns the byte count from which the texel buffer is
// allocated; converting then fills that buffer. Converted performs both steps and its At method
// finds a texel in the chain, which Decode turns back into 8-bit ARGB for comparison with the
// source colour. Tolerances follow from how coarsely each format stores a component.
struct Described {
    int width, height, small, large, aspect;
    FxU32 bytes;
};

// The size is passed by pointer and rounded in place, so w and h hold the texture's size after the
// call and must agree with the header. The checks are EXPECT because gtest's ASSERT cannot be used
// in a function that returns a value.
Described Describe(GrTextureFormat_t format, int w, int h, int levels = TX_ALL_LEVELS)
{
    Gu3dfInfo info;
    std::memset(&info, 0, sizeof info);
    const FxU32 bytes = txDescribeTexture(&info, format, &w, &h, levels, TX_DESCRIBE_MIPMAP);
    EXPECT_EQ(info.header.width, static_cast<FxU32>(w));
    EXPECT_EQ(info.header.height, static_cast<FxU32>(h));
    EXPECT_EQ(info.mem_required, bytes);
    return {w, h, info.header.small_lod, info.header.large_lod, info.header.aspect_ratio, bytes};
}

TEST(TexusDescribe, RoundsLimitsAndCountsLevels)
{
    struct Case {
        int format, w, h, levels;
        Described want;
    };
    // A levels value of -1 gives the whole chain, and a size of zero or less counts as 1. 1000 x 3
    // rounds to 1024 x 4, is capped at 256 x 4 and then halved to 32 x 4 to reach 8:1, leaving the
    // levels 32x4, 16x2 and 8x1 with 128 + 32 + 8 texels.
    const Case cases[] = {
        // 128x64 .. 2x1 at two bytes a texel: 2 * (8192 + 2048 + 512 + 128 + 32 + 8 + 2).
        {GR_TEXFMT_RGB_565, 100, 60, -1, {128, 64, GR_LOD_2, GR_LOD_128, GR_ASPECT_2x1, 21844}},
        // 512 is halved to 256; 8:1 stops at 8x1 (level 5).
        {GR_TEXFMT_RGB_332, 300, 20, -1, {256, 32, GR_LOD_8, GR_LOD_256, GR_ASPECT_8x1, 8192 + 2048 + 512 + 128 + 32 + 8}},
        {GR_TEXFMT_INTENSITY_8, 1, 1, -1, {1, 1, GR_LOD_1, GR_LOD_1, GR_ASPECT_1x1, 1}},
        {GR_TEXFMT_INTENSITY_8, 0, -5, -1, {1, 1, GR_LOD_1, GR_LOD_1, GR_ASPECT_1x1, 1}},
        // 256x4 is 64:1: the longer side halves to 32.
        {GR_TEXFMT_ALPHA_8, 1000, 3, -1, {32, 4, GR_LOD_8, GR_LOD_32, GR_ASPECT_8x1, 128 + 32 + 8}},
        {GR_TEXFMT_ALPHA_8, 3, 1000, -1, {4, 32, GR_LOD_8, GR_LOD_32, GR_ASPECT_1x8, 128 + 32 + 8}},
        {GR_TEXFMT_ARGB_4444, 64, 256, -1, {64, 256, GR_LOD_4, GR_LOD_256, GR_ASPECT_1x4,
                                            2 * (16384 + 4096 + 1024 + 256 + 64 + 16 + 4)}},
        {GR_TEXFMT_RGB_565, 256, 256, 1, {256, 256, GR_LOD_256, GR_LOD_256, GR_ASPECT_1x1, 131072}},
        {GR_TEXFMT_RGB_565, 256, 256, 3, {256, 256, GR_LOD_64, GR_LOD_256, GR_ASPECT_1x1, 2 * (65536 + 16384 + 4096)}},
        // A limit longer than the chain changes nothing.
        {GR_TEXFMT_YIQ_422, 16, 16, 20, {16, 16, GR_LOD_1, GR_LOD_16, GR_ASPECT_1x1, 256 + 64 + 16 + 4 + 1}},
        {GR_TEXFMT_AP_88, 8, 8, -1, {8, 8, GR_LOD_1, GR_LOD_8, GR_ASPECT_1x1, 2 * (64 + 16 + 4 + 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << ", " << c.w << " x " << c.h << ", levels "
                                        << c.levels);
        const Described d = Describe(c.format, c.w, c.h, c.levels);
        EXPECT_EQ(d.width, c.want.width);
        EXPECT_EQ(d.height, c.want.height);
        EXPECT_EQ(d.large, c.want.large);
        EXPECT_EQ(d.small, c.want.small);
        EXPECT_EQ(d.aspect, c.want.aspect);
        EXPECT_EQ(d.bytes, c.want.bytes);
    }
}

TEST(TexusDescribe, UnknownFormatLeavesEverythingUntouched)
{
    for (int format : {6, 7, 15, -1, 99}) {
        Gu3dfInfo info;
        // A non-zero fill makes any write visible, even one that only clears a field.
        std::memset(&info, 0x5A, sizeof info);
        int w = 100, h = 60;
        // A byte count of zero is the only sign of failure; size and info must stay as the caller
        // left them.
        EXPECT_EQ(txDescribeTexture(&info, format, &w, &h, -1, TX_DESCRIBE_MIPMAP), 0u) << "format " << format;
        EXPECT_EQ(w, 100);
        EXPECT_EQ(h, 60);
        EXPECT_EQ(info.header.width, 0x5A5A5A5Au);
    }
}

// ---- conversion ----

struct Argb {
    // Components are plain ints so that Decode can return -1 for a format it does not know, a
    // value no real texel has.
    int a, r, g, b;
};

// Components must lie in 0 to 255, or they spill into their neighbours. The casts come before the
// shifts because 255 << 24 does not fit a signed int. {255, 200, 100, 40} packs to 0xFFC86428.
std::uint32_t Pack(Argb c)
{
    return static_cast<std::uint32_t>(c.a) << 24 | static_cast<std::uint32_t>(c.r) << 16 |
           static_cast<std::uint32_t>(c.g) << 8 | static_cast<std::uint32_t>(c.b);
}

// Scales a value of the given bit width to 0..255, rounding to nearest, so that zero and the
// maximum map exactly. A 3-bit 3 gives (3 * 255 + 3) / 7 = 109.
int Widen(unsigned v, int bits)
{
    const unsigned max = (1u << bits) - 1;
    return static_cast<int>((v * 255 + max / 2) / max);
}

int Clamp(int v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

Argb DecodeNcc(const GuNccTable& t, unsigned code, int alpha)
{
    const int y = t.yRGB[code >> 4], i = (code >> 2) & 3, q = code & 3;
    return {alpha, Clamp(y + t.iRGB[i][0] + t.qRGB[q][0]), Clamp(y + t.iRGB[i][1] + t.qRGB[q][1]),
            Clamp(y + t.iRGB[i][2] + t.qRGB[q][2])};
}

// Decoded texel; intensity formats give r = g = b = intensity.
Argb Decode(const Gu3dfInfo& info, const std::uint8_t* texel)
{
    // Formats numbered 8 and up take two bytes. For the others only texel[0] is used below, so the
    // result does not depend on which half of w the single byte landed in.
    std::uint16_t w = 0;
    std::memcpy(&w, texel, info.header.format >= 8 ? 2 : 1);
    const unsigned v = info.header.format >= 8 ? w : texel[0];
    switch (info.header.format) {
    case GR_TEXFMT_RGB_332: return {255, Widen(v >> 5, 3), Widen((v >> 2) & 7, 3), Widen(v & 3, 2)};
    case GR_TEXFMT_YIQ_422: return DecodeNcc(info.table.nccTable, v, 255);
    case GR_TEXFMT_ALPHA_8: return {static_cast<int>(v), 0, 0, 0};
    case GR_TEXFMT_INTENSITY_8: return {255, static_cast<int>(v), static_cast<int>(v), static_cast<int>(v)};
    case GR_TEXFMT_ALPHA_INTENSITY_44: {
        const int i = Widen(v & 15, 4);
        return {Widen(v >> 4, 4), i, i, i};
    }
    case GR_TEXFMT_ARGB_8332:
        return {static_cast<int>(v >> 8), Widen((v >> 5) & 7, 3), Widen((v >> 2) & 7, 3), Widen(v & 3, 2)};
    case GR_TEXFMT_AYIQ_8422: return DecodeNcc(info.table.nccTable, v & 0xFF, static_cast<int>(v >> 8));
    case GR_TEXFMT_RGB_565: return {255, Widen(v >> 11, 5), Widen((v >> 5) & 63, 6), Widen(v & 31, 5)};
    case GR_TEXFMT_ARGB_1555:
        // One alpha bit can only mean fully opaque or fully transparent, so it needs no widening.
        return {(v & 0x8000) ? 255 : 0, Widen((v >> 10) & 31, 5), Widen((v >> 5) & 31, 5), Widen(v & 31, 5)};
    case GR_TEXFMT_ARGB_4444:
        return {Widen(v >> 12, 4), Widen((v >> 8) & 15, 4), Widen((v >> 4) & 15, 4), Widen(v & 15, 4)};
    case GR_TEXFMT_ALPHA_INTENSITY_88: {
        const int i = static_cast<int>(v & 0xFF);
        return {static_cast<int>(v >> 8), i, i, i};
    }
    default: return {-1, -1, -1, -1};
    }
}

// A described and converted texture, with a guard after the texels.
struct Converted {
    // info.data points into memory, so that vector must not be resized once the constructor is
    // done.
    Gu3dfInfo info;
    std::vector<std::uint8_t> memory;
    FxBool ok = FXFALSE;

    // Bytes added after the texels and filled with 0xEE, which the converter has no reason to
    // touch.
    static constexpr std::size_t kGuard = 64;

    Converted(GrTextureFormat_t format, int w, int h, const std::vector<std::uint32_t>& pixels, int levels = -1)
    {
        std::memset(&info, 0, sizeof info);
        int tw = w, th = h;
        // tw and th receive the rounded size, while w and h keep the source size that the
        // conversion needs to read the pixels.
        const FxU32 bytes = txDescribeTexture(&info, format, &tw, &th, levels, TX_DESCRIBE_MIPMAP);
        // Even for a described size of zero the guard leaves memory non-empty, so memory[0] can be
        // read after a refusal.
        memory.assign(bytes + kGuard, 0xEE);
        info.data = memory.data();
        ok = txConvertTexture(&info, TX_FORMAT_ARGB_8888, w, h, pixels.data(), TX_CONVERT_DEFAULT, nullptr);
    }
    // Looks at the last 64 bytes only. A changed byte there means that the converter wrote more
    // than txDescribeTexture announced.
    bool GuardIntact() const
    {
        for (std::size_t i = memory.size() - kGuard; i < memory.size(); ++i)
            if (memory[i] != 0xEE)
                return false;
        return true;
    }
    // Texel (x, y) of the level that is `level` steps below the largest.
    Argb At(int level, int x, int y) const
    {
        const int bpt = info.header.format >= 8 ? 2 : 1;
        std::size_t offset = 0;
        int w = static_cast<int>(info.header.width), h = static_cast<int>(info.header.height);
        // Levels lie back to back, largest first, so the offset is the sum of the larger ones. For
        // a 32 x 16 texture in 565, level 1 starts at 32 * 16 * 2 = 1024 and level 2 at 1024 + 16
        // * 8 * 2 = 1280. The caller must keep level within the chain.
        for (int k = 0; k < level; ++k) {
            offset += static_cast<std::size_t>(w) * h * bpt;
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
        return Decode(info, memory.data() + offset + (static_cast<std::size_t>(y) * w + x) * bpt);
    }
};

// Uses EXPECT, so one call can report all four components and not just the first that is off.
void ExpectNear(Argb got, Argb want, int tolerance, const char* what)
{
    EXPECT_NEAR(got.a, want.a, tolerance) << what << ": alpha";
    EXPECT_NEAR(got.r, want.r, tolerance) << what << ": red";
    EXPECT_NEAR(got.g, want.g, tolerance) << what << ": green";
    EXPECT_NEAR(got.b, want.b, tolerance) << what << ": blue";
}

TEST(TexusConvert, EveryFormatKeepsASolidColour)
{
    const Argb colour{255, 200, 100, 40};
    // Luma weights for red, green and blue, with 0.5 added so that the cut to int rounds: 123.06
    // becomes 123.
    const int grey = 0.299 * 200 + 0.587 * 100 + 0.114 * 40 + 0.5;
    struct Case {
        int format;
        Argb want;
        int tolerance;
    };
    // Each tolerance covers one rounding step of its format. In 332, two bits of blue offer 0, 85,
    // 170 and 255, so 40 is stored as 0 and is 40 off, within 43; 85 would be 45 off and fail.
    // Four bits are 17 apart, which allows 9, and 8-bit components must be exact.
    const Case cases[] = {
        {GR_TEXFMT_RGB_332, colour, 43},      {GR_TEXFMT_YIQ_422, colour, 3},
        {GR_TEXFMT_ALPHA_8, {255, 0, 0, 0}, 0}, {GR_TEXFMT_INTENSITY_8, {255, grey, grey, grey}, 0},
        {GR_TEXFMT_ALPHA_INTENSITY_44, {255, grey, grey, grey}, 9}, {GR_TEXFMT_ARGB_8332, colour, 43},
        {GR_TEXFMT_AYIQ_8422, colour, 3},    {GR_TEXFMT_RGB_565, colour, 5},
        {GR_TEXFMT_ARGB_1555, colour, 5},    {GR_TEXFMT_ARGB_4444, colour, 9},
        {GR_TEXFMT_ALPHA_INTENSITY_88, {255, grey, grey, grey}, 0},
    };
    // 20 x 12 becomes 32 x 16, so the image is resampled and filtered as well. Neither step
    // changes a solid colour, which leaves quantisation as the only source of error.
    const std::vector<std::uint32_t> pixels(20 * 12, Pack(colour));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        Converted t(c.format, 20, 12, pixels);
        ASSERT_TRUE(t.ok);
        EXPECT_TRUE(t.GuardIntact()) << "wrote past the described levels";
        // Every level, including the last 1-texel-high one.
        for (int level = 0; level <= t.info.header.small_lod - t.info.header.large_lod; ++level)
            ExpectNear(t.At(level, 0, 0), c.want, c.tolerance, "solid texel");
    }
}

TEST(TexusConvert, ResamplesToTheDescribedSize)
{
    // 100 x 60: left 50 columns red, right 50 blue, transparent bottom row.
    std::vector<std::uint32_t> pixels(100 * 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            pixels[y * 100 + x] = y == 59 ? 0 : Pack(x < 50 ? Argb{255, 255, 0, 0} : Argb{255, 0, 0, 255});
    // The colours use only 0 and 255, which four bits store exactly, so the texels away from the
    // transparent row can be compared with tolerance 0.
    Converted t(GR_TEXFMT_ARGB_4444, 100, 60, pixels);
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.info.header.width, 128u);
    ASSERT_EQ(t.info.header.height, 64u);
    ExpectNear(t.At(0, 5, 10), {255, 255, 0, 0}, 0, "left texel");
    ExpectNear(t.At(0, 120, 10), {255, 0, 0, 255}, 0, "right texel");
    // The seam texels 63 and 64 straddle source column 50 (at 64 * 100 / 128).
    ExpectNear(t.At(0, 63, 10), {255, 255, 0, 0}, 0, "last red texel");
    ExpectNear(t.At(0, 64, 10), {255, 0, 0, 255}, 0, "first blue texel");
    // The last texel row covers the transparent source row and a bit above.
    EXPECT_LT(t.At(0, 5, 63).a, 128) << "bottom row should be mostly transparent";
    // Target row 61 covers source rows 61 * 60 / 64 = 57.2 to 58.1, which stay clear of row 59.
    EXPECT_EQ(t.At(0, 5, 61).a, 255) << "row 61 lies wholly above the transparent row";

    // A tall source (2 x 3000 becomes 2 x 16): top half red, bottom half blue.
    std::vector<std::uint32_t> tall(2 * 3000);
    // Each of the 16 texel rows covers 3000 / 16 = 187.5 source rows, so the colour change at row
    // 1500 falls exactly between texel rows 7 and 8 and neither mixes the colours.
    for (int y = 0; y < 3000; ++y)
        tall[y * 2] = tall[y * 2 + 1] = Pack(y < 1500 ? Argb{255, 255, 0, 0} : Argb{255, 0, 0, 255});
    Converted u(GR_TEXFMT_RGB_565, 2, 3000, tall);
    ASSERT_TRUE(u.ok);
    ASSERT_EQ(u.info.header.height, 16u);
    ExpectNear(u.At(0, 1, 7), {255, 255, 0, 0}, 0, "upper texel");
    ExpectNear(u.At(0, 0, 8), {255, 0, 0, 255}, 0, "lower texel");
}

TEST(TexusConvert, LevelsAreBoxFiltered)
{
    // 2 x 2 checker of black and white: the 1 x 1 level is mid grey.
    const std::vector<std::uint32_t> pixels = {Pack({255, 0, 0, 0}), Pack({255, 255, 255, 255}),
                                               Pack({255, 255, 255, 255}), Pack({255, 0, 0, 0})};
    // This format stores intensity in a full eight bits, so the small level shows the filter's own
    // result.
    Converted t(GR_TEXFMT_ALPHA_INTENSITY_88, 2, 2, pixels);
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.info.header.small_lod, GR_LOD_1);
    EXPECT_EQ(t.At(0, 1, 0).r, 255);
    EXPECT_EQ(t.At(0, 0, 0).r, 0);
    // The mean of two blacks and two whites is 127.5, so either way of rounding it is accepted.
    EXPECT_NEAR(t.At(1, 0, 0).r, 128, 1);

    // 16 x 2 (8:1): levels 16x2, 8x1; the 8x1 level averages 2x2 blocks.
    std::vector<std::uint32_t> strip(16 * 2);
    // Red rises by 16 a column and by 8 between the two rows, up to 15 * 16 + 8 = 248, so each 2x2
    // block has its own mean.
    for (int x = 0; x < 16; ++x) {
        strip[x] = Pack({255, x * 16, 0, 0});
        strip[16 + x] = Pack({255, x * 16 + 8, 0, 0});
    }
    Converted s(GR_TEXFMT_ARGB_8332, 16, 2, strip);
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(s.info.header.small_lod - s.info.header.large_lod, 1);
    // Texel 3 of the 8x1 level: mean of 96, 112, 104, 120 = 108 -> 3-bit red 3 -> 109.
    EXPECT_NEAR(s.At(1, 3, 0).r, 108, 19);
    EXPECT_TRUE(s.GuardIntact());
}

TEST(TexusConvert, YiqTableSeparatesTheImagesColours)
{
    const Argb colours[4] = {{255, 250, 20, 20}, {255, 20, 240, 20}, {255, 30, 30, 230}, {255, 240, 240, 240}};
    std::vector<std::uint32_t> pixels(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            pixels[y * 32 + x] = Pack(colours[(y / 16) * 2 + x / 16]);
    for (int format : {GR_TEXFMT_YIQ_422, GR_TEXFMT_AYIQ_8422}) {
        Converted t(format, 32, 32, pixels);
        ASSERT_TRUE(t.ok);
        // Each quadrant decodes close to its colour (16 Y, 4 I, 4 Q levels).
        for (int k = 0; k < 4; ++k) {
            // Samples near the middle of quadrant k, numbered left to right and then down, well
            // away from the borders.
            const Argb got = t.At(0, (k % 2) * 16 + 8, (k / 2) * 16 + 8);
            const Argb& want = colours[k];
            SCOPED_TRACE(testing::Message() << "format " << format << " quadrant " << k << " got " << got.r << ","
                                            << got.g << "," << got.b);
            EXPECT_NEAR(got.r, want.r, 32);
            EXPECT_NEAR(got.g, want.g, 32);
            EXPECT_NEAR(got.b, want.b, 32);
        }
        // The packed words carry the same table.
        const GuNccTable& n = t.info.table.nccTable;
        // Y entries are packed four to a word with the lowest index in the lowest byte, so the
        // first and the last entry check both ends.
        EXPECT_EQ(n.packed_data[0] & 0xFF, n.yRGB[0]);
        EXPECT_EQ(n.packed_data[3] >> 24, n.yRGB[15]);
        // The low nine bits of word 4 hold a signed blue offset. If bit 8 is set, 512 is taken
        // off: 0x1F6 is 502, which means -10.
        EXPECT_EQ(static_cast<int>(n.packed_data[4] & 0x1FF) - ((n.packed_data[4] & 0x100) ? 512 : 0), n.iRGB[0][2]);
    }
}

TEST(TexusConvert, RefusesWhatItCannotMake)
{
    const std::vector<std::uint32_t> pixels(16, 0xFF808080u);
    // Both palettised formats can be described but not converted, as no palette is passed to
    // quantise against.
    for (int format : {GR_TEXFMT_P_8, GR_TEXFMT_AP_88}) {
        Converted t(format, 4, 4, pixels);
        EXPECT_FALSE(t.ok) << "format " << format;
        EXPECT_EQ(t.memory[0], 0xEE) << "refused conversion wrote texels";
    }
    Gu3dfInfo info;
    std::memset(&info, 0, sizeof info);
    int w = 4, h = 4;
    // The info is set up by hand here, since Converted passes only valid source arguments and the
    // cases below vary them one at a time.
    std::vector<std::uint8_t> memory(txDescribeTexture(&info, GR_TEXFMT_RGB_565, &w, &h, -1, 0));
    info.data = memory.data();
    EXPECT_FALSE(txConvertTexture(&info, 15, 4, 4, pixels.data(), 0, nullptr)) << "unknown source format";
    EXPECT_FALSE(txConvertTexture(&info, TX_FORMAT_ARGB_8888, 0, 4, pixels.data(), 0, nullptr)) << "zero width";
    EXPECT_FALSE(txConvertTexture(&info, TX_FORMAT_ARGB_8888, 4, 4, nullptr, 0, nullptr)) << "no pixels";
    // A copy that shares the texel buffer; only its header is altered, so info stays valid for the
    // calls that follow.
    Gu3dfInfo bad = info;
    // The LODs and the aspect still describe 4 x 4, so a width of 8 contradicts them.
    bad.header.width = 8; // no longer matches its levels
    EXPECT_FALSE(txConvertTexture(&bad, TX_FORMAT_ARGB_8888, 4, 4, pixels.data(), 0, nullptr)) << "bad header";
    bad = info;
    bad.header.small_lod = GR_LOD_256;
    EXPECT_FALSE(txConvertTexture(&bad, TX_FORMAT_ARGB_8888, 4, 4, pixels.data(), 0, nullptr)) << "small above large";
    // The unaltered info still converts, which shows that each refusal above came from the one
    // argument or field that was changed.
    EXPECT_TRUE(txConvertTexture(&info, TX_FORMAT_ARGB_8888, 4, 4, pixels.data(), 0, nullptr));
}

} // namespace
