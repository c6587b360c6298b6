// Frame-buffer writes beyond plain colour: the write modes with depth, their
// region-write forms, swizzled 32-bit words, RLE16 regions, and locks held
// across grBufferSwap.
#include "glide_test.h"

using namespace glide_test;

namespace {

class LfbModes : public GlideTest {
protected:
    void SetUp() override
    {
        GlideTest::SetUp();
        ClearBlack();
    }

    static GrLfbInfo_t Lock(GrLock_t type, GrBuffer_t buffer, GrLfbWriteMode_t mode)
    {
        GrLfbInfo_t info{};
        info.size = sizeof info;
        EXPECT_TRUE(grLfbLock(type, buffer, mode, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info));
        return info;
    }
    template <typename T>
    static T* At(const GrLfbInfo_t& info, int x, int y)
    {
        return reinterpret_cast<T*>(static_cast<uint8_t*>(info.lfbPtr) + y * info.strideInBytes) + x;
    }
};

TEST_F(LfbModes, DepthWriteModesWriteColourAndDepth)
{
    struct Case {
        GrLfbWriteMode_t mode;
        uint16_t written;    // low half of the 32-bit pixel
        uint16_t colour;     // what the colour buffer then holds
    } cases[] = {
        {GR_LFBWRITEMODE_565_DEPTH, 0xF800, 0xF800},
        {GR_LFBWRITEMODE_555_DEPTH, 0x03E0, 0x07E0},   // 5-5-5 green
        {GR_LFBWRITEMODE_1555_DEPTH, 0x801F, 0x001F},
    };
    for (const Case& c : cases) {
        const GrLfbInfo_t info = Lock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, c.mode);
        EXPECT_EQ(info.strideInBytes, 4096u);
        EXPECT_EQ(info.writeMode, c.mode);
        *At<uint32_t>(info, 10, 20) = 0x12340000u | c.written;
        ASSERT_TRUE(grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER));
        EXPECT_EQ(Pixel(10, 20), c.colour) << c.mode;
        EXPECT_EQ(Depth(10, 20), 0x1234) << c.mode;
        EXPECT_EQ(Depth(11, 20), 0xFFFF) << c.mode;   // pixels not written keep their depth
        EXPECT_EQ(Pixel(11, 20), 0) << c.mode;
    }
    // ZA16 is the aux buffer's format; a colour buffer refuses it.
    GrLfbInfo_t info{};
    info.size = sizeof info;
    EXPECT_FALSE(grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_ZA16, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info));
}

TEST_F(LfbModes, RegionWritesTakeTheDepthFormatsAndRle16)
{
    const uint32_t depth_pixels[2] = {0x4321F800u, 0x5678001Fu};
    ASSERT_TRUE(grLfbWriteRegion(GR_BUFFER_BACKBUFFER, 5, 6, GR_LFB_SRC_FMT_565_DEPTH, 2, 1, 8, (void*)depth_pixels));
    EXPECT_EQ(Pixel(5, 6), 0xF800);
    EXPECT_EQ(Pixel(6, 6), 0x001F);
    EXPECT_EQ(Depth(5, 6), 0x4321);
    EXPECT_EQ(Depth(6, 6), 0x5678);

    const uint16_t za[2] = {0x0102, 0x0304};
    ASSERT_TRUE(grLfbWriteRegion(GR_BUFFER_AUXBUFFER, 0, 0, GR_LFB_SRC_FMT_ZA16, 2, 1, 4, (void*)za));
    EXPECT_EQ(Depth(1, 0), 0x0304);

    // A 5 x 2 image as runs, encoded by the utility library.
    const uint16_t image[10] = {1, 1, 1, 2, 2, 3, 3, 3, 3, 3};
    std::vector<uint32_t> rle(10);
    const int bytes = guEncodeRLE16(rle.data(), (void*)image, 5, 2);
    EXPECT_EQ(bytes, 3 * 4);   // (1 x3, 2 x2), (3 x5)
    EXPECT_EQ(guEncodeRLE16(nullptr, (void*)image, 5, 2), bytes);
    ASSERT_TRUE(grLfbWriteRegion(GR_BUFFER_BACKBUFFER, 100, 100, GR_LFB_SRC_FMT_RLE16, 5, 2, 0, rle.data()));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Pixel(100 + i % 5, 100 + i / 5), image[i]) << i;
    EXPECT_EQ(Pixel(105, 100), 0);
}

TEST_F(LfbModes, SwizzledWordsAreReadInTheHostsOrder)
{
    grLfbWriteColorSwizzle(FXTRUE, FXFALSE);
    GrLfbInfo_t info = Lock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_8888);
    *At<uint32_t>(info, 1, 1) = 0x0000FFFFu;   // ARGB 0xFFFF0000 with its bytes reversed: red
    ASSERT_TRUE(grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER));
    EXPECT_EQ(Pixel(1, 1), 0xF800);
    EXPECT_EQ(Pixel(2, 1), 0);
    grLfbWriteColorSwizzle(FXFALSE, FXTRUE);
    info = Lock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_565_DEPTH);
    *At<uint32_t>(info, 2, 2) = 0x07E09999u;   // halves swapped: depth 0x9999, green
    ASSERT_TRUE(grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER));
    EXPECT_EQ(Pixel(2, 2), 0x07E0);
    EXPECT_EQ(Depth(2, 2), 0x9999);
}

TEST_F(LfbModes, PixelPipelineWritesAreTestedAndBlendedWithTheLfbConstants)
{
    // Depth: the left half of a row holds nearer depth (0x1000) than the
    // constant depth the writes get (0x3000); GR_CMP_LESS keeps those pixels.
    guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
    guAlphaSource(GR_ALPHASOURCE_ITERATED_ALPHA);
    grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
    grDepthBufferFunction(GR_CMP_LESS);
    grDepthMask(FXTRUE);
    std::vector<uint16_t> near_depth(8, 0x1000);
    ASSERT_TRUE(grLfbWriteRegion(GR_BUFFER_AUXBUFFER, 0, 0, GR_LFB_SRC_FMT_ZA16, 8, 1, 16, near_depth.data()));
    grLfbConstantDepth(0x3000);
    GrLfbInfo_t info{};
    info.size = sizeof info;
    ASSERT_TRUE(grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT, FXTRUE, &info));
    for (int x = 0; x < 16; ++x) *At<uint16_t>(info, x, 0) = 0xF800;
    ASSERT_TRUE(grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER));
    EXPECT_EQ(Pixel(3, 0), 0);          // behind the nearer depth
    EXPECT_EQ(Pixel(12, 0), 0xF800);    // in front of the cleared depth
    EXPECT_EQ(Depth(12, 0), 0x3000);    // and its depth written
    grDepthBufferMode(GR_DEPTHBUFFER_DISABLE);
    grDepthMask(FXFALSE);

    // Blending with the constant alpha: half of white over black.
    grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO);
    grLfbConstantAlpha(0x80);
    ASSERT_TRUE(grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT, FXTRUE, &info));
    *At<uint16_t>(info, 20, 5) = 0xFFFF;
    ASSERT_TRUE(grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER));
    EXPECT_NEAR(Decode565(Pixel(20, 5)).g, 128, 8);
    // Without the pipeline the same write is stored as it is.
    ASSERT_TRUE(grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info));
    *At<uint16_t>(info, 21, 5) = 0xFFFF;
    ASSERT_TRUE(grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER));
    EXPECT_EQ(Pixel(21, 5), 0xFFFF);
}

TEST_F(LfbModes, AWriteLockHeldOverASwapWritesIntoTheNewBackBuffer)
{
    for (GrLfbWriteMode_t mode : {GR_LFBWRITEMODE_565, GR_LFBWRITEMODE_8888, GR_LFBWRITEMODE_555}) {
        grBufferClear(0, 0, 0xFFFF);
        grBufferSwap(0);
        grBufferClear(0, 0, 0xFFFF);
        const GrLfbInfo_t info = Lock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, mode);
        const auto put = [&](int x, uint16_t p565, uint32_t argb, uint16_t p555) {
            if (mode == GR_LFBWRITEMODE_565) *At<uint16_t>(info, x, 0) = p565;
            else if (mode == GR_LFBWRITEMODE_8888) *At<uint32_t>(info, x, 0) = argb;
            else *At<uint16_t>(info, x, 0) = p555;
        };
        put(0, 0xF800, 0xFFFF0000u, 0x7C00);   // red before the swap
        grBufferSwap(0);
        put(1, 0x001F, 0xFF0000FFu, 0x001F);   // blue after it
        ASSERT_TRUE(grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER));
        // The red pixel went to the buffer that was the back one and is now
        // shown; the blue one to the buffer that is the back one now.
        EXPECT_EQ(GH_ReadPixel(0, 0, 0), 0xF800) << mode;
        EXPECT_EQ(GH_ReadPixel(0, 1, 0), 0) << mode;
        EXPECT_EQ(GH_ReadPixel(1, 1, 0), 0x001F) << mode;
        EXPECT_EQ(GH_ReadPixel(1, 0, 0), 0) << mode;
    }
}

TEST_F(LfbModes, AReadLockHeldOverASwapReadsTheNewBackBuffer)
{
    grBufferClear(0xFF0000, 0, 0);   // back: red
    grBufferSwap(0);
    grBufferClear(0x0000FF, 0, 0);   // new back: blue, front: red
    const GrLfbInfo_t info = Lock(GR_LFB_READ_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_ANY);
    EXPECT_EQ(*At<uint16_t>(info, 3, 3), 0x001F);
    grBufferSwap(0);   // the back buffer is the red one again
    EXPECT_EQ(*At<uint16_t>(info, 3, 3), 0xF800);
    EXPECT_EQ(GH_ReadPixel(0, 3, 3), 0x001F);
    grLfbUnlock(GR_LFB_READ_ONLY, GR_BUFFER_BACKBUFFER);
}

} // namespace
