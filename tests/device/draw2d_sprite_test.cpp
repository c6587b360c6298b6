// Texture sprites on the software board: the region they cover, where the
// texture's corners land, the Glide state they leave, chroma-keyed black
// texels, and that a slot without a texture draws nothing.
#include <gtest/gtest.h>

#include <glide.h>
#include <glide_host.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "device/bx_device.h"
#include "device/bx_draw2d.h"
#include "methods_support.h"
#include "render/bx_frame.h"
#include "texture/bx_texture.h"

namespace {

using mtest::BackPixel;
using mtest::Describe;
using mtest::TakeCalls;

// Palette: 0 black, 1 red, 2 green, 3 blue, 4 white.
void SetPalette()
{
    mtest::SetPaletteEntry(0, 0, 0, 0);
    mtest::SetPaletteEntry(1, 63, 0, 0);
    mtest::SetPaletteEntry(2, 0, 63, 0);
    mtest::SetPaletteEntry(3, 0, 0, 63);
    mtest::SetPaletteEntry(4, 63, 63, 63);
}

// Quadrants of a w x h texture: red, green on top, blue, white below.
int Quadrant(int x, int y, int w, int h)
{
    // Gives 1 to 4 and never 0, so no texel is black and counting lit pixels measures coverage. In
    // a 64 x 32 texture (0, 0) gives 1, (63, 0) gives 2, (0, 31) gives 3 and (63, 31) gives 4.
    return 1 + (x >= w / 2 ? 1 : 0) + (y >= h / 2 ? 2 : 0);
}

void ExpectNear(int x, int y, int r, int g, int b)
{
    // The margin of 24 per channel absorbs 5-6-5 rounding, where red and blue move in steps of
    // about 8, yet still tells the palette's colours apart.
    const mtest::Rgb p = BackPixel(x, y);
    EXPECT_TRUE(std::abs(p.r - r) <= 24 && std::abs(p.g - g) <= 24 && std::abs(p.b - b) <= 24)
        << "pixel " << Describe(x, y) << ", expected about (" << r << ", " << g << ", " << b << ")";
}

class Draw2DSprite : public mtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        // The texel functions in the tests return indices into this palette.
        SetPalette();
    }
};

TEST_F(Draw2DSprite, SpriteOfA64By32TextureCoversItsOwnSizeWithTheCornersInPlace)
{
    const std::int32_t slot = mtest::MakeTexture(64, 32, [](int x, int y) { return Quadrant(x, y, 64, 32); }, 0);
    // A negative slot would index outside BX_Textures on the next line, so the test has to stop
    // here.
    ASSERT_GE(slot, 0);
    ASSERT_EQ(BX_Textures[slot].sscale, 1.0f);
    // The longer side has scale 1; the height is half the width, so t runs over only half the
    // range of s.
    ASSERT_EQ(BX_Textures[slot].tscale, 0.5f);
    BX_Set2DDepth(1.0f);
    TakeCalls();
    BX_Device.drawSprite(100, 50, slot, 0);
    const std::vector<std::string> calls = TakeCalls();
    // The two triangles share the diagonal (100, 50)-(164, 82). The far corner is the position
    // plus the texture size: 100 + 64 and 50 + 32.
    EXPECT_EQ(mtest::Only(calls, {"guDrawTriangleWithClip"}),
              (std::vector<std::string>{"guDrawTriangleWithClip((100, 50), (164, 82), (100, 82))",
                                        "guDrawTriangleWithClip((100, 50), (164, 50), (164, 82))"}));

    // Covered: x 100..163, y 50..81 (right and bottom edges exclusive).
    EXPECT_EQ(mtest::CountLit(90, 40, 180, 100), 64 * 32);
    // The same count in the wider area and in the exact rectangle means no gap inside and no spill
    // around it.
    EXPECT_EQ(mtest::CountLit(100, 50, 164, 82), 64 * 32);
    // s runs 0..255 across and t 1..127.5 down: each corner shows its quadrant.
    ExpectNear(101, 51, 255, 0, 0);
    ExpectNear(162, 51, 0, 255, 0);
    ExpectNear(101, 80, 0, 0, 255);
    ExpectNear(162, 80, 255, 255, 255);
    ExpectNear(129, 63, 255, 0, 0);    // left of and above the centre
    // The centre is (132, 66). The samples keep two or three pixels away from it because bilinear
    // filtering blends neighbouring quadrants along the seams.
    ExpectNear(134, 68, 255, 255, 255);
}

TEST_F(Draw2DSprite, SpriteStateCallsAndWhatTheyLeave)
{
    const std::int32_t slot = mtest::MakeTexture(16, 16, [](int, int) { return 1; }, 0);
    // Adds the "bind(slot)" entry to the trace, which shows where the texture bind falls among the
    // Glide calls.
    RecordBinds();
    BX_Set2DDepth(1.0f);
    TakeCalls();
    BX_Device.drawSprite(10, 10, slot, 1);
    const std::vector<std::string> expected = {
        "guColorCombineFunction(4)", "grTexCombineFunction(0, 1)", "grDepthBiasLevel(0)",
        "grAlphaTestFunction(7)", "grAlphaBlendFunction(4, 0, 4, 0)", "bind(" + std::to_string(slot) + ")",
        "grChromakeyValue(0x00000000)", "grChromakeyMode(1)", "grDepthBufferMode(0)",
        "guDrawTriangleWithClip((10, 10), (26, 26), (10, 26))", "guDrawTriangleWithClip((10, 10), (26, 10), (26, 26))",
        "grDepthBufferMode(2)", "grChromakeyMode(0)"};
    const std::vector<std::string> calls = TakeCalls();
    // The whole list is compared, so an extra, missing or reordered state call fails. Alpha test 7
    // passes everything and blend (4, 0, 4, 0) is source times one plus destination times zero, so
    // the sprite is opaque.
    EXPECT_EQ(calls, expected) << mtest::Joined(calls);

    BX_Set2DDepth(2.0f);
    BX_Device.drawSprite(10, 10, slot, 0);
    const std::vector<std::string> unkeyed = TakeCalls();
    // Without the key, chroma-keying is switched off before drawing as well as after. At depth 2.0
    // no mode 0 appears, so the depth buffer stays in use.
    EXPECT_EQ(mtest::Only(unkeyed, {"grChromakeyMode", "grDepthBufferMode"}),
              (std::vector<std::string>{"grChromakeyMode(0)", "grDepthBufferMode(2)", "grChromakeyMode(0)"}))
        << "not keyed, depth tested:\n" << mtest::Joined(unkeyed);
}

TEST_F(Draw2DSprite, KeyedSpriteLeavesBlackTexelsUndrawn)
{
    // 8 x 8 blocks of black (index 0) and red.
    const std::int32_t slot =
        mtest::MakeTexture(32, 32, [](int x, int y) { return ((x / 8 + y / 8) % 2) ? 1 : 0; }, 0);
    // A grey background tells an undrawn texel from one drawn black.
    mtest::ClearBack(0x808080FFu);
    BX_Device.drawSprite(200, 200, slot, 1);
    // Samples sit in the middle of blocks: (204, 204) is texel (4, 4), with 0 + 0 even and so
    // black, while (212, 204) is texel (12, 4), with 1 + 0 odd and so red.
    ExpectNear(204, 204, 128, 128, 128);  // black block: background shows
    ExpectNear(212, 204, 255, 0, 0);      // red block drawn
    ExpectNear(212, 212, 128, 128, 128);

    BX_Device.drawSprite(300, 200, slot, 0);
    ExpectNear(304, 204, 0, 0, 0);        // not keyed: black drawn
    ExpectNear(312, 204, 255, 0, 0);
}

TEST_F(Draw2DSprite, ScaledSpriteCoversItsInclusiveCorners)
{
    const std::int32_t slot = mtest::MakeTexture(32, 32, [](int x, int y) { return Quadrant(x, y, 32, 32); }, 0);
    BX_Device.drawScaledSprite(10, 20, 137, 83, slot, 0);
    // Unlike the size-based sprite, the second corner is drawn too: 137 - 10 + 1 = 128 by 83 - 20
    // + 1 = 64, stretching the 32 x 32 texture four times across and twice down.
    EXPECT_EQ(mtest::CountLit(0, 0, 200, 200), 128 * 64);
    EXPECT_EQ(mtest::CountLit(10, 20, 138, 84), 128 * 64);
    ExpectNear(12, 22, 255, 0, 0);
    ExpectNear(135, 81, 255, 255, 255);
}

TEST_F(Draw2DSprite, SlotWithoutATextureDrawsNothing)
{
    // Adding a texture without data still yields a slot number, so the draw calls themselves must
    // notice that there is nothing to draw.
    const std::int32_t empty = BX_Device.addTexture("nothing", nullptr);
    ASSERT_GE(empty, 0);
    TakeCalls();
    for (std::int32_t slot : {empty, -1, 8, 1000}) {
        BX_Device.drawSprite(10, 10, slot, 1);
        BX_Device.drawScaledSprite(10, 10, 20, 20, slot, 0);
        // The empty trace means the slot is rejected before any state is set, not just before the
        // triangles. Taking the calls also clears them for the next slot.
        EXPECT_TRUE(TakeCalls().empty()) << "slot " << slot;
    }
    EXPECT_EQ(mtest::CountLit(0, 0, 640, 480), 0);
}

} // namespace
