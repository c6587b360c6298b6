// The internal resolution scale: the application keeps its 640 x 480 screen
// while the board draws everything K times larger into K times larger
// buffers. Primitives cover K x K pixels for each screen pixel they cover,
// the frame-buffer interfaces see one pixel per block, and the presenter and
// the full-size copy hand out the whole picture.
#include "glide_test.h"

namespace {

using namespace glide_test;

// The parameter is the scale K. The fixture opens its own screen at that scale, so it borrows the
// drawing helpers of GlideTest by name instead of deriving from it.
class Scale : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        OpenScaledScreen(GetParam());
        grBufferClear(0, 0, 0xFFFF);
    }
    void TearDown() override
    {
        // The presenter goes first because its user pointer can refer to a local variable of the
        // test that has just ended.
        GH_SetPresenter(nullptr, nullptr);
        grGlideShutdown();
        // Puts the scale back, so that later tests don't inherit this one's.
        GH_ResetConfig();
    }

    int K() const { return GetParam(); }

    // The back buffer at its full size.
    std::vector<uint16_t> Full() const
    {
        std::vector<uint16_t> out(size_t(640 * K()) * size_t(480 * K()));
        // The last argument is the row length in pixels. An ASSERT cannot stand here, since it
        // returns without a value.
        EXPECT_EQ(GH_CopyBufferFull(1, out.data(), 640 * K()), 1);
        return out;
    }
    static int Count(const std::vector<uint16_t>& pixels, uint16_t value)
    {
        int n = 0;
        for (uint16_t p : pixels) n += p == value;
        return n;
    }
    // Whether screen pixel (x, y)'s block holds `value` everywhere.
    bool BlockIs(const std::vector<uint16_t>& full, int x, int y, uint16_t value) const
    {
        // For K = 3, screen pixel (5, 6) is the block of columns 15 to 17 and rows 18 to 20 in
        // rows of 1920 pixels.
        for (int dy = 0; dy < K(); ++dy)
            for (int dx = 0; dx < K(); ++dx)
                if (full[size_t(y * K() + dy) * size_t(640 * K()) + size_t(x * K() + dx)] != value) return false;
        return true;
    }
};

// What the presenter was last handed, and how often it was called.
struct Presented {
    int calls = 0, width = 0, height = 0, stride = 0;
    uint16_t first = 0;
};

// Keeps the first pixel's value rather than the pointer, so the test needs nothing from the buffer
// after the call.
void Record(void* user, const uint16_t* pixels, int width, int height, int stride)
{
    auto* p = static_cast<Presented*>(user);
    ++p->calls, p->width = width, p->height = height, p->stride = stride, p->first = pixels[0];
}

TEST_P(Scale, ThePresenterAndTheFullCopyHaveTheScaledSize)
{
    int w = 0, h = 0;
    // The return value is the scale; the size comes back through the pointers.
    EXPECT_EQ(GH_BufferSize(&w, &h), K());
    EXPECT_EQ(w, 640 * K());
    EXPECT_EQ(h, 480 * K());
    EXPECT_EQ(grSstScreenWidth(), 640u) << "the application's screen keeps its size";
    Presented seen;
    GH_SetPresenter(Record, &seen);
    grBufferClear(0x00FF0000, 0, 0);
    // The swap makes the red back buffer the front one and calls the presenter before it returns,
    // so the record can be checked straight away.
    grBufferSwap(0);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.width, 640 * K());
    EXPECT_EQ(seen.height, 480 * K());
    // Rows may be padded, so the stride is only bounded from below.
    EXPECT_GE(seen.stride, seen.width);
    EXPECT_EQ(seen.first, 0xF800);
    std::vector<uint16_t> front(640 * 480);
    ASSERT_EQ(GH_CopyBuffer(0, front.data(), 640), 1);
    EXPECT_EQ(Count(front, 0xF800), 640 * 480) << "the screen-sized copy sees every block";
}

TEST_P(Scale, PrimitivesCoverScaleSquaredPixelsForEachScreenPixel)
{
    const int k2 = K() * K();
    // 20 x 30 = 600 screen pixels, which at K = 3 become 5400 in the full buffer.
    GlideTest::Rect(10, 20, 30, 50, 255, 0, 0);
    EXPECT_EQ(Count(Full(), 0xF800), 20 * 30 * k2);
    grBufferClear(0, 0, 0);
    const GrVertex a = Vertex(10, 100.5f, 0, 255, 0), b = Vertex(110, 100.5f, 0, 255, 0);
    grDrawLine(&a, &b);
    const GrVertex c = Vertex(300.5f, 10, 0, 255, 0), d = Vertex(300.5f, 70, 0, 255, 0);
    grDrawLine(&c, &d);
    const GrVertex p = Vertex(400.5f, 400.5f, 0, 255, 0);
    grDrawPoint(&p);
    // Each line leaves out its last pixel, so the lengths are 100 and 60; with the point that is
    // 161 blocks, or 644 pixels at K = 2.
    EXPECT_EQ(Count(Full(), 0x07E0), (100 + 60 + 1) * k2) << "lines and points are scale pixels thick";
    grBufferClear(0, 0, 0);
    grClipWindow(5, 6, 55, 46);
    GlideTest::Rect(0, 0, 640, 480, 0, 0, 255);
    const std::vector<uint16_t> full = Full();
    EXPECT_EQ(Count(full, 0x001F), 50 * 40 * k2) << "the clip window is scaled too";
    EXPECT_TRUE(BlockIs(full, 5, 6, 0x001F));
    EXPECT_TRUE(BlockIs(full, 54, 45, 0x001F));
    // The window's maximum stays exclusive at every scale: block 54 is the last one lit and block
    // 55 is untouched to its first column.
    EXPECT_TRUE(BlockIs(full, 55, 45, 0));
}

TEST_P(Scale, FrameBufferWritesSetBlocksAndReadsReturnThem)
{
    // A picture with detail inside the blocks, which nothing below may disturb.
    const GrVertex a = Vertex(0, 0, 255, 0, 0), b = Vertex(640, 0, 0, 255, 0), c = Vertex(0, 480, 0, 0, 255);
    grDrawTriangle(&a, &b, &c);
    const std::vector<uint16_t> drawn = Full();

    GrLfbInfo_t info{};
    info.size = sizeof info;
    // The lock shows one pixel per block. Writing that view back wholesale would flatten each
    // block to a single colour, so an unlock may only touch what the program changed.
    for (GrLfbWriteMode_t mode : {GR_LFBWRITEMODE_565, GR_LFBWRITEMODE_8888}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, mode, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info));
        grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER);
        EXPECT_TRUE(Full() == drawn) << "a lock under which nothing is written leaves the full picture";
    }

    ASSERT_TRUE(grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info));
    auto* p16 = static_cast<uint16_t*>(info.lfbPtr);
    // The stride is in bytes, so it is halved to index 16-bit pixels and divided by four for the
    // 32-bit lock below.
    p16[100 * (info.strideInBytes / 2) + 200] = 0x1234;
    // The last pixel of the screen, whose block ends exactly at the end of the full buffer.
    p16[479 * (info.strideInBytes / 2) + 639] = 0x4321;
    grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER);
    ASSERT_TRUE(grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_8888, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info));
    // Opaque green, which is stored as 0x07E0.
    static_cast<uint32_t*>(info.lfbPtr)[10 * (info.strideInBytes / 4) + 20] = 0xFF00FF00;
    grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER);
    const uint16_t region[2] = {0x0F0F, 0xF0F0};
    // Two pixels in one row; the 4 is the source stride in bytes.
    ASSERT_TRUE(grLfbWriteRegion(GR_BUFFER_BACKBUFFER, 300, 200, GR_LFB_SRC_FMT_565, 2, 1, 4, const_cast<uint16_t*>(region)));

    const std::vector<uint16_t> full = Full();
    const struct {
        int x, y;
        uint16_t value;
    } written[] = {{200, 100, 0x1234}, {639, 479, 0x4321}, {20, 10, 0x07E0}, {300, 200, 0x0F0F}, {301, 200, 0xF0F0}};
    int changed = 0;
    for (size_t i = 0; i < full.size(); ++i) changed += full[i] != drawn[i];
    // An upper bound, because a written value may equal what the triangle had already left there.
    EXPECT_LE(changed, 5 * K() * K()) << "only the written blocks changed";
    for (const auto& w : written) {
        SCOPED_TRACE(std::to_string(w.x) + ", " + std::to_string(w.y));
        EXPECT_TRUE(BlockIs(full, w.x, w.y, w.value));
        // The value must come back the same through each way of reading: the single pixel, the
        // region and the read lock.
        EXPECT_EQ(GH_ReadPixel(1, w.x, w.y), w.value);
        uint16_t back = 0;
        ASSERT_TRUE(grLfbReadRegion(GR_BUFFER_BACKBUFFER, FxU32(w.x), FxU32(w.y), 1, 1, 2, &back));
        EXPECT_EQ(back, w.value);
        ASSERT_TRUE(grLfbLock(GR_LFB_READ_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_ANY, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info));
        EXPECT_EQ(static_cast<const uint16_t*>(info.lfbPtr)[size_t(w.y) * (info.strideInBytes / 2) + size_t(w.x)], w.value);
        grLfbUnlock(GR_LFB_READ_ONLY, GR_BUFFER_BACKBUFFER);
    }
    // A read returns each block's top-left pixel.
    uint16_t row[640];
    ASSERT_TRUE(grLfbReadRegion(GR_BUFFER_BACKBUFFER, 0, 50, 640, 1, sizeof row, row));
    // The writes above touched rows 10, 100, 200 and 479, so row 50 still holds the triangle. At K
    // = 2, x = 37 is compared with full row 100, column 74.
    for (int x = 0; x < 640; x += 37) EXPECT_EQ(row[x], drawn[size_t(50 * K()) * size_t(640 * K()) + size_t(x * K())]) << x;
}

INSTANTIATE_TEST_SUITE_P(EveryScale, Scale, ::testing::Values(1, 2, 3, 4));

TEST(ScaleSetting, OutOfRangeReadsAsOne)
{
    GH_ResetConfig();
    GH_Config c;
    GH_GetConfig(&c);
    // The values just outside the accepted range of 1 to 4, and a negative one. The other fields
    // keep what GH_GetConfig returned, so only the scale is at fault.
    for (int bad : {0, 5, -1}) {
        c.scale = bad;
        GH_SetConfig(&c);
        GH_Config back;
        GH_GetConfig(&back);
        EXPECT_EQ(back.scale, 1) << bad;
    }
    GH_ResetConfig();
}

} // namespace
