// The lower-left origin: drawing, the clip window and frame-buffer locks with
// y = 0 on the bottom row.
#include "glide_test.h"

using namespace glide_test;

namespace {

class LowerLeft : public GlideTest {
protected:
    void SetUp() override
    {
        GlideTest::SetUp();
        guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
        grBufferClear(0, 0, 0);
    }

    // A screen opened with the lower-left origin, cleared, with a white
    // 10 x 10 square drawn at (0, 0).
    bool OpenLowerLeftWithSquare()
    {
        if (!grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_LOWER_LEFT, 2, 1))
            return false;
        grDitherMode(GR_DITHER_DISABLE);
        guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
        grBufferClear(0, 0, 0);
        Rect(0, 0, 10, 10, 255, 255, 255);
        return true;
    }
};

constexpr int kHeight = 480;

std::vector<uint16_t> Mirrored(const std::vector<uint16_t>& screen)
{
    std::vector<uint16_t> out(screen.size());
    for (int y = 0; y < kHeight; ++y)
        std::copy(screen.begin() + y * 640, screen.begin() + (y + 1) * 640, out.begin() + (kHeight - 1 - y) * 640);
    return out;
}

TEST_F(LowerLeft, TrianglesLandOnTheMirroredRows)
{
    const GrVertex a = Vertex(20.5f, 10.25f, 255, 0, 0), b = Vertex(300.0f, 60.0f, 0, 255, 0),
                   c = Vertex(100.0f, 200.75f, 0, 0, 255);
    Triangle(a, b, c);
    const std::vector<uint16_t> upper = Screen();
    grBufferClear(0, 0, 0);
    grSstOrigin(GR_ORIGIN_LOWER_LEFT);
    Triangle(a, b, c);
    EXPECT_EQ(Mirrored(upper), Screen());
    EXPECT_NE(Pixel(100, kHeight - 1 - 60), 0);
    EXPECT_EQ(Pixel(100, 60), 0);
}

TEST_F(LowerLeft, CullingSeesTheCoordinatesAsGiven)
{
    // Clockwise on an upper-left screen (positive area) is culled by
    // GR_CULL_POSITIVE under either origin.
    grSstOrigin(GR_ORIGIN_LOWER_LEFT);
    grCullMode(GR_CULL_POSITIVE);
    Triangle(Vertex(10, 10), Vertex(50, 10), Vertex(10, 50));
    EXPECT_EQ(CountEqual(0), 640 * 480);
    grCullMode(GR_CULL_NEGATIVE);
    Triangle(Vertex(10, 10), Vertex(50, 10), Vertex(10, 50));
    EXPECT_NE(Pixel(20, kHeight - 1 - 20), 0);
}

TEST_F(LowerLeft, TheClipWindowCountsRowsFromTheBottom)
{
    grSstOrigin(GR_ORIGIN_LOWER_LEFT);
    grClipWindow(0, 0, 640, 100);
    Rect(0, 0, 640, 480, 255, 255, 255);
    for (int y : {0, 379, 380, 479}) EXPECT_EQ(Pixel(5, y) != 0, y >= 380) << y;
    // grBufferClear fills the same window.
    grBufferClear(0xFF0000, 0, 0);
    EXPECT_EQ(Pixel(5, 479), Truncate565(255, 0, 0));
    EXPECT_EQ(Pixel(5, 0), 0);
}

TEST_F(LowerLeft, WindowsOpenedLowerLeftDrawThatWay)
{
    grSstWinClose();
    ASSERT_TRUE(OpenLowerLeftWithSquare());
    EXPECT_NE(Pixel(5, 475), 0);
    EXPECT_EQ(Pixel(5, 5), 0);
    // One colour buffer: front and back are the same; three are refused.
    grSstWinClose();
    EXPECT_FALSE(grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_LOWER_LEFT, 3, 1));
    ASSERT_TRUE(grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_LOWER_LEFT, 1, 1));
    grRenderBuffer(GR_BUFFER_FRONTBUFFER);
    grBufferClear(0xFFFFFF, 0, 0);
    grBufferSwap(0);
    EXPECT_NE(GH_ReadPixel(0, 5, 5), 0);
    EXPECT_NE(GH_ReadPixel(1, 5, 5), 0);
    // 512 x 256 is among the modes too.
    grSstWinClose();
    ASSERT_TRUE(grSstWinOpen(0, GR_RESOLUTION_512x256, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_LOWER_LEFT, 2, 1));
    EXPECT_EQ(grSstScreenWidth(), 512u);
    EXPECT_EQ(grSstScreenHeight(), 256u);
    grSstWinClose();
    ASSERT_TRUE(OpenLowerLeftWithSquare());
    // The saved state carries the origin.
    GrState state;
    grGlideGetState(&state);
    grSstOrigin(GR_ORIGIN_UPPER_LEFT);
    grGlideSetState(&state);
    grBufferClear(0, 0, 0);
    Rect(0, 0, 10, 10, 255, 255, 255);
    EXPECT_NE(Pixel(5, 475), 0);
}

TEST_F(LowerLeft, LocksHandOutRowsInTheirOriginsOrder)
{
    Rect(0, 0, 640, 1, 255, 255, 255);   // the top memory row
    for (GrOriginLocation_t origin : {GR_ORIGIN_UPPER_LEFT, GR_ORIGIN_LOWER_LEFT}) {
        GrLfbInfo_t info{};
        info.size = sizeof info;
        ASSERT_TRUE(grLfbLock(GR_LFB_READ_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_ANY, origin, FXFALSE, &info));
        EXPECT_EQ(info.origin, origin);
        const auto row = [&](int y) { return static_cast<const uint16_t*>(info.lfbPtr) + y * info.strideInBytes / 2; };
        const int lit_row = origin == GR_ORIGIN_LOWER_LEFT ? kHeight - 1 : 0;
        EXPECT_NE(row(lit_row)[7], 0) << origin;
        EXPECT_EQ(row(kHeight - 1 - lit_row)[7], 0) << origin;
        grLfbUnlock(GR_LFB_READ_ONLY, GR_BUFFER_BACKBUFFER);
    }
    // A lower-left write lock: its row 0 is the bottom row.
    GrLfbInfo_t info{};
    info.size = sizeof info;
    ASSERT_TRUE(grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_565, GR_ORIGIN_LOWER_LEFT, FXFALSE, &info));
    static_cast<uint16_t*>(info.lfbPtr)[3] = 0x07E0;
    ASSERT_TRUE(grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER));
    EXPECT_EQ(Pixel(3, kHeight - 1), 0x07E0);
    EXPECT_NE(Pixel(4, 0), 0);   // untouched pixels stay
}

} // namespace
