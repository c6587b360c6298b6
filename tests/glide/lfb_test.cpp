// Linear frame buffer of the software Glide board: locks in both write modes,
// the staging surface, one lock per type, region reads and writes.
#include "glide_test.h"

#include <cstring>

namespace {

using namespace glide_test;

class Lfb : public GlideTest {
protected:
    // A zeroed record with its size filled in. The size has to be set before grLfbLock, which
    // refuses a record whose size it does not accept.
    static GrLfbInfo_t Info()
    {
        GrLfbInfo_t info{};
        info.size = sizeof info;
        return info;
    }
    // Edits the current configuration rather than a default one, so successive calls in a test add
    // up.
    static void SetConfig(void (*change)(GH_Config&))
    {
        GH_Config c;
        GH_GetConfig(&c);
        change(c);
        GH_SetConfig(&c);
    }
};

TEST_F(Lfb, WriteLockIn565HandsOutTheBufferItself)
{
    GrLfbInfo_t info = Info();
    ASSERT_TRUE(grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info));
    // Rows are 1024 pixels of 2 bytes apart although only 640 are visible, so pixel (x, y) is at
    // index y * 1024 + x.
    EXPECT_EQ(info.strideInBytes, 2048u);
    EXPECT_EQ(info.writeMode, GR_LFBWRITEMODE_565);
    uint16_t* p = static_cast<uint16_t*>(info.lfbPtr);
    p[5 * 1024 + 7] = 0x1234;
    // Read while the lock is still held: there is no copy in between that the unlock would have to
    // write back.
    EXPECT_EQ(Pixel(7, 5), 0x1234) << "the write is visible at once";
    EXPECT_TRUE(grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER));
    EXPECT_EQ(Pixel(7, 5), 0x1234);
}

TEST_F(Lfb, WriteLockIn8888UsesAStagingSurfaceInTheWriteColourFormat)
{
    grBufferClear(0xFFFF0000, 0, 0xFFFF);   // red
    const std::vector<uint16_t> before = Screen();
    // Each row spells the same two colours in another channel order. The green words carry alpha
    // 0, yet must land as plain 0x07E0, so the alpha of a written word does not matter here.
    struct Case {
        GrColorFormat_t format;
        uint32_t red, green;   // red as read from the staging surface, green as written
    } cases[] = {{GR_COLORFORMAT_ARGB, 0xFFFF0000, 0x0000FF00}, {GR_COLORFORMAT_RGBA, 0xFF0000FF, 0x00FF0000},
                 {GR_COLORFORMAT_ABGR, 0xFF0000FF, 0x0000FF00}, {GR_COLORFORMAT_BGRA, 0x0000FFFF, 0x00FF0000}};
    for (const Case& c : cases) {
        // Set before the lock, because the format governs both how the surface is filled from the
        // buffer and how written words are read back.
        grLfbWriteColorFormat(c.format);
        GrLfbInfo_t info = Info();
        ASSERT_TRUE(grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_8888, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info));
        EXPECT_EQ(info.strideInBytes, 4096u);
        EXPECT_EQ(info.writeMode, GR_LFBWRITEMODE_8888);
        uint32_t* p = static_cast<uint32_t*>(info.lfbPtr);
        // Nothing has been written yet, so finding red here shows that the lock fills the staging
        // surface with the buffer's present contents.
        EXPECT_EQ(p[300 * 1024 + 200], c.red) << "format " << c.format;
        p[10 * 1024 + 20] = c.green;
        // The last visible pixel, which catches a write-back that stops short of the right or
        // bottom edge.
        p[479 * 1024 + 639] = c.green;
        ASSERT_TRUE(grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER));
        const std::vector<uint16_t> after = Screen();
        // Compares the whole screen: apart from the two written pixels, nothing may change on the
        // way through 32 bits and back. ASSERT stops at the first mismatch instead of reporting up
        // to 307200 of them.
        for (size_t i = 0; i < after.size(); ++i) {
            const bool written = i == 10 * 640 + 20 || i == 479 * 640 + 639;
            ASSERT_EQ(after[i], written ? 0x07E0 : before[i]) << "format " << c.format << " pixel " << i % 640 << ", " << i / 640;
        }
        // Removes the two green pixels so that before holds for the next format too. The colour is
        // still given as ARGB, since the LFB write format does not affect clears.
        grBufferClear(0xFFFF0000, 0, 0xFFFF);
    }
}

TEST_F(Lfb, DrawingDuringAStagedLockIsKept)
{
    // Drawn with the state unchanged since the last draw before the lock, and
    // written as a region: both stay under the unchanged staging pixels, in
    // the 32-bit and the 16-bit staged modes.
    for (GrLfbWriteMode_t mode : {GR_LFBWRITEMODE_8888, GR_LFBWRITEMODE_1555}) {
        grBufferClear(0, 0, 0xFFFF);
        guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
        // Black on black leaves nothing to see; it only gets the drawing state set up, so that the
        // Rect inside the lock finds it unchanged.
        Rect(200, 200, 204, 204, 0, 0, 0);
        GrLfbInfo_t info = Info();
        ASSERT_TRUE(grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, mode, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info));
        // This goes to the buffer while the staging surface still holds black for the same pixels.
        // An unlock that copied the whole surface back would erase it.
        Rect(0, 0, 8, 8, 255, 255, 255);
        // Both words are blue with alpha set. In 1-5-5-5, 0x801F is the alpha bit plus blue 31,
        // which becomes 0x001F in 5-6-5.
        if (mode == GR_LFBWRITEMODE_8888)
            static_cast<uint32_t*>(info.lfbPtr)[100 * 1024 + 100] = 0xFF0000FF;
        else
            static_cast<uint16_t*>(info.lfbPtr)[100 * 1024 + 100] = 0x801F;
        ASSERT_TRUE(grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER));
        EXPECT_EQ(Pixel(3, 3), 0xFFFF) << "mode " << mode;
        EXPECT_EQ(Pixel(100, 100), 0x001F) << "mode " << mode;

        ASSERT_TRUE(grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, mode, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info));
        const uint16_t green = 0x07E0;
        // One pixel, with a source stride of 2 bytes. The region goes to the buffer past the open
        // lock, and the unlock must not put the older staging pixel over it.
        ASSERT_TRUE(grLfbWriteRegion(GR_BUFFER_BACKBUFFER, 50, 60, GR_LFB_SRC_FMT_565, 1, 1, 2, const_cast<uint16_t*>(&green)));
        ASSERT_TRUE(grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER));
        EXPECT_EQ(Pixel(50, 60), green) << "mode " << mode;
    }
}

TEST_F(Lfb, DrawingAfterAStagedLockIsNotUndone)
{
    GrLfbInfo_t info = Info();
    ASSERT_TRUE(grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_8888, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info));
    static_cast<uint32_t*>(info.lfbPtr)[7 * 1024 + 7] = 0xFFFFFFFF;
    ASSERT_TRUE(grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER));
    guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
    Rect(0, 0, 4, 4, 0, 0, 255);
    // A lock with nothing written through it. The staging surface has to be filled afresh: at (1,
    // 1) the first lock's copy was black, and writing that back would undo the blue rectangle.
    ASSERT_TRUE(grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_8888, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info));
    ASSERT_TRUE(grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER));
    EXPECT_EQ(Pixel(7, 7), 0xFFFF);
    EXPECT_EQ(Pixel(1, 1), 0x001F);
}

TEST_F(Lfb, OneLockOfEachTypeAtATime)
{
    // Separate records, so that a refused lock has no way to disturb one that is in use.
    GrLfbInfo_t w = Info(), w2 = Info(), r = Info(), r2 = Info();
    EXPECT_FALSE(grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER)) << "nothing locked";
    ASSERT_TRUE(grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT, FXFALSE, &w));
    // The limit goes by lock type, not by buffer: a second write lock is refused even on the other
    // buffer, while a read lock there is granted.
    EXPECT_FALSE(grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_FRONTBUFFER, GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT, FXFALSE, &w2));
    EXPECT_TRUE(grLfbLock(GR_LFB_READ_ONLY, GR_BUFFER_FRONTBUFFER, GR_LFBWRITEMODE_ANY, GR_ORIGIN_UPPER_LEFT, FXFALSE, &r));
    EXPECT_FALSE(grLfbLock(GR_LFB_READ_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_ANY, GR_ORIGIN_UPPER_LEFT, FXFALSE, &r2));
    EXPECT_TRUE(grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER));
    EXPECT_TRUE(grLfbUnlock(GR_LFB_READ_ONLY, GR_BUFFER_FRONTBUFFER));
    EXPECT_FALSE(grLfbUnlock(GR_LFB_READ_ONLY, GR_BUFFER_FRONTBUFFER)) << "unlocked twice";
    // With the first write lock released, the front buffer can be locked for writing, here staged
    // and with the pixel pipeline on.
    EXPECT_TRUE(grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_FRONTBUFFER, GR_LFBWRITEMODE_8888, GR_ORIGIN_UPPER_LEFT, FXTRUE, &w2));
    EXPECT_TRUE(grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_FRONTBUFFER));
}

TEST_F(Lfb, InfoSizeMustBeTheRecordsSize)
{
    for (int size : {20, int(sizeof(GrLfbInfo_t)), 0, 16, 1000}) {
        GrLfbInfo_t info{};
        info.size = size;
        // Exactly two sizes are accepted, 20 and the record's own; a smaller, zero or larger one
        // is refused.
        const bool locked = grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info);
        EXPECT_EQ(locked, size == 20 || size == int(sizeof(GrLfbInfo_t))) << "size " << size;
        // Without this unlock the next size would be refused for being a second write lock, and
        // the result would say nothing about the size.
        if (locked) grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER);
    }
}

TEST_F(Lfb, HostCanRefuseEitherWriteMode)
{
    GrLfbInfo_t info = Info();
    SetConfig([](GH_Config& c) { c.refuse_lfb_8888 = 1; });
    EXPECT_FALSE(grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_8888, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info));
    // Also shows that the refused 8888 lock left nothing held, since a second write lock would
    // fail.
    ASSERT_TRUE(grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info))
        << "the 5-6-5 fallback stays available";
    EXPECT_EQ(info.strideInBytes / 2, 1024u);
    grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER);
    // refuse_lfb_8888 is still set from above, so from here on both write modes are refused.
    SetConfig([](GH_Config& c) { c.refuse_lfb_565 = 1; });
    EXPECT_FALSE(grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info));
    EXPECT_TRUE(grLfbLock(GR_LFB_READ_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_ANY, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info))
        << "read locks are not write locks";
    grLfbUnlock(GR_LFB_READ_ONLY, GR_BUFFER_BACKBUFFER);
}

TEST_F(Lfb, ReadLockSeesTheFrontBufferAfterASwap)
{
    grBufferClear(0xFF0000FF, 0, 0xFFFF);   // back buffer blue
    grBufferSwap(1);
    GrLfbInfo_t info = Info();
    ASSERT_TRUE(grLfbLock(GR_LFB_READ_ONLY, GR_BUFFER_FRONTBUFFER, GR_LFBWRITEMODE_ANY, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info));
    // Read locks hand out 5-6-5 pixels with the same 1024-pixel rows, so this is pixel (300, 200).
    EXPECT_EQ(static_cast<const uint16_t*>(info.lfbPtr)[200 * 1024 + 300], 0x001F);
    grLfbUnlock(GR_LFB_READ_ONLY, GR_BUFFER_FRONTBUFFER);
    EXPECT_EQ(Pixel(300, 200), 0) << "the new back buffer is the old front one";
}

TEST_F(Lfb, RegionsCopy565PixelsAndMustLieInsideTheScreen)
{
    uint16_t block[5][10];
    // The values run from 1 to 4064, all different and none zero, so a misplaced pixel, or one
    // left black, shows up in the comparisons.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x) block[y][x] = uint16_t(y * 1000 + x * 7 + 1);
    ASSERT_TRUE(grLfbWriteRegion(GR_BUFFER_BACKBUFFER, 100, 50, GR_LFB_SRC_FMT_565, 10, 5, 20, block));
    EXPECT_EQ(Pixel(100, 50), block[0][0]);
    EXPECT_EQ(Pixel(109, 54), block[4][9]);
    EXPECT_EQ(Pixel(110, 54), 0);
    // Rows are two pixels wider than the region, 24 bytes against 20, and the spare columns must
    // stay zero.
    uint16_t back[5][12] = {};
    ASSERT_TRUE(grLfbReadRegion(GR_BUFFER_BACKBUFFER, 100, 50, 10, 5, 24, back));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(back[y][x], block[y][x]) << x << ", " << y;
    EXPECT_EQ(back[0][10], 0) << "the destination stride is respected";
    // Reuses back, whose first pixel was 1 after the previous read, so the zero below must have
    // come from the front buffer.
    ASSERT_TRUE(grLfbReadRegion(GR_BUFFER_FRONTBUFFER, 100, 50, 10, 5, 24, back));
    EXPECT_EQ(back[0][0], 0) << "the front buffer was not written";

    const std::vector<uint16_t> before = Screen();
    // Each of these leaves the screen: 635 + 10 passes 640 and 478 + 5 passes 480. The row
    // 0xFFFFFFF0 would be -16 as a signed number, and -16 + 5 would slip under a signed check
    // against 480.
    EXPECT_FALSE(grLfbWriteRegion(GR_BUFFER_BACKBUFFER, 635, 0, GR_LFB_SRC_FMT_565, 10, 5, 20, block));
    EXPECT_FALSE(grLfbWriteRegion(GR_BUFFER_BACKBUFFER, 0, 0xFFFFFFF0u, GR_LFB_SRC_FMT_565, 10, 5, 20, block));
    EXPECT_FALSE(grLfbReadRegion(GR_BUFFER_BACKBUFFER, 0, 478, 10, 5, 20, back));
    // A region that sticks out is refused whole, not clipped: even the part inside the screen
    // stays as it was.
    EXPECT_EQ(Screen(), before);
    // A whole screen reads back as 640 x 480 pixels.
    std::vector<uint16_t> all(640 * 480);
    EXPECT_TRUE(grLfbReadRegion(GR_BUFFER_BACKBUFFER, 0, 0, 640, 480, 1280, all.data()));
    EXPECT_EQ(all, before);
}

TEST_F(Lfb, RegionWritesIn8888AndToTheAuxBuffer)
{
    // Region writes in 8888 follow the same write colour format as staged locks.
    grLfbWriteColorFormat(GR_COLORFORMAT_RGBA);
    const uint32_t words[2] = {0xFF0000FF, 0x0000FFFF};   // red, blue in RGBA
    ASSERT_TRUE(grLfbWriteRegion(GR_BUFFER_BACKBUFFER, 3, 4, GR_LFB_SRC_FMT_8888, 2, 1, 8, const_cast<uint32_t*>(words)));
    EXPECT_EQ(Pixel(3, 4), 0xF800);
    EXPECT_EQ(Pixel(4, 4), 0x001F);
    const uint16_t depth[2] = {0x1234, 0xABCD};
    // Depth words are stored as they are, without conversion. The stride of 4 bytes covers two
    // 16-bit values.
    ASSERT_TRUE(grLfbWriteRegion(GR_BUFFER_AUXBUFFER, 3, 4, GR_LFB_SRC_FMT_ZA16, 2, 1, 4, const_cast<uint16_t*>(depth)));
    EXPECT_EQ(Depth(3, 4), 0x1234);
    EXPECT_EQ(Depth(4, 4), 0xABCD);
}

} // namespace
