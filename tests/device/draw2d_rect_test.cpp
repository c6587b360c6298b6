// Rectangles, outlines, axis-parallel lines and accelerator lines, read back
// from the software board: what they clear, which Glide calls they make, and
// that they leave the clip rectangle and depth-buffer mode as they found them.
#include <gtest/gtest.h>

#include <glide.h>
#include <glide_host.h>

#include <string>
#include <vector>

#include "device/bx_device.h"
#include "device/bx_draw2d.h"
#include "methods_support.h"
#include "render/bx_frame.h"

namespace {

using mtest::BackRaw;
using mtest::TakeCalls;

// Checks the 2D rectangle and line calls in two ways: by the exact Glide calls they log and by
// which back-buffer pixels end up lit. The device takes inclusive corners, while grClipWindow and
// CountLit take an exclusive right and bottom edge, so expected numbers differ by one between the
// two forms. Filled shapes come from a buffer clear inside a narrowed clip window, and drawLine
// goes through grDrawLine, where the 2D depth decides whether the depth buffer takes part. Each
// log is emptied just before the step under test.
constexpr ColourWord kWhite = 0xFCFCFCFFu;

// Sets a white drawing colour, so that a pixel counts as lit when its raw value is not 0.
class Draw2DRect : public mtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        BX_Device.setColour(kWhite);
        // The tests compare complete call lists, so the set-up's own calls must be gone from the
        // log.
        TakeCalls();
    }
    // Lit pixels of the back buffer, all of them checked against `inside`.
    static void ExpectLitExactly(int x1, int y1, int x2, int y2)
    {
        int wrong = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const bool inside = x >= x1 && x <= x2 && y >= y1 && y <= y2;
                // Every mismatch is counted, but only the first five are reported one by one, so
                // that a wholly wrong screen does not flood the output.
                if ((BackRaw(x, y) != 0) != inside && ++wrong <= 5) {
                    ADD_FAILURE() << "pixel " << mtest::Describe(x, y) << (inside ? " should be lit" : " should be clear");
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "pixels wrong outside/inside (" << x1 << ", " << y1 << ")-(" << x2 << ", " << y2 << ")";
    }
};

TEST_F(Draw2DRect, FillRectOutsideTheClipRectangleMakesNoGlideCall)
{
    BX_Device.setClipWindow(100, 100, 199, 199);
    TakeCalls();
    // Left, right, above and below. Each misses the clip by one pixel on one axis and overlaps it
    // on the other, so each edge comparison is tested by itself.
    const int outside[][4] = {{0, 0, 99, 300}, {200, 0, 300, 300}, {0, 0, 300, 99}, {0, 200, 300, 300}};
    for (const auto& r : outside) {
        BX_Device.fillRect(r[0], r[1], r[2], r[3]);
        EXPECT_TRUE(TakeCalls().empty()) << "rectangle (" << r[0] << ", " << r[1] << ")-(" << r[2] << ", " << r[3] << ")";
    }
    EXPECT_EQ(mtest::CountLit(0, 0, 640, 480), 0);
}

TEST_F(Draw2DRect, FillRectClearsExactlyTheOverlapAndRestoresTheClipRectangle)
{
    BX_Device.setClipWindow(100, 100, 199, 199);
    TakeCalls();
    BX_Device.fillRect(150, 50, 400, 120);
    // The overlap is x 150 to 199 and y 100 to 120, passed to Glide as 150, 100, 200, 121.
    // grBufferClear fills the clip window, so the old window must be set again afterwards.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"grClipWindow(150, 100, 200, 121)",
                                                     "grBufferClear(0xFCFCFCFF, 255, 65535)",
                                                     "grClipWindow(100, 100, 200, 200)"}));
    // The recorded clip rectangle keeps its inclusive form and must not take on the narrowed
    // values.
    EXPECT_EQ(BX_Target2D.clipx1, 100);
    EXPECT_EQ(BX_Target2D.clipy1, 100);
    EXPECT_EQ(BX_Target2D.clipx2, 199);
    EXPECT_EQ(BX_Target2D.clipy2, 199);
    ExpectLitExactly(150, 100, 199, 120);
    // Buffer 2 is the depth buffer; the clear writes 65535 there along with the colour.
    EXPECT_EQ(GH_ReadPixel(2, 160, 110), 0xFFFF) << "depth set to the farthest value";
}

TEST_F(Draw2DRect, HorizontalLineClearsElevenPixels)
{
    // The arguments are x1, x2, y; both ends are drawn, so 10 to 20 gives 11 pixels.
    BX_Device.drawHLine(10, 20, 5);
    ExpectLitExactly(10, 5, 20, 5);
    EXPECT_EQ(mtest::CountLit(0, 0, 640, 480), 11);
}

TEST_F(Draw2DRect, VerticalLineAndBoxOutline)
{
    // The arguments are x, y1, y2, which gives five pixels here.
    BX_Device.drawVLine(30, 40, 44);
    ExpectLitExactly(30, 40, 30, 44);

    // Wipes the vertical line, so that the count below sees the box alone.
    mtest::ClearBack(0x000000FFu);
    TakeCalls();
    BX_Device.drawBox(10, 10, 20, 15);
    const std::vector<std::string> calls = TakeCalls();
    // Each edge is a filled rectangle one pixel thick that narrows and restores the clip by
    // itself. The left and right edges run the full height and cover the corners a second time.
    EXPECT_EQ(mtest::Only(calls, {"grClipWindow"}),
              (std::vector<std::string>{"grClipWindow(10, 10, 21, 11)", "grClipWindow(0, 0, 640, 480)",
                                        "grClipWindow(10, 15, 21, 16)", "grClipWindow(0, 0, 640, 480)",
                                        "grClipWindow(10, 10, 11, 16)", "grClipWindow(0, 0, 640, 480)",
                                        "grClipWindow(20, 10, 21, 16)", "grClipWindow(0, 0, 640, 480)"}))
        << "top, bottom, left, right";
    // 30 pixels: two rows of 11, and the 4 rows between them with one pixel at each side.
    EXPECT_EQ(mtest::CountLit(0, 0, 640, 480), 2 * 11 + 2 * 4) << "outline only";
    EXPECT_EQ(BackRaw(15, 12), 0) << "inside stays clear";
}

TEST_F(Draw2DRect, InvertedRectangleDrawsNothing)
{
    // The right edge, 40, lies left of the left edge, 50, so the rectangle is empty.
    BX_Device.fillRect(50, 10, 40, 20);
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(Draw2DRect, LineAtDepthOneIsDrawnWithoutTheDepthBuffer)
{
    BX_Set2DDepth(1.0f);
    BX_Device.drawLine(10, 100, 30, 100);
    const std::vector<std::string> calls = TakeCalls();
    // At depth 1.0 the depth buffer is switched off for the line and set back to mode 2 after it.
    EXPECT_EQ(mtest::Only(calls, {"grDepthBufferMode", "guColorCombineFunction", "grDrawLine"}),
              (std::vector<std::string>{"grDepthBufferMode(0)", "guColorCombineFunction(1)",
                                        "grDrawLine((10, 100), (30, 100))", "grDepthBufferMode(2)"}))
        << mtest::Joined(calls);
    EXPECT_NE(BackRaw(20, 100), 0) << "line pixel " << mtest::Describe(20, 100);
    EXPECT_EQ(GH_ReadPixel(2, 20, 100), 0xFFFF) << "no depth written";
}

TEST_F(Draw2DRect, LineAtDepthOneHalfIsDepthTestedAtOowOneHalf)
{
    BX_Set2DDepth(2.0f);
    BX_Device.setColour(0xFC0000FFu);
    BX_Device.drawLine(10, 100, 30, 100);
    std::vector<std::string> calls = TakeCalls();
    // One mode call only: at another depth the line is drawn with the depth buffer in use.
    EXPECT_EQ(mtest::Only(calls, {"grDepthBufferMode"}), (std::vector<std::string>{"grDepthBufferMode(2)"}))
        << mtest::Joined(calls);
    // Glide's 16-bit w format has a 4-bit exponent above a 12-bit mantissa, so w = 2 is exponent 1
    // with mantissa 0.
    EXPECT_EQ(GH_ReadPixel(2, 20, 100), 0x1000) << "w = 2 written";
    const mtest::Rgb red = mtest::BackPixel(20, 100);
    // A threshold rather than an exact value leaves room for rounding to 5 bits.
    EXPECT_GT(red.r, 200) << mtest::Describe(20, 100);

    // A farther line (w = 4) over it loses the depth test; at depth 1.0 it is drawn.
    BX_Set2DDepth(4.0f);
    // w = 4 would be stored as 0x2000, which is farther than the 0x1000 already there, so red has
    // to stay.
    BX_Device.setColour(0x00FC00FFu);
    BX_Device.drawLine(10, 100, 30, 100);
    EXPECT_GT(mtest::BackPixel(20, 100).r, 200) << "hidden: " << mtest::Describe(20, 100);
    // The depth test no longer applies, so the same green line now replaces the red one.
    BX_Set2DDepth(1.0f);
    BX_Device.drawLine(10, 100, 30, 100);
    EXPECT_GT(mtest::BackPixel(20, 100).g, 200) << "drawn over: " << mtest::Describe(20, 100);
}

} // namespace
