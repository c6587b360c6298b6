// End-to-end pictures: entities through the transform, the dispatcher, the
// clipper and the render list onto the software board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "device/bx_device.h"
#include "device/bx_glide_start.h"
#include "render/bx_context.h"
#include "render/bx_dispatch.h"
#include "render/bx_frame.h"
#include "render/bx_object.h"
#include "render/bx_viewport.h"
#include "world/bx_camera.h"
#include "world/bx_entity.h"
#include "render_support.h"

namespace {

constexpr std::int32_t kOpaque = 120;
constexpr std::int32_t kTranslucent = 121;

struct Point {
    float x, y;
};

// Uses the same centre and half sizes that ResetPipeline writes into the viewport, so the two must
// change together. Y is subtracted because screen rows grow downwards: camera point (-1, -1, 5)
// lands at about (256.4, 288.4). z must not be zero.
Point Project(float camX, float camY, float z)
{
    return Point{320.4f + 320.1f * camX / z, 240.4f - 240.1f * camY / z};
}

// Distance of p inside the convex polygon (negative outside), whatever its winding.
float Inside(const std::vector<Point>& polygon, Point p)
{
    float area = 0.0f;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % polygon.size()];
        area += a.x * b.y - b.x * a.y;
    }
    // The loop above sums twice the signed area, whose sign tells the winding. Multiplying by it
    // makes the inner side positive for both windings.
    const float sign = area > 0.0f ? 1.0f : -1.0f;
    float nearest = 1e30f;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % polygon.size()];
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        // The cross product over the edge length is the signed distance in pixels from p to the
        // line through a and b. Neighbouring corners must differ, or the length is zero.
        const float d = sign * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / length;
        // Inside, the smallest value is the distance to the closest edge; outside a convex polygon
        // at least one edge gives a negative value, which wins.
        nearest = std::min(nearest, d);
    }
    return nearest;
}

// A test sets up its materials, builds model and calls Render; TearDown then deletes the entity
// and the model it was made from.
class PictureTest : public ::testing::Test {
protected:
    Model* model = nullptr;
    Entity* entity = nullptr;
    void SetUp() override
    {
        OpenBoard();
        // Must come before the lines below: it empties the method table, sets up the render list
        // again and zeroes the device kind, so settings made earlier would be lost.
        ResetPipeline(3000, 1000.0f);
        BX_RenderList.sortMode = BX_SORT_AVERAGE;
        BX_DeviceRecord.kind = BX_DEVICE_GLIDE;
        BX_SetRenderMethod(kOpaque, OpaqueState, 0);
        BX_SetRenderMethod(kTranslucent, TranslucentState, 1);
    }
    void TearDown() override
    {
        BX_DeleteEntity(entity);
        BX_DeleteModel(model);
    }
    // Meant for one call per test, after model is built: a second call would overwrite the entity
    // pointer that TearDown deletes. Deferred triangles reach the board only in the final flush.
    void Render()
    {
        entity = BX_MakeEntity(model, "picture");
        BX_BeginFrame();
        BX_TransformEntity(entity);
        BX_DrawEntity(entity);
        BX_FlushRenderList();
    }
};

TEST_F(PictureTest, TriangleCrossingTheNearPlaneFillsTheClippedRegion)
{
    MaterialNo(1).rendermethod = kOpaque;
    // A lies in front of the near distance of 1 while B and C lie beyond it, so the clipper has to
    // cut two edges and leave a quadrilateral.
    const TestVertex a{0, 1, 0.5f, 0, 0, 0}, b{-1, -1, 5, 0, 0, 0}, c{1, -1, 5, 0, 0, 0};
    model = MakeModel({a, b, c}, {{0, 2, 1, 1, 1, BX_FACE_FRONT, {1, 1, 1}}}, BX_SEG_NOCULL);
    Render();

    // The visible part: B, C and the two points where AB and AC meet z = 1.
    auto onNear = [&](const TestVertex& from) {
        // Fraction of the way from the far corner to A at which z is 1. From B it is 4 / 4.5 =
        // 0.889, giving camera point (-0.111, 0.778) and a pixel near (284.8, 53.7).
        const float t = (from.z - 1.0f) / (from.z - a.z);
        return Project(from.x + (a.x - from.x) * t, from.y + (a.y - from.y) * t, 1.0f);
    };
    // The corners run round the outline; swapping the last two would make the sides cross, and
    // Inside works only for a convex polygon.
    const std::vector<Point> region = {Project(b.x, b.y, b.z), Project(c.x, c.y, c.z), onNear(c), onNear(b)};
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < 480; y += 2) {
        for (int x = 0; x < 640; x += 2) {
            // Adding 0.5 measures from the pixel's centre rather than its corner.
            const float d = Inside(region, Point{x + 0.5f, y + 0.5f});
            if (std::fabs(d) < 1.5f) continue;  // edge pixels may go either way
            const bool lit = BackPixel(x, y).r > 200;
            if (lit != (d > 0.0f)) {
                if (wrong++ == 0) first << "pixel (" << x << ", " << y << ") expected " << (d > 0 ? "lit" : "dark");
            }
        }
    }
    EXPECT_EQ(0, wrong) << first.str();
    // The region is about 128 pixels wide at the bottom, 71 at the top and 235 high, roughly 23400
    // in area.
    EXPECT_GT(CountLit(0, 0, 640, 480), 20000) << "the clipped quad covers about 23000 pixels";
}

TEST_F(PictureTest, TranslucentPolygonsBlendBackToFront)
{
    // Two squares over the screen centre, the near green one first in the
    // model; the render list must draw the far red one first.
    MaterialNo(1).rendermethod = kTranslucent;
    MaterialNo(1).colour[0] = 0;
    MaterialNo(1).colour[1] = 255;
    MaterialNo(1).colour[2] = 0;
    MaterialNo(1).alpha = 128;
    MaterialNo(2).rendermethod = kTranslucent;
    MaterialNo(2).colour[0] = 255;
    MaterialNo(2).colour[1] = 0;
    MaterialNo(2).colour[2] = 0;
    MaterialNo(2).alpha = 128;
    const std::uint8_t both = BX_FACE_FRONT | BX_FACE_BACK;
    // Twice the size at twice the depth projects to the same outline, so the squares cover each
    // other exactly. Average depths of 10 and 5 give keys 9 and 4, which puts the red one first.
    model = MakeModel({{-1, -1, 5, 0, 0, 0}, {1, -1, 5, 0, 0, 0}, {1, 1, 5, 0, 0, 0}, {-1, 1, 5, 0, 0, 0},
                       {-2, -2, 10, 0, 0, 0}, {2, -2, 10, 0, 0, 0}, {2, 2, 10, 0, 0, 0}, {-2, 2, 10, 0, 0, 0}},
                      {{0, 1, 2, 1, 1, both, {1, 1, 1}}, {0, 2, 3, 1, 1, both, {1, 1, 1}},
                       {4, 5, 6, 2, 2, both, {1, 1, 1}}, {4, 6, 7, 2, 2, both, {1, 1, 1}}},
                      BX_SEG_NOCULL);
    Render();
    EXPECT_EQ(4, BX_RenderList.length);
    // Lies in both squares but off the diagonal shared by their triangles, which crosses column
    // 300 near row 255.
    const Rgb centre = BackPixel(300, 230);
    // Red at half over black, then green at half over that: about (64, 128, 0).
    EXPECT_NEAR(64, centre.r, 10) << "centre pixel red";
    EXPECT_NEAR(128, centre.g, 10) << "centre pixel green";
    // The opposite order would swap the levels to about 128 red and 64 green, so this comparison
    // fails if the sort is wrong.
    EXPECT_GT(centre.g, centre.r + 40) << "the near green square is blended last";
}

TEST(DevicePicture, StartedDeviceDrawsAnEntityThroughTheTable)
{
    OpenBoard();
    BX_InitRenderList(3000);
    // The kind is chosen before BX_StartDevice, and the checks below confirm that the start filled
    // in the device table and changed the sort mode from the one BX_InitRenderList selects.
    BX_DeviceKind = BX_DEVICE_GLIDE;
    BX_StartDevice();
    ASSERT_EQ(&BX_DrawPolygons, BX_Device.drawPolygons);
    ASSERT_EQ(&BX_FlushRenderList, BX_Device.flushRenderList);
    EXPECT_EQ(BX_SORT_AVERAGE, BX_RenderList.sortMode);
    // Without entries, deferred triangles are dropped and the blue square would never appear.
    ASSERT_NE(nullptr, BX_RenderList.entries);
    ASSERT_EQ(1, BX_Device.setVideoMode(640, 480, 60));

    BX_InitMaterials(4);
    BX_SetRenderMethod(kOpaque, OpaqueState, 0);
    BX_SetRenderMethod(kTranslucent, TranslucentState, 1);
    BX_Materials[1].rendermethod = kOpaque;
    BX_Materials[2].rendermethod = kTranslucent;
    BX_Materials[2].alpha = 128;
    BX_SetMaterialColour(&BX_Materials[2], 0, 0, 255);
    Viewport viewport{};
    BX_SetViewport(&viewport, 0, 0, 639, 479, 8);
    BX_UseViewport(&viewport);
    Camera* camera = BX_NewCamera();
    BX_ResetCamera(camera);  // at (0, 0, 256) looking at the origin
    BX_UseCamera(camera);

    // A white square at the origin and a translucent blue one nearer the camera
    // over its left half; both drawn from either side.
    const std::uint8_t both = BX_FACE_FRONT | BX_FACE_BACK;
    // With the camera at z = 256, the white square is 256 away and the blue one 206. The blue one
    // also reaches past the white one's left edge on screen.
    Model* model = MakeModel({{-40, -40, 0, 0, 0, 0}, {40, -40, 0, 0, 0, 0}, {40, 40, 0, 0, 0, 0}, {-40, 40, 0, 0, 0, 0},
                              {-60, -20, 50, 0, 0, 0}, {0, -20, 50, 0, 0, 0}, {0, 20, 50, 0, 0, 0}, {-60, 20, 50, 0, 0, 0}},
                             {{0, 1, 2, 1, 1, both, {1, 1, 1}}, {0, 2, 3, 1, 1, both, {1, 1, 1}},
                              {4, 5, 6, 2, 2, both, {1, 1, 1}}, {4, 6, 7, 2, 2, both, {1, 1, 1}}});
    Entity* entity = BX_MakeEntity(model, "squares");
    BX_BeginFrame();
    BX_Device.setColour(BX_Device.makeColour(0, 0, 0));
    BX_Device.clearScreen();
    BX_TransformEntity(entity);
    BX_DrawEntity(entity);
    BX_Device.flushRenderList();
    // The opaque method is not deferred, so its two triangles were drawn at once and only the blue
    // pair was queued. White is therefore already on the board when blue is blended.
    EXPECT_EQ(2, BX_RenderList.length) << "the translucent square waits for the flush";

    // Find the drawn region along the middle row.
    int firstLit = -1, lastLit = -1, blue = 0, white = 0;
    for (int x = 0; x < 640; ++x) {
        const Rgb p = BackPixel(x, 240);
        if (p.r + p.g + p.b == 0) continue;
        if (firstLit < 0) firstLit = x;
        lastLit = x;
        // Half blue over white leaves blue near 255 and red near 127, so it counts here. Where
        // blue lies over black its level is only about 128, and the pixel enters neither count.
        if (p.b > 200 && p.r < 160) ++blue;
        if (p.r > 240 && p.g > 240 && p.b > 240) ++white;
    }
    EXPECT_EQ(0, BackPixel(5, 5).r) << "the frame outside the squares stays black";
    EXPECT_GT(white, 40) << "lit from " << firstLit << " to " << lastLit;
    EXPECT_GT(blue, 40) << "the blue square blends over the white one";
    BX_DeleteEntity(entity);
    BX_DeleteModel(model);
    BX_DeleteCamera(camera);
    BX_FreeViewport(&viewport);
}

} // namespace
