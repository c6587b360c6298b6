// Render-state save and restore (grGlideGetState / grGlideSetState) and
// grDisableAllEffects on the software Glide board.
#include "glide_test.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace glide_test;

class State : public GlideTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the downloads below need an open board.
        GlideTest::SetUp();
        // The largest value is 63 * 1021 = 64323, which fits 16 bits, so all 64 texels differ and
        // a wrong texture address or filter shows in the picture.
        for (int i = 0; i < 64; ++i) texels_[i] = uint16_t(i * 1021);
        GrTexInfo info{GR_LOD_8, GR_LOD_8, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, texels_};
        grTexDownloadMipMap(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
        // A second copy for the test to switch to. An 8 x 8 texture of 16-bit texels takes 128
        // bytes, so the two don't overlap.
        grTexDownloadMipMap(GR_TMU0, 1024, GR_MIPMAPLEVELMASK_BOTH, &info);
    }
    // A busy state: texture, combine, blend, alpha test, depth, fog, clip, dither.
    void BusyState()
    {
        GrTexInfo info{GR_LOD_8, GR_LOD_8, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, texels_};
        grTexSource(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
        grTexFilterMode(GR_TMU0, GR_TEXTUREFILTER_BILINEAR, GR_TEXTUREFILTER_BILINEAR);
        grTexClampMode(GR_TMU0, GR_TEXTURECLAMP_WRAP, GR_TEXTURECLAMP_CLAMP);
        guColorCombineFunction(GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB);
        guAlphaSource(GR_ALPHASOURCE_ITERATED_ALPHA);
        grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO);
        grAlphaTestFunction(GR_CMP_GREATER);
        // The scene's vertices have alpha 200, 30 and 120, so the test cuts off only the part of
        // the triangle near the second one.
        grAlphaTestReferenceValue(40);
        grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
        grDepthBufferFunction(GR_CMP_LESS);
        grDepthMask(FXTRUE);
        grDepthBiasLevel(7);
        grFogMode(GR_FOG_WITH_ITERATED_ALPHA);
        grFogColorValue(0xFF3060A0);
        grConstantColorValue(0x80402010);
        // Smaller than the scene's triangle, which reaches x = 250 and y = 190, so losing the
        // window would change the picture.
        grClipWindow(5, 5, 200, 150);
        grDitherMode(GR_DITHER_4x4);
    }
    // Fixed buffer contents (written without the render state), then one triangle.
    static void Scene()
    {
        // Both colour buffers and the depth buffer start from the same values on each call, so two
        // scenes can differ only through the render state.
        std::vector<uint16_t> colour(640 * 480, 0x1082), depth(640 * 480, 0xF000);
        for (GrBuffer_t b : {GR_BUFFER_FRONTBUFFER, GR_BUFFER_BACKBUFFER})
            grLfbWriteRegion(b, 0, 0, GR_LFB_SRC_FMT_565, 640, 480, 1280, colour.data());
        grLfbWriteRegion(GR_BUFFER_AUXBUFFER, 0, 0, GR_LFB_SRC_FMT_ZA16, 640, 480, 1280, depth.data());
        // The vertices have w = 2, 4 and 1.25, and texture coordinates up to 300, past the
        // texture's 256, so the depth and clamp settings both matter.
        const GrVertex a = Vertex(0, 0, 255, 128, 0, 200, 0.5f, 0, 0), b = Vertex(250, 20, 0, 255, 128, 30, 0.25f, 300, 40);
        const GrVertex c = Vertex(60, 190, 128, 0, 255, 120, 0.8f, 50, 260);
        Triangle(a, b, c);
    }
    uint16_t texels_[64];
};

TEST_F(State, SaveAndRestoreEveryRenderSetting)
{
    BusyState();
    Scene();
    const std::vector<uint16_t> expected = Screen(), expected_depth = Screen(2);
    // Guards against a comparison of two empty pictures further down.
    EXPECT_GT(std::count_if(expected.begin(), expected.end(), [](uint16_t p) { return p != 0x1082; }), 5000)
        << "the busy state draws a triangle";
    GrState saved;
    grGlideGetState(&saved);

    // Change everything, then restore.
    GrTexInfo other{GR_LOD_8, GR_LOD_8, GR_ASPECT_1x1, GR_TEXFMT_ARGB_4444, texels_};
    // Another address and another format, so both parts of the texture source have to be restored.
    grTexSource(GR_TMU0, 1024, GR_MIPMAPLEVELMASK_BOTH, &other);
    grTexFilterMode(GR_TMU0, GR_TEXTUREFILTER_POINT_SAMPLED, GR_TEXTUREFILTER_POINT_SAMPLED);
    grTexClampMode(GR_TMU0, GR_TEXTURECLAMP_CLAMP, GR_TEXTURECLAMP_WRAP);
    guColorCombineFunction(GR_COLORCOMBINE_CCRGB);
    guAlphaSource(GR_ALPHASOURCE_CC_ALPHA);
    grDisableAllEffects();
    grDepthMask(FXFALSE);
    grConstantColorValue(0xFFFFFFFF);
    grClipWindow(0, 0, 640, 480);
    grDitherMode(GR_DITHER_DISABLE);
    grRenderBuffer(GR_BUFFER_FRONTBUFFER);
    grCullMode(GR_CULL_POSITIVE);
    Scene();
    // Drawing went to the front buffer here, so that is the one to compare.
    EXPECT_NE(Screen(0), expected) << "drawn to the front buffer with other settings";

    grGlideSetState(&saved);
    Scene();
    // The default buffer is the back one, so this also shows that the render buffer was restored.
    EXPECT_EQ(Screen(), expected);
    EXPECT_EQ(Screen(2), expected_depth);
}

TEST_F(State, TablesAreNotPartOfTheState)
{
    GuTexPalette red{}, blue{};
    for (int i = 0; i < 256; ++i) red.data[i] = 0xFF0000, blue.data[i] = 0x0000FF;
    grTexDownloadTable(GR_TMU0, GR_TEXTABLE_PALETTE, &red);
    // Every texel uses palette entry 0, so the drawn colour is whatever the current palette holds
    // there.
    const uint8_t index[64] = {};
    GrTexInfo info{GR_LOD_8, GR_LOD_8, GR_ASPECT_1x1, GR_TEXFMT_P_8, const_cast<uint8_t*>(index)};
    grTexDownloadMipMap(GR_TMU0, 4096, GR_MIPMAPLEVELMASK_BOTH, &info);
    grTexSource(GR_TMU0, 4096, GR_MIPMAPLEVELMASK_BOTH, &info);
    guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
    GrState saved;
    grGlideGetState(&saved);
    grTexDownloadTable(GR_TMU0, GR_TEXTABLE_PALETTE, &blue);
    grGlideSetState(&saved);
    Rect(0, 0, 8, 8, 255, 255, 255, 255, 1.0f, 0, 0, 256, 256);
    // The texture is coloured when it is drawn. Had the restore brought the old palette back, the
    // pixel would be red, 0xF800.
    EXPECT_EQ(Pixel(2, 2), 0x001F) << "the palette downloaded after the save stays";
}

TEST_F(State, ForeignStateRecordsAreRefused)
{
    guColorCombineFunction(GR_COLORCOMBINE_CCRGB);
    grConstantColorValue(0xFF00FF00);
    GrState junk;
    std::memset(&junk, 0x5A, sizeof junk);
    // Starts from no error, so the message checked below must come from the refused call.
    GH_ClearError();
    grGlideSetState(&junk);
    EXPECT_NE(std::string(GH_LastError()), "");
    // A saved record with an impossible value in it is refused as well.
    GrState saved;
    grGlideGetState(&saved);
    GrState bad = saved;
    // Only four bytes differ from a genuine record, so recognising the record is not enough: the
    // value itself has to be checked.
    std::memset(bad.pad + 8, 0x7F, 4);   // the first setting: colour combine function
    grGlideSetState(&bad);
    grGlideSetState(nullptr);
    Rect(0, 0, 8, 8, 0, 0, 0);
    // The constant colour set at the start is green. The rectangle's own black would show only if
    // the combine function had changed.
    EXPECT_EQ(Pixel(2, 2), 0x07E0) << "the state is unchanged";
}

TEST_F(State, DisableAllEffectsLeavesPlainDrawing)
{
    // Every effect on, each of which would change or suppress the pixel.
    guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
    guAlphaSource(GR_ALPHASOURCE_ITERATED_ALPHA);
    // This blend drops the source and keeps the destination, so the rectangle would leave no
    // trace.
    grAlphaBlendFunction(GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO);
    grAlphaTestFunction(GR_CMP_NEVER);
    grChromakeyMode(GR_CHROMAKEY_ENABLE);
    // The key is 192, 128, 64, exactly the colour of the rectangle drawn below.
    grChromakeyValue(0xFFC08040);
    grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
    grDepthBufferFunction(GR_CMP_NEVER);
    grDepthBiasLevel(100);
    grFogMode(GR_FOG_WITH_ITERATED_ALPHA);
    grFogColorValue(0xFF0000FF);
    grDisableAllEffects();
    // Depth writes are allowed on purpose, so a depth that stays 0 shows that the buffer mode
    // itself is off and not merely masked.
    grDepthMask(FXTRUE);
    Rect(0, 0, 8, 8, 192, 128, 64, 255, 0.5f);
    EXPECT_EQ(Pixel(2, 2), Truncate565(192, 128, 64));
    EXPECT_EQ(Depth(2, 2), 0) << "depth buffering is off: nothing written";
}

} // namespace
