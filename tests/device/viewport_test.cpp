// Viewport: the derived centre and half extents (0.3 and 0.6), the auxiliary
// buffer, the clip-window call through the device table, the current copy and
// freeing. The device's clip slot is replaced by a recorder for these tests.
#include <gtest/gtest.h>

#include <cstdlib>

#include "device/bx_device.h"
#include "render/bx_viewport.h"

namespace {

struct ClipCall {
    int count;
    std::int32_t x1, y1, x2, y2;
};
// A global because the clip slot is a plain function pointer and gives the recorder nowhere else
// to keep its result.
ClipCall LastClip;

void RecordClip(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    // The old count is read before the assignment replaces the record, so the count grows while
    // the corners are those of the latest call.
    LastClip = {LastClip.count + 1, x1, y1, x2, y2};
}

class ViewportTest : public ::testing::Test {
protected:
    // The device is not started; replacing this one slot is enough. Clearing LastClip lets each
    // test count its calls from zero.
    void SetUp() override
    {
        saved_ = BX_Device.setClipWindow;
        BX_Device.setClipWindow = RecordClip;
        LastClip = {};
    }
    // BX_Device is shared by the whole test program, so the saved slot has to be put back.
    void TearDown() override { BX_Device.setClipWindow = saved_; }

private:
    decltype(DeviceTable::setClipWindow) saved_ = nullptr;
};

TEST_F(ViewportTest, FullScreenFigures)
{
    struct Case {
        std::int32_t left, top, right, bottom;
        float width, height, halfWidth, halfHeight, centreX, centreY;
    };
    // Corners are inclusive. The figures follow width = right - left + 1, halfWidth = width / 2 +
    // 0.1 and centreX = left + width / 2 + 0.4, and likewise vertically. For 100..299 that gives
    // 200, 100.1 and 200.4; the one-pixel case gives 1, 0.6 and 10.9.
    const Case cases[] = {
        {0, 0, 639, 479, 640.0f, 480.0f, 320.1f, 240.1f, 320.4f, 240.4f},
        {10, 10, 10, 10, 1.0f, 1.0f, 0.6f, 0.6f, 10.9f, 10.9f},
        {100, 50, 299, 149, 200.0f, 100.0f, 100.1f, 50.1f, 200.4f, 100.4f},
    };
    for (const Case& c : cases) {
        Viewport vp = {};
        BX_SetViewport(&vp, c.left, c.top, c.right, c.bottom, 8);
        SCOPED_TRACE(testing::Message() << "viewport (" << c.left << ", " << c.top << ", " << c.right
                                        << ", " << c.bottom << ")");
        EXPECT_FLOAT_EQ(vp.width, c.width);
        EXPECT_FLOAT_EQ(vp.height, c.height);
        EXPECT_FLOAT_EQ(vp.halfWidth, c.halfWidth);
        EXPECT_FLOAT_EQ(vp.halfHeight, c.halfHeight);
        EXPECT_FLOAT_EQ(vp.centreX, c.centreX);
        EXPECT_FLOAT_EQ(vp.centreY, c.centreY);
        EXPECT_EQ(vp.left, c.left);
        EXPECT_EQ(vp.top, c.top);
        EXPECT_EQ(vp.right, c.right);
        EXPECT_EQ(vp.bottom, c.bottom);
        EXPECT_EQ(vp.flags, 8);
        EXPECT_EQ(vp.auxBytes, 0);
        EXPECT_EQ(vp.auxBuffer, nullptr) << "flags 8 asks for no auxiliary buffer";
        EXPECT_EQ(LastClip.x1, c.left);
        EXPECT_EQ(LastClip.y1, c.top);
        EXPECT_EQ(LastClip.x2, c.right);
        EXPECT_EQ(LastClip.y2, c.bottom);
        BX_FreeViewport(&vp);
    }
    // The count runs on across the loop, one for each of the three cases.
    EXPECT_EQ(LastClip.count, 3) << "one clip-window call per BX_SetViewport";
}

TEST_F(ViewportTest, FrustumEdgesLandWhereTheProjectionPutsThem)
{
    Viewport vp = {};
    BX_SetViewport(&vp, 0, 0, 639, 479, 8);
    // X = -Z lands on left + 0.3, X = Z on right + 1.5.
    EXPECT_NEAR(vp.centreX - vp.halfWidth, 0.3f, 1e-4f);
    // 320.4 + 320.1 = 640.5, which is 639 + 1.5. The tolerance is absolute because floats near 640
    // are about 0.00006 apart.
    EXPECT_NEAR(vp.centreX + vp.halfWidth, 640.5f, 1e-4f);
    EXPECT_NEAR(vp.centreY + vp.halfHeight, 480.5f, 1e-4f);
}

TEST_F(ViewportTest, AuxiliaryBufferHasWidthTimesHeightTimesFlagBytes)
{
    Viewport vp = {};
    BX_SetViewport(&vp, 0, 0, 639, 479, 2);
    ASSERT_NE(vp.auxBuffer, nullptr);
    EXPECT_EQ(vp.auxBytes, 2);
    // The whole 640 x 480 x 2 bytes are ours to write (ASan checks the extent).
    auto* bytes = static_cast<unsigned char*>(vp.auxBuffer);
    bytes[0] = 1;
    // The last byte of the buffer, at offset 614399.
    bytes[640 * 480 * 2 - 1] = 1;
    BX_FreeViewport(&vp);
    EXPECT_EQ(vp.auxBuffer, nullptr);
    // Works because the first free left auxBuffer null.
    BX_FreeViewport(&vp); // a second free is harmless
}

TEST_F(ViewportTest, InvertedCornersGetNoAuxiliaryBuffer)
{
    Viewport vp = {};
    // Width and height both come to 5 - 10 + 1 = -4, whose product is positive, so a size check on
    // the product alone would not catch inverted corners. The clip call is still made.
    BX_SetViewport(&vp, 10, 10, 5, 5, 4);
    EXPECT_EQ(vp.auxBuffer, nullptr);
    EXPECT_EQ(LastClip.count, 1);
}

TEST_F(ViewportTest, CurrentViewportIsACopyUntilUsedAgain)
{
    Viewport vp = {};
    BX_SetViewport(&vp, 0, 0, 639, 479, 8);
    // Relies on the current viewport being zero on entry, which is why this test clears it again
    // at its end.
    EXPECT_EQ(BX_CurrentViewport.right, 0) << "setting a viewport does not make it current";
    BX_UseViewport(&vp);
    EXPECT_FLOAT_EQ(BX_CurrentViewport.centreX, 320.4f);

    BX_SetViewport(&vp, 0, 0, 319, 239, 8);
    EXPECT_FLOAT_EQ(BX_CurrentViewport.centreX, 320.4f) << "changes to the record do not move the projection";
    EXPECT_EQ(BX_CurrentViewport.right, 639);
    BX_UseViewport(&vp);
    // The new centre, 0 + 320 / 2 + 0.4, arrives with the second BX_UseViewport and not before.
    EXPECT_FLOAT_EQ(BX_CurrentViewport.centreX, 160.4f);
    BX_CurrentViewport = {};
}

TEST_F(ViewportTest, SettingLeavesSurfacesAndFreeHonoursTheNotOwnedBit)
{
    static char borrowed0[4];
    static char borrowed1[4];
    Viewport vp = {};
    vp.surface0 = borrowed0;
    vp.surface1 = borrowed1;
    // The 1 asks for one auxiliary byte per pixel alongside the ownership bit. The viewport owns
    // that buffer regardless, so it must be released while the surfaces stay.
    BX_SetViewport(&vp, 0, 0, 63, 63, BX_VIEWPORT_SURFACES_NOT_OWNED | 1);
    EXPECT_EQ(vp.surface0, borrowed0);
    EXPECT_EQ(vp.surface1, borrowed1);
    ASSERT_NE(vp.auxBuffer, nullptr);
    BX_FreeViewport(&vp); // would crash under ASan if it freed the borrowed surfaces
    EXPECT_EQ(vp.surface0, borrowed0);
    EXPECT_EQ(vp.surface1, borrowed1);
    EXPECT_EQ(vp.auxBuffer, nullptr);

    Viewport owned = {};
    // Must come from malloc, since BX_FreeViewport releases it. The other surface stays null, so
    // this also covers freeing with one surface absent.
    owned.surface0 = std::malloc(16);
    BX_SetViewport(&owned, 0, 0, 7, 7, 0);
    BX_FreeViewport(&owned); // releases the owned surface (LeakSanitizer checks it)
    EXPECT_EQ(owned.surface0, nullptr);
    EXPECT_EQ(owned.surface1, nullptr);
}

} // namespace
