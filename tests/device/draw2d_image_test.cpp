// Palette images copied into the locked frame buffer and 16-bit regions read
// and written through the accelerator: transparency, clipping, the 32-bit and
// 5-6-5 colour tables, the saved accelerator state, and region sizes.
#include <gtest/gtest.h>

#include <glide.h>
#include <glide_host.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/bx_device.h"
#include "device/bx_draw2d.h"
#include "methods_support.h"

namespace {

using mtest::BackRaw;
using mtest::TakeCalls;

// Checks image drawing and 16-bit region transfers on the software board, by the raw back-buffer
// pixels and by the log of Glide calls. The image tests share a fixture that paints the back
// buffer grey first, so a pixel left alone differs from the three palette colours. TakeCalls
// returns the log and empties it, so a test calls it once just before the step it studies and
// again after. The region tests need neither image nor palette and compare blocks of 5-6-5 words.
constexpr std::uint32_t kGrey = 0x808080FFu;
// kGrey in 5-6-5: (0x80 >> 3) << 11 is 0x8000, (0x80 >> 2) << 5 is 0x0400 and 0x80 >> 3 is 0x0010.
constexpr std::uint16_t kGrey565 = 0x8410;

// Index pattern of a 4 x 3 image: 0 in the corners, 1 elsewhere, 2 in the middle row's second pixel.
int Pattern(int x, int y)
{
    if ((x == 0 || x == 3) && (y == 0 || y == 2)) {
        return 0;
    }
    return (x == 1 && y == 1) ? 2 : 1;
}

// Holds one image and one palette for each test. The palette is a plain member, so a test may
// change entries before it draws.
class Draw2DImage : public mtest::BoardTest {
protected:
    Palette palette = {};
    IndexedImage* image = nullptr;
    void SetUp() override
    {
        BoardTest::SetUp();
        // Palette components run from 0 to 63, so a full one becomes 31 in a 5-bit field (63 >> 1)
        // and stays 63 in the 6-bit green field.
        palette.entry[0] = PaletteEntry{0, 0, 63};   // blue
        palette.entry[1] = PaletteEntry{63, 0, 0};   // red
        palette.entry[2] = PaletteEntry{0, 63, 0};   // green
        image = mtest::MakeImage(4, 3, Pattern);
        mtest::ClearBack(kGrey);
        // Drops the calls made by the set-up, so that a test's log starts with its own drawing.
        TakeCalls();
    }
    void TearDown() override
    {
        BX_FreeImage(image);
        BoardTest::TearDown();
    }
    // Brackets one drawImage with beginScreen and endScreen. A null `which` selects the fixture's
    // image, so a null image cannot be drawn through this helper.
    void Draw(int x, int y, std::int32_t transparency, const IndexedImage* which = nullptr)
    {
        BX_Device.beginScreen();
        BX_Device.drawImage(x, y, which ? which : image, &palette, transparency);
        BX_Device.endScreen();
    }
    // Expected 5-6-5 pixel at (x, y) for the image drawn at (x0, y0).
    std::uint16_t Expected(int x0, int y0, int x, int y, bool transparent) const
    {
        // Screen coordinates are turned back into image coordinates: pixel (11, 21) of an image
        // drawn at (10, 20) is Pattern(1, 1), index 2.
        const int index = Pattern(x - x0, y - y0);
        if (index == 0 && transparent) {
            return kGrey565;
        }
        // In palette order: blue, red and green at full strength.
        const std::uint16_t colours[3] = {0x001F, 0xF800, 0x07E0};
        return colours[index];
    }
    void ExpectImage(int x0, int y0, bool transparent, int fromX = 0, int fromY = 0) const
    {
        // fromX and fromY skip the columns and rows that clipping hides, which also keeps the
        // reads off negative coordinates.
        for (int y = y0 + fromY; y < y0 + 3; ++y) {
            for (int x = x0 + fromX; x < x0 + 4; ++x) {
                EXPECT_EQ(BackRaw(x, y), Expected(x0, y0, x, y, transparent)) << "pixel " << mtest::Describe(x, y);
            }
        }
    }
};

TEST_F(Draw2DImage, TransparencyOneLeavesIndexZeroUnchanged)
{
    Draw(10, 20, 1);
    // The image covers x 10 to 13, so x 14 is the first column beyond it.
    ExpectImage(10, 20, true);
    EXPECT_EQ(BackRaw(14, 20), kGrey565) << "right of the image";
}

TEST_F(Draw2DImage, TransparencyZeroWritesIndexZeroInItsColour)
{
    Draw(10, 20, 0);
    ExpectImage(10, 20, false);
}

TEST_F(Draw2DImage, AcceleratorStateIsSavedAndRestoredAroundThePixels)
{
    Draw(10, 20, 0);
    const std::vector<std::string> calls =
        mtest::Only(TakeCalls(), {"grBufferNumPending", "grGlideGetState", "grDisableAllEffects", "grGlideSetState"});
    // Four entries are needed before the last three can be compared and the first can be a
    // separate call.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"grGlideGetState(ptr)", "grDisableAllEffects()", "grGlideSetState(ptr)"}));
    // The log entry goes on with the returned value, so only its beginning is compared.
    EXPECT_EQ(calls.front().rfind("grBufferNumPending()", 0), 0u) << "waits for queued swaps first";
}

TEST_F(Draw2DImage, ImageRightOfTheClipWritesNothing)
{
    // The clip corners are inclusive: x 99 is still inside, and the image at x 100 misses by a
    // single pixel.
    BX_Device.setClipWindow(0, 0, 99, 99);
    TakeCalls();
    Draw(100, 10, 0);
    EXPECT_EQ(mtest::Count(TakeCalls(), "grGlideGetState"), 0) << "returns before touching the accelerator";
    // Row 11 is the image's middle row, which has no index 0. The span takes in the last columns
    // inside the clip, the image's own 100 to 103, and some beyond.
    for (int x = 96; x < 110; ++x) {
        EXPECT_EQ(BackRaw(x, 11), kGrey565) << mtest::Describe(x, 11);
    }
}

TEST_F(Draw2DImage, ImageClipsAtTheClipRectangle)
{
    Draw(-2, -1, 0);
    // Two columns and one row are cut off, so image pixel (2, 1) lands on screen pixel (0, 0).
    ExpectImage(-2, -1, false, 2, 1);
    // A clip of two pixels inside the image, which covers (49, 49) to (52, 51). Index 2 shows at
    // (50, 50) and index 1 at (51, 50).
    BX_Device.setClipWindow(50, 50, 51, 50);
    Draw(49, 49, 0);
    EXPECT_EQ(BackRaw(50, 50), Expected(49, 49, 50, 50, false));
    EXPECT_EQ(BackRaw(51, 50), Expected(49, 49, 51, 50, false));
    // These five pixels lie under the image, so each would change colour if its side of the clip
    // were ignored.
    for (const auto& [x, y] : {std::pair{49, 49}, {50, 49}, {52, 50}, {50, 51}, {49, 50}}) {
        EXPECT_EQ(BackRaw(x, y), kGrey565) << "outside the clip: " << mtest::Describe(x, y);
    }
}

TEST_F(Draw2DImage, SixteenBitTableAndEntriesThatConvertToZero)
{
    GH_Config config;
    // The configuration is read first so that only the one setting changes.
    GH_GetConfig(&config);
    config.refuse_lfb_8888 = 1;
    GH_SetConfig(&config);
    palette.entry[1] = PaletteEntry{1, 0, 1};    // (1 >> 1, 0, 1 >> 1): 0 in 5-6-5
    palette.entry[2] = PaletteEntry{10, 33, 7};  // (5 << 11) | (33 << 5) | 3
    Draw(10, 20, 1);
    EXPECT_EQ(BX_DeviceRecord.pixelsize, 2);
    // (11, 21) has index 2: 0x2800 + 0x0420 + 3 = 0x2C23.
    EXPECT_EQ(BackRaw(11, 21), (5 << 11) | (33 << 5) | 3);
    EXPECT_EQ(BackRaw(12, 21), kGrey565) << "an entry that converts to 0 counts as transparent";
    EXPECT_EQ(BackRaw(10, 20), kGrey565);
    Draw(10, 20, 0);
    EXPECT_EQ(BackRaw(12, 21), 0) << "transparency 0 writes it";
}

TEST_F(Draw2DImage, NullImageOrPaletteDrawsNothing)
{
    // Calls the device directly, since Draw would replace the null image. With transparency 0, a
    // drawn image would change both pixels checked below.
    BX_Device.beginScreen();
    BX_Device.drawImage(0, 0, nullptr, &palette, 0);
    BX_Device.drawImage(0, 0, image, nullptr, 0);
    BX_Device.endScreen();
    EXPECT_EQ(BackRaw(0, 0), kGrey565);
    EXPECT_EQ(BackRaw(1, 0), kGrey565);
}

class Draw2DRegion : public mtest::BoardTest {};

TEST_F(Draw2DRegion, WholeScreenRegionIs614400Bytes)
{
    BX_Device.setColour(0xF80000FFu);
    BX_Device.fillRect(0, 0, 319, 479);
    BX_Device.setColour(0x0000F8FFu);
    BX_Device.fillRect(320, 0, 639, 479);
    TakeCalls();
    // Takes inclusive corners, so 639 and 479 give 640 x 480 pixels. The block comes from the C
    // heap and the caller frees it.
    std::uint16_t* block = BX_Device.readRegion(0, 0, 639, 479);
    ASSERT_NE(block, nullptr);
    const std::vector<std::string> reads = mtest::Only(TakeCalls(), {"grLfbReadRegion"});
    EXPECT_EQ(reads, (std::vector<std::string>{"grLfbReadRegion(1, 0, 0, 640, 480, 1280, ptr) -> 1"}))
        << "640 x 480 pixels of 2 bytes, 1280 bytes a row";
    EXPECT_EQ(block[0], 0xF800);
    // Rows follow each other without gaps: 319 is the last red pixel of the top row and 320 the
    // first blue one.
    EXPECT_EQ(block[319], 0xF800);
    EXPECT_EQ(block[320], 0x001F);
    EXPECT_EQ(block[640 * 480 - 1], 0x001F);
    std::free(block);
}

TEST_F(Draw2DRegion, WrittenPixelsReadBack)
{
    // The first three values are the lowest bit of blue, green and red, so a lost bit or swapped
    // channels would show.
    const std::uint16_t pixels[6] = {0x0001, 0x0020, 0x0800, 0xFFFF, 0x1234, 0x8410};
    // writeRegion takes a width and height where readRegion takes the far corner: 3 x 2 from (10,
    // 20) ends at (12, 21).
    BX_Device.writeRegion(10, 20, 3, 2, pixels);
    EXPECT_EQ(BackRaw(10, 20), 0x0001);
    EXPECT_EQ(BackRaw(12, 21), 0x8410);
    std::uint16_t* block = BX_Device.readRegion(10, 20, 12, 21);
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(block[i], pixels[i]) << "pixel " << i;
    }
    std::free(block);
}

TEST_F(Draw2DRegion, FrontBufferWhenItIsTheRenderBuffer)
{
    BX_Device.setRenderBuffer(0);
    TakeCalls();
    std::uint16_t* block = BX_Device.readRegion(0, 0, 1, 1);
    // The read selects the render buffer itself, then reads from that same buffer; 2 pixels of 2
    // bytes make a row of 4 bytes.
    EXPECT_EQ(mtest::Only(TakeCalls(), {"grRenderBuffer", "grLfbReadRegion"}),
              (std::vector<std::string>{"grRenderBuffer(0)", "grLfbReadRegion(0, 0, 0, 2, 2, 4, ptr) -> 1"}));
    std::free(block);
}

TEST_F(Draw2DRegion, EmptyOrHugeRegionsGiveNullAndOtherBuffersTransferNothing)
{
    EXPECT_EQ(BX_Device.readRegion(10, 10, 9, 10), nullptr);
    EXPECT_EQ(BX_Device.readRegion(10, 10, 10, 9), nullptr);
    // The width here is 4294967295, which does not fit in a 32-bit signed integer.
    EXPECT_EQ(BX_Device.readRegion(-2147483647, 0, 2147483647, 2147483647), nullptr) << "no unbounded allocation";
    // Buffer 2 is neither front nor back. A read still allocates its 4 x 1 block, but no Glide
    // transfer takes place.
    BX_Device.setRenderBuffer(2);
    TakeCalls();
    std::uint16_t* block = BX_Device.readRegion(0, 0, 3, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(mtest::Count(TakeCalls(), "grLfbReadRegion"), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(block[i], 0) << "zeros when nothing was read";
    }
    std::free(block);
    const std::uint16_t pixel = 0xFFFF;
    BX_Device.writeRegion(0, 0, 1, 1, &pixel);
    EXPECT_EQ(mtest::Count(TakeCalls(), "grLfbWriteRegion"), 0);
    BX_Device.writeRegion(0, 0, 1, 1, nullptr);
}

} // namespace
