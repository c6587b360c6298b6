// Level and partial downloads,
// multi-base addressing, the detail factor and the utility texture manager.
#include "glide_test.h"

#include <cstdlib>

using namespace glide_test;

namespace {

class Textures : public GlideTest {
protected:
    void SetUp() override
    {
        GlideTest::SetUp();
        grBufferClear(0, 0, 0);
        guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
        grTexCombineFunction(GR_TMU0, GR_TEXTURECOMBINE_DECAL);
        grTexClampMode(GR_TMU0, GR_TEXTURECLAMP_CLAMP, GR_TEXTURECLAMP_CLAMP);
    }
    // A rectangle whose texture coordinates run 0..s1 across its width and 0..t1 down.
    static void Textured(float x0, float y0, float x1, float y1, float s1, float t1, float oow = 1.0f)
    {
        Rect(x0, y0, x1, y1, 255, 255, 255, 255, oow, 0, 0, s1, t1);
    }
};

TEST_F(Textures, LevelAndPartialDownloadsWriteTheirRows)
{
    // An 8 x 8 texture with its 4 x 4, 2 x 2 and 1 x 1 levels, all red, then
    // rows 2..3 of the largest level made blue.
    std::vector<uint16_t> red(85, 0xF800);
    const std::vector<uint16_t> blue(16, 0x001F);
    grTexDownloadMipMapLevel(GR_TMU0, 0, GR_LOD_8, GR_LOD_8, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, GR_MIPMAPLEVELMASK_BOTH,
                             red.data());
    grTexDownloadMipMapLevelPartial(GR_TMU0, 0, GR_LOD_8, GR_LOD_8, GR_ASPECT_1x1, GR_TEXFMT_RGB_565,
                                    GR_MIPMAPLEVELMASK_BOTH, (void*)blue.data(), 2, 3);
    GrTexInfo info{GR_LOD_8, GR_LOD_8, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, nullptr};
    grTexSource(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
    Textured(0, 0, 80, 80, 256, 256);   // texel rows are 10 pixels high
    EXPECT_EQ(Pixel(40, 5), 0xF800);
    EXPECT_EQ(Pixel(40, 25), 0x001F);
    EXPECT_EQ(Pixel(40, 35), 0x001F);
    EXPECT_EQ(Pixel(40, 45), 0xF800);
    EXPECT_STREQ(GH_LastError(), "");
    // Rows outside the level are refused.
    grTexDownloadMipMapLevelPartial(GR_TMU0, 0, GR_LOD_8, GR_LOD_8, GR_ASPECT_1x1, GR_TEXFMT_RGB_565,
                                    GR_MIPMAPLEVELMASK_BOTH, (void*)blue.data(), 6, 8);
    EXPECT_STRNE(GH_LastError(), "");
}

TEST_F(Textures, MultibaseLevelsAreReadFromTheirGroupsAddresses)
{
    // 64 x 64 (group 64) red at 0x10000, its smaller levels (group 32..1) blue at 0x40000.
    const std::vector<uint16_t> red(64 * 64, 0xF800), blue(32 * 32 * 2, 0x001F);
    grTexMultibase(GR_TMU0, FXTRUE);
    GrTexInfo info{GR_LOD_1, GR_LOD_64, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, nullptr};
    grTexMultibaseAddress(GR_TMU0, GR_TEXBASE_64, 0x10000, GR_MIPMAPLEVELMASK_BOTH, &info);
    grTexMultibaseAddress(GR_TMU0, GR_TEXBASE_32_TO_1, 0x40000, GR_MIPMAPLEVELMASK_BOTH, &info);
    grTexDownloadMipMapLevel(GR_TMU0, 0x10000, GR_LOD_64, GR_LOD_64, GR_ASPECT_1x1, GR_TEXFMT_RGB_565,
                             GR_MIPMAPLEVELMASK_BOTH, (void*)red.data());
    const uint16_t* at = blue.data();
    for (GrLOD_t lod = GR_LOD_32; lod <= GR_LOD_1; ++lod) {
        grTexDownloadMipMapLevel(GR_TMU0, 0x40000, lod, GR_LOD_32, GR_ASPECT_1x1, GR_TEXFMT_RGB_565,
                                 GR_MIPMAPLEVELMASK_BOTH, (void*)at);
        at += (32 >> (lod - GR_LOD_32)) * (32 >> (lod - GR_LOD_32));
    }
    grTexSource(GR_TMU0, 0x10000, GR_MIPMAPLEVELMASK_BOTH, &info);
    grTexMipMapMode(GR_TMU0, GR_MIPMAP_NEAREST, FXFALSE);
    Textured(0, 0, 64, 64, 256, 256);       // one texel a pixel: the 64 level
    Textured(100, 0, 116, 16, 256, 256);    // four texels a pixel: the 16 level
    EXPECT_EQ(Pixel(30, 30), 0xF800);
    EXPECT_EQ(Pixel(108, 8), 0x001F);
}

TEST_F(Textures, DetailShowsAtNearLevelsAndFadesAtFarOnes)
{
    // One white 256 x 256 level; the texture combine blends it by the detail
    // factor (with no unit upstream, toward black as the factor falls).
    std::vector<uint16_t> white(256 * 256, 0xFFFF);
    UseTexture(GR_LOD_256, GR_LOD_256, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, white.data());
    grTexCombineFunction(GR_TMU0, GR_TEXTURECOMBINE_DETAIL);
    grTexDetailControl(GR_TMU0, 2, 7, 1.0f);   // full detail from two levels below the bias
    // Near: 1 texel a pixel (level 0); far: 16 texels a pixel (level 4).
    Textured(0, 0, 64, 64, 64, 64);
    Textured(100, 0, 116, 16, 256, 256);
    const int near_level = Decode565(Pixel(30, 30)).g, far_level = Decode565(Pixel(108, 8)).g;
    EXPECT_GT(near_level, 200);
    EXPECT_LT(far_level, 10);
    // A smaller maximum limits the near detail.
    grTexDetailControl(GR_TMU0, 2, 7, 0.5f);
    Textured(0, 0, 64, 64, 64, 64);
    EXPECT_NEAR(Decode565(Pixel(30, 30)).g, 128, 8);
}

TEST_F(Textures, TheManagerPlacesMipmapsAsItReportsFreeMemory)
{
    const FxU32 total = guTexMemQueryAvail(GR_TMU0);
    EXPECT_EQ(total, grTexMaxAddress(GR_TMU0) + 8);
    FxU16* colours = guTexCreateColorMipMap();
    ASSERT_NE(colours, nullptr);
    GrMipMapId_t ids[3];
    for (GrMipMapId_t& id : ids) {
        const FxU32 before = guTexMemQueryAvail(GR_TMU0);
        id = guTexAllocateMemory(GR_TMU0, GR_MIPMAPLEVELMASK_BOTH, 256, 256, GR_TEXFMT_RGB_565, GR_MIPMAP_NEAREST,
                                 GR_LOD_1, GR_LOD_256, GR_ASPECT_1x1, GR_TEXTURECLAMP_CLAMP, GR_TEXTURECLAMP_CLAMP,
                                 GR_TEXTUREFILTER_POINT_SAMPLED, GR_TEXTUREFILTER_POINT_SAMPLED, 0.0f, FXFALSE);
        ASSERT_NE(id, GR_NULL_MIPMAP_HANDLE);
        const GrMipMapInfo* mm = guTexGetMipMapInfo(id);
        ASSERT_NE(mm, nullptr);
        const FxU32 size = grTexCalcMemRequired(GR_LOD_1, GR_LOD_256, GR_ASPECT_1x1, GR_TEXFMT_RGB_565);
        EXPECT_EQ(mm->tmu_base_address, total - before);       // right where the free memory began
        EXPECT_EQ(guTexMemQueryAvail(GR_TMU0), before - size);
    }
    EXPECT_EQ(ids[0], 0u);
    EXPECT_EQ(ids[2], 2u);
    // Each downloaded mipmap shows its own texels: the colour mipmap in the
    // first, a plain green one in the third, which must not overwrite the first.
    std::vector<uint16_t> green(87381, 0x07E0);
    guTexDownloadMipMap(ids[0], colours, nullptr);
    guTexDownloadMipMap(ids[2], green.data(), nullptr);
    guTexSource(ids[0]);
    EXPECT_EQ(guTexGetCurrentMipMap(GR_TMU0), ids[0]);
    Textured(0, 0, 256, 256, 256, 256);   // level 256: red
    Textured(300, 0, 332, 32, 256, 256);  // level 32: white
    EXPECT_EQ(Pixel(100, 100), 0xF800);
    EXPECT_EQ(Pixel(310, 10), 0xFFFF);
    guTexSource(ids[2]);
    Textured(0, 300, 64, 364, 256, 256);
    EXPECT_EQ(Pixel(30, 330), 0x07E0);
    // Attributes change in place; -1 keeps one.
    EXPECT_TRUE(guTexChangeAttributes(ids[1], -1, -1, -1, -1, -1, -1, -1, GR_TEXTURECLAMP_WRAP, -1, -1, -1));
    EXPECT_EQ(guTexGetMipMapInfo(ids[1])->s_clamp_mode, GR_TEXTURECLAMP_WRAP);
    EXPECT_EQ(guTexGetMipMapInfo(ids[1])->t_clamp_mode, GR_TEXTURECLAMP_CLAMP);
    EXPECT_FALSE(guTexChangeAttributes(GR_NULL_MIPMAP_HANDLE, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    // Allocations that run out of memory fail; a reset gives it all back.
    while (guTexAllocateMemory(GR_TMU0, GR_MIPMAPLEVELMASK_BOTH, 256, 256, GR_TEXFMT_RGB_565, GR_MIPMAP_NEAREST,
                               GR_LOD_1, GR_LOD_256, GR_ASPECT_1x1, GR_TEXTURECLAMP_CLAMP, GR_TEXTURECLAMP_CLAMP,
                               GR_TEXTUREFILTER_POINT_SAMPLED, GR_TEXTUREFILTER_POINT_SAMPLED, 0.0f,
                               FXFALSE) != GR_NULL_MIPMAP_HANDLE) {
    }
    EXPECT_LT(guTexMemQueryAvail(GR_TMU0), grTexCalcMemRequired(GR_LOD_1, GR_LOD_256, GR_ASPECT_1x1, GR_TEXFMT_RGB_565));
    guTexMemReset();
    EXPECT_EQ(guTexMemQueryAvail(GR_TMU0), total);
    EXPECT_EQ(guTexGetMipMapInfo(ids[0]), nullptr);
    std::free(colours);
}

} // namespace
