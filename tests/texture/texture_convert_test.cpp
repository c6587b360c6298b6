// Conversion of palette images into textures: sizes, levels and aspect of
// the converted path, black as transparent and the transparent-edge fill,
// the palettised rounding and resize, palette sharing, and the format table.
#include "texture_fixtures.h"

#include <cstring>

namespace {

using namespace textest;

// Feeds indexed images to BX_AddTexture on an eight-slot board and checks the slot, the Glide
// download info and the texels that come out. The palette, the texture format and the level limit
// are globals read while an image is being added, so a test has to set them before the call.
// SetEntry writes the current palette, MakeImage supplies the indices and Texel16 reads a
// converted texel back. Converted formats carry a mip chain of colours, while the two palettised
// ones keep a single level of indices together with a palette.
class TextureConvert : public BoardTest {
protected:
    void SetUp() override { OpenBoard(8); }

    // Components run from 0 to 63 here and reach the board multiplied by four: 63 becomes 252 and
    // 32 becomes 128.
    static void SetEntry(int i, int r, int g, int b)
    {
        BX_CurrentPalette.entry[i] = PaletteEntry{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                                  static_cast<std::uint8_t>(b)};
    }

    // Level-0 texel (x, y) of a 16-bit converted texture in slot k.
    static std::uint16_t Texel16(std::int32_t k, int x, int y)
    {
        // memcpy reads the two bytes without any demand on alignment. No level offset is needed
        // because the largest level comes first; in an 8 x 8 texture, texel (2, 2) starts at byte
        // (2 * 8 + 2) * 2 = 36.
        std::uint16_t v;
        const auto* data = static_cast<const std::uint8_t*>(BX_Textures[k].data);
        std::memcpy(&v, data + (static_cast<std::size_t>(y) * BX_Textures[k].width + x) * 2, 2);
        return v;
    }
};

TEST_F(TextureConvert, HundredBySixtyInFormatZero)
{
    SetEntry(1, 63, 32, 0);
    const std::int32_t k = BX_AddTexture("wall", MakeImage(100, 60, [](int, int) { return 1; }));
    ASSERT_EQ(k, 0);
    const TextureSlot& slot = BX_Textures[k];
    const TextureDownload& download = BX_TextureDownloads[k];
    // Each side goes up to the next power of two: 100 to 128 and 60 to 64.
    EXPECT_EQ(slot.width, 128);
    EXPECT_EQ(slot.height, 64);
    // Scales are relative to the longer side, so s gets 128 / 128 = 1 and t gets 64 / 128 = 0.5.
    EXPECT_EQ(slot.sscale, 1.0f);
    EXPECT_EQ(slot.tscale, 0.5f);
    EXPECT_EQ(download.sourceinfo.aspectRatio, GR_ASPECT_2x1);
    EXPECT_EQ(download.sourceinfo.largeLod, GR_LOD_128);
    // At 2:1 the chain stops when the shorter side reaches one texel: 128x64 down to 2x1 is seven
    // levels, and there is no level of LOD 1.
    EXPECT_EQ(download.sourceinfo.smallLod, GR_LOD_2);
    EXPECT_EQ(download.sourceinfo.format, GR_TEXFMT_RGB_565);
    EXPECT_EQ(slot.memorysize, 2u * (8192 + 2048 + 512 + 128 + 32 + 8 + 2));
    ASSERT_NE(download.description, nullptr);
    // Slot, description and download info all point at one block of texels, so whoever frees or
    // moves it affects all three.
    EXPECT_EQ(slot.data, download.description->data);
    EXPECT_EQ(download.sourceinfo.data, slot.data);
    EXPECT_EQ(slot.palettecopy, nullptr);
    // 565 of (252, 128, 0).
    EXPECT_EQ(Texel16(k, 64, 32), (31u << 11) | (32u << 5));
    // Made, then downloaded at once to the start of texture memory.
    EXPECT_EQ(slot.resident, 1);
    EXPECT_EQ(slot.address, 0u);
}

TEST_F(TextureConvert, MipLevelLimit)
{
    // The limit counts levels from the largest down: two levels keep 128x64 and 64x32, which are
    // 8192 and 2048 texels of two bytes.
    BX_TextureMipLevels = 2;
    const std::int32_t k = BX_AddTexture("wall", BX_NewImage(100, 60));
    EXPECT_EQ(BX_TextureDownloads[k].sourceinfo.largeLod, GR_LOD_128);
    EXPECT_EQ(BX_TextureDownloads[k].sourceinfo.smallLod, GR_LOD_64);
    EXPECT_EQ(BX_Textures[k].memorysize, 2u * (8192 + 2048));
}

// 8 x 8 images map texel for texel, so the ARGB expansion shows in the texels.
TEST_F(TextureConvert, BlackIsTransparentAndEdgesTakeTheColourOfTheirNeighbours)
{
    SetEntry(1, 63, 0, 0);  // red
    SetEntry(2, 0, 63, 0);  // green
    SetEntry(3, 0, 0, 0);   // black under a non-zero index
    SetEntry(0, 0, 0, 0);
    // Index 1 at (2, 2) and at the border (0, 6); index 2 at (4, 2); index 3 at (2, 5).
    auto pixel = [](int x, int y) {
        // The coloured pixels are placed so that their neighbourhoods test different rules: (2, 2)
        // and (4, 2) both touch column 3, and (0, 6) lies on the edge of the image.
        if ((x == 2 && y == 2) || (x == 0 && y == 6))
            return 1;
        if (x == 4 && y == 2)
            return 2;
        if (x == 2 && y == 5)
            return 3;
        return 0;
    };
    // ARGB1555 has an alpha bit apart from its colour bits, so a texel can be seen to take a
    // colour and stay transparent.
    BX_TextureFormat = BX_TEXFORMAT_ARGB1555;
    const std::int32_t k = BX_AddTexture("fill", MakeImage(8, 8, pixel));
    ASSERT_EQ(BX_Textures[k].width, 8);
    // Expected words in 1555: a component of 63 becomes 252, and 252 >> 3 is 31, the full five
    // bits.
    const std::uint16_t red = 0x1F << 10, green = 0x1F << 5, opaque = 0x8000;
    const struct {
        int x, y;
        std::uint16_t want;
        const char* why;
    } cases[] = {
        {2, 2, opaque | red, "coloured pixel"},
        {1, 1, red, "neighbour of red: red, still transparent"},
        {2, 3, red, "neighbour of red below"},
        {3, 2, green, "shared neighbour takes the later pixel's colour"},
        {5, 3, green, "neighbour of green"},
        {4, 2, opaque | green, "coloured pixel"},
        {1, 6, 0, "neighbour of a border pixel is not filled"},
        {0, 6, opaque | red, "border pixel keeps its own colour"},
        {2, 5, 0, "black under a non-zero index is transparent"},
        {6, 6, 0, "far from any colour"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Texel16(k, c.x, c.y), c.want) << c.why << " at (" << c.x << ", " << c.y << ")";

    // Format 0 makes no fill: the neighbour of red stays black.
    BX_TextureFormat = BX_TEXFORMAT_RGB565;
    const std::int32_t plain = BX_AddTexture("plain", MakeImage(8, 8, pixel));
    EXPECT_EQ(Texel16(plain, 1, 1), 0) << "format 0 filled a transparent edge";
    // In 565 red sits in the top five bits and there is no alpha, hence the shift of 11 where the
    // 1555 cases above use 10.
    EXPECT_EQ(Texel16(plain, 2, 2), 0x1F << 11);
}

TEST_F(TextureConvert, PalettisedThreeHundredByTwenty)
{
    BX_TextureFormat = BX_TEXFORMAT_P8;
    // Index 7x + 13y changes with both coordinates, so a resize that picks the wrong column or row
    // shows up in the texel value.
    const std::int32_t k = BX_AddTexture("strip", MakeImage(300, 20, [](int x, int y) { return (x * 7 + y * 13) & 255; }));
    const TextureSlot& slot = BX_Textures[k];
    const GrTexInfo& info = BX_TextureDownloads[k].sourceinfo;
    // 300 would round up to 512 but is held to 256, while 20 goes up to 32. The result is exactly
    // 8:1, so no further halving follows.
    ASSERT_EQ(slot.width, 256);
    ASSERT_EQ(slot.height, 32);
    EXPECT_EQ(info.largeLod, GR_LOD_256);
    // Palettised textures have one level, so the smallest LOD equals the largest and the size is
    // just 256 * 32 = 8192 bytes.
    EXPECT_EQ(info.smallLod, GR_LOD_256);
    EXPECT_EQ(info.aspectRatio, GR_ASPECT_8x1);
    EXPECT_EQ(info.format, GR_TEXFMT_P_8);
    EXPECT_EQ(slot.sscale, 1.0f);
    EXPECT_EQ(slot.tscale, 0.125f);
    EXPECT_EQ(slot.memorysize, 8192u);
    // For palettised formats slot.data is an IndexedImage with a header, not bare texels, so the
    // pixels have to be reached through BX_ImagePixels.
    const auto* image = static_cast<const IndexedImage*>(slot.data);
    ASSERT_EQ(image->width, 256);
    ASSERT_EQ(image->height, 32);
    EXPECT_EQ(info.data, BX_ImagePixels(image));
    // Nearest neighbour in 16.16: steps 300 * 65536 / 256 and 20 * 65536 / 32.
    int wrong = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 256; ++x) {
            // The product is shifted down without rounding up. Column 255 reads 255 * 76800 /
            // 65536 = 298, inside the 300 source columns, and row 31 reads 31 * 40960 / 65536 =
            // 19, the last of 20.
            const int sx = static_cast<int>(static_cast<std::int64_t>(x) * 76800 / 65536);
            const int sy = static_cast<int>(static_cast<std::int64_t>(y) * 40960 / 65536);
            const int want = (sx * 7 + sy * 13) & 255;
            const int got = BX_ImagePixels(image)[y * 256 + x];
            // Every mismatch is counted but only the first five are reported, so one systematic
            // error does not print up to 8192 failures.
            if (got != want && wrong++ < 5)
                ADD_FAILURE() << "texel (" << x << ", " << y << ") is " << got << ", want " << want;
        }
}

TEST_F(TextureConvert, PalettisedRounding)
{
    BX_TextureFormat = BX_TEXFORMAT_P8;
    // Source size, then expected texture size, largest LOD and aspect. A 1 x 1 image becomes 2 x
    // 1, as the width does not go below two here. 256 x 2 starts at 128:1 and is halved four
    // times, through 128, 64 and 32, to 16 x 2.
    const struct {
        int w, h, tw, th, lod, aspect;
    } cases[] = {
        {1, 1, 2, 1, GR_LOD_2, GR_ASPECT_2x1},     {2, 2, 2, 2, GR_LOD_2, GR_ASPECT_1x1},
        {3, 9, 4, 16, GR_LOD_16, GR_ASPECT_1x4},   {129, 65, 256, 128, GR_LOD_256, GR_ASPECT_2x1},
        {64, 64, 64, 64, GR_LOD_64, GR_ASPECT_1x1}, {5, 33, 8, 64, GR_LOD_64, GR_ASPECT_1x8},
        // More than 8:1 after rounding: the longer side is halved to 8:1.
        {256, 2, 16, 2, GR_LOD_16, GR_ASPECT_8x1}, {2, 300, 2, 16, GR_LOD_16, GR_ASPECT_1x8},
    };
    for (const auto& c : cases) {
        // Setting the count drops the previous case's table, so the new texture finds the single
        // slot free.
        BX_SetTextureCount(1);
        const std::int32_t k = BX_AddTexture("t", BX_NewImage(c.w, c.h));
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        EXPECT_EQ(BX_Textures[k].width, c.tw);
        EXPECT_EQ(BX_Textures[k].height, c.th);
        EXPECT_EQ(BX_TextureDownloads[k].sourceinfo.largeLod, c.lod);
        EXPECT_EQ(BX_TextureDownloads[k].sourceinfo.aspectRatio, c.aspect);
        const auto* image = static_cast<const IndexedImage*>(BX_Textures[k].data);
        // The image itself must have been resized too; the slot's numbers alone would not show
        // that the pixels match them.
        EXPECT_EQ(image->width, c.tw);
        EXPECT_EQ(image->height, c.th);
    }
}

TEST_F(TextureConvert, EqualPalettesShareOneGlidePalette)
{
    BX_TextureFormat = BX_TEXFORMAT_P8;
    // Sharing goes by the content of the palette at the moment of adding. Textures a and b see the
    // same entries although their formats differ; changing one component from 10 to 11 is enough
    // to give c its own.
    SetEntry(7, 10, 20, 30);
    const std::int32_t a = BX_AddTexture("a", BX_NewImage(8, 8));
    BX_TextureFormat = BX_TEXFORMAT_AP88;
    const std::int32_t b = BX_AddTexture("b", BX_NewImage(16, 8));
    SetEntry(7, 11, 20, 30);
    const std::int32_t c = BX_AddTexture("c", BX_NewImage(8, 8));
    BX_TextureFormat = BX_TEXFORMAT_RGB565; // converted textures take no part
    const std::int32_t d = BX_AddTexture("d", BX_NewImage(8, 8));

    ASSERT_NE(BX_Textures[a].glidepalette, nullptr);
    EXPECT_EQ(BX_Textures[b].glidepalette, BX_Textures[a].glidepalette) << "equal palettes must share";
    EXPECT_NE(BX_Textures[c].glidepalette, BX_Textures[a].glidepalette);
    EXPECT_EQ(BX_Textures[d].glidepalette, nullptr);
    EXPECT_EQ(BX_Textures[d].palettecopy, nullptr);
    // Glide palette entries pack red, green and blue from bit 16 down, each multiplied by four:
    // (10, 20, 30) becomes 40, 80, 120. The value for a must survive the later change to entry 7.
    EXPECT_EQ(BX_Textures[a].glidepalette->data[7], (40u << 16) | (80u << 8) | 120u);
    EXPECT_EQ(BX_Textures[c].glidepalette->data[7], (44u << 16) | (80u << 8) | 120u);
    EXPECT_EQ(std::memcmp(BX_Textures[b].palettecopy, BX_Textures[a].palettecopy, sizeof(Palette)), 0);
    EXPECT_NE(BX_Textures[b].palettecopy, BX_Textures[a].palettecopy) << "each slot keeps its own copy";
    // The download description holds a copy of the palette table as well, which has to agree with
    // the shared one.
    EXPECT_EQ(BX_TextureDownloads[a].description->table.palette.data[7], BX_Textures[a].glidepalette->data[7]);
    // BX_FreeTextures (in TearDown) frees the shared palette once: the
    // sanitizer build reports a double free or a leak otherwise.
}

TEST_F(TextureConvert, EveryFormatValue)
{
    SetEntry(5, 40, 20, 10);
    // The engine's format number, the Glide format it selects, and whether the texture stays
    // palettised.
    const struct {
        std::int32_t value;
        GrTextureFormat_t glide;
        bool palettised;
    } cases[] = {
        {0, GR_TEXFMT_RGB_565, false},   {1, GR_TEXFMT_ARGB_1555, false}, {2, GR_TEXFMT_RGB_332, false},
        {3, GR_TEXFMT_ARGB_8332, false}, {4, GR_TEXFMT_ARGB_4444, false}, {5, GR_TEXFMT_YIQ_422, false},
        {6, GR_TEXFMT_AYIQ_8422, false}, {7, GR_TEXFMT_INTENSITY_8, false}, {8, GR_TEXFMT_ALPHA_8, false},
        {9, GR_TEXFMT_ALPHA_INTENSITY_44, false}, {10, GR_TEXFMT_ALPHA_INTENSITY_88, false},
        {11, GR_TEXFMT_P_8, true},       {12, GR_TEXFMT_AP_88, true},
        // Values without a format are taken as 0.
        {13, GR_TEXFMT_RGB_565, false},  {-1, GR_TEXFMT_RGB_565, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "BX_TextureFormat " << c.value);
        BX_SetTextureCount(1);
        BX_TextureFormat = c.value;
        // The left half uses entry 5 and the right half index 0, so each format converts both a
        // colour and black.
        const std::int32_t k = BX_AddTexture("t", MakeImage(8, 8, [](int x, int) { return x < 4 ? 5 : 0; }));
        const TextureSlot& slot = BX_Textures[k];
        const GrTexInfo& info = BX_TextureDownloads[k].sourceinfo;
        EXPECT_EQ(info.format, c.glide);
        EXPECT_EQ(slot.width, 8);
        EXPECT_EQ(slot.height, 8);
        EXPECT_EQ(slot.palettecopy != nullptr, c.palettised);
        EXPECT_EQ(slot.resident, 1);
        // Glide numbers its formats so that those from GR_TEXFMT_16BIT upwards take two bytes a
        // texel.
        const std::uint32_t bpt = c.glide >= GR_TEXFMT_16BIT ? 2 : 1;
        if (c.palettised) {
            EXPECT_EQ(info.smallLod, GR_LOD_8);
            EXPECT_EQ(slot.memorysize, 64u * bpt);
        } else {
            EXPECT_EQ(info.smallLod, GR_LOD_1);
            // A full chain for 8 x 8 holds 64 + 16 + 4 + 1 = 85 texels, against 64 for the
            // palettised single level.
            EXPECT_EQ(slot.memorysize, (64u + 16 + 4 + 1) * bpt);
            EXPECT_EQ(slot.data, info.data);
        }
        // The board rounds a texture up to a multiple of eight bytes: 85 becomes 88 and 170
        // becomes 176. The cast only drops const for the Glide prototype.
        EXPECT_EQ(grTexTextureMemRequired(GR_MIPMAPLEVELMASK_BOTH, const_cast<GrTexInfo*>(&info)),
                  (slot.memorysize + 7) & ~7u)
            << "the board reserves what the slot counts";
    }
}

TEST_F(TextureConvert, AlphaPaletteTexelsCarryIndexAndBlackAsTransparent)
{
    SetEntry(5, 40, 20, 10);
    BX_TextureFormat = BX_TEXFORMAT_AP88;
    // Index 0 is black because OpenBoard clears the palette, so the right half must come out
    // transparent.
    const std::int32_t k = BX_AddTexture("ap", MakeImage(4, 4, [](int x, int) { return x < 2 ? 5 : 0; }));
    const auto* texels = static_cast<const std::uint16_t*>(BX_TextureDownloads[k].sourceinfo.data);
    ASSERT_NE(texels, nullptr);
    // AP88 needs two bytes a texel where the image has one, so the download uses a separate buffer
    // and slot.data stays the indexed image.
    EXPECT_NE(static_cast<const void*>(texels), BX_ImagePixels(static_cast<const IndexedImage*>(BX_Textures[k].data)));
    // Alpha is the high byte and the palette index the low one: 0xFF05 is opaque entry 5.
    EXPECT_EQ(texels[0], 0xFF05);
    EXPECT_EQ(texels[1], 0xFF05);
    EXPECT_EQ(texels[2], 0x0000);
    EXPECT_EQ(texels[15], 0x0000);
    // 4 * 4 texels of two bytes give 32; the one-byte image kept in the slot is not counted.
    EXPECT_EQ(BX_Textures[k].memorysize, 32u);
}

} // namespace
