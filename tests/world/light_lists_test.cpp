// Light lists: defaults, fall-off with and without BX_UnitShade, the update
// through the view matrix and the collection into the frame light list.
#include <gtest/gtest.h>

#include <cmath>

#include "world/bx_camera.h"
#include "world/bx_light.h"

namespace {

// Each test starts with a fresh frame light list and BX_UnitShade off.
class LightTest : public ::testing::Test {
protected:
    // Only the flag is set here. Each test sizes the lists it needs, and TearDown empties them
    // again.
    void SetUp() override { BX_UnitShade = 0; }
    void TearDown() override
    {
        BX_UnitShade = 0;
        // A capacity of 0 drops the arrays. BX_FrameLights is global, so lights left in it would
        // otherwise be seen by the next test.
        BX_InitLights(&list, 0);
        BX_InitLights(&BX_FrameLights, 0);
    }
    // Starts empty with a null array, so the first BX_InitLights finds no stray pointer where an
    // earlier array would be.
    LightList list = {0, 0, nullptr};
};

TEST_F(LightTest, InitResetsEveryLightToTheDefaults)
{
    BX_InitLights(&list, 3);
    EXPECT_EQ(list.capacity, 3);
    // Capacity and count are separate: init makes room for lights but leaves count at 0, so tests
    // that want lights processed set count by hand.
    EXPECT_EQ(list.count, 0);
    for (int i = 0; i < 3; i++) {
        const Light& l = list.lights[i];
        EXPECT_EQ(l.type, 0) << "light " << i;
        EXPECT_EQ(l.on, 0) << "light " << i;
        EXPECT_EQ(l.brightness, 1.0f) << "light " << i;
        EXPECT_EQ(l.range, 1.0f) << "light " << i;
        EXPECT_EQ(l.falloff, 1024.0f) << "light " << i;
        EXPECT_EQ(l.colour[0], 1.0f) << "light " << i;
        EXPECT_EQ(l.colour[2], 1.0f) << "light " << i;
        EXPECT_EQ(l.position.x, 0.0f) << "light " << i;
        EXPECT_EQ(l.cameraposition.z, 0.0f) << "light " << i;
    }
    // A second init replaces the array; a capacity of 0 or less leaves an empty list.
    BX_InitLights(&list, -2);
    EXPECT_EQ(list.capacity, 0);
    EXPECT_EQ(list.lights, nullptr);
}

TEST_F(LightTest, FallOffWithAndWithoutUnitShade)
{
    struct Case { int32_t unitshade; float brightness, falloff; };
    // Both rows fit 1024 x stored brightness / range. With unit shade, brightness 1 is stored as
    // 1/1024, giving 1/400 = 0.0025; without it, 1024/400 = 2.56.
    const Case cases[] = {{1, 0.0009765625f, 0.0025f}, {0, 1.0f, 2.56f}};
    for (const Case& c : cases) {
        // The flag has to be set before the setters run, because the brightness they store depends
        // on it.
        BX_UnitShade = c.unitshade;
        BX_InitLights(&list, 1);
        BX_SetLightRange(&list, 0, 400.0f);
        BX_SetLightBrightness(&list, 0, 1.0f);
        EXPECT_FLOAT_EQ(list.lights[0].brightness, c.brightness) << "unit shade " << c.unitshade;
        EXPECT_FLOAT_EQ(list.lights[0].falloff, c.falloff) << "unit shade " << c.unitshade;
        // Range set after the brightness: the same fall-off.
        BX_InitLights(&list, 1);
        BX_SetLightBrightness(&list, 0, 1.0f);
        BX_SetLightRange(&list, 0, 400.0f);
        EXPECT_FLOAT_EQ(list.lights[0].falloff, c.falloff) << "range after brightness, unit shade " << c.unitshade;
    }
}

TEST_F(LightTest, ZeroRangeHasNoFallOffInsteadOfAnInfinity)
{
    BX_InitLights(&list, 1);
    // Dividing by this range would give an infinity. Both setters work out the fall-off again, so
    // the brightness call below has to handle the zero range as well.
    BX_SetLightRange(&list, 0, 0.0f);
    EXPECT_EQ(list.lights[0].falloff, 0.0f);
    BX_SetLightBrightness(&list, 0, 5.0f);
    EXPECT_EQ(list.lights[0].falloff, 0.0f);
}

TEST_F(LightTest, SettersWriteTheirFields)
{
    BX_InitLights(&list, 2);
    BX_SetLightPosition(&list, 1, 1.0f, 2.0f, 3.0f);
    BX_SetLightColour(&list, 1, 0.5f, 0.25f, 0.125f);
    BX_SetLightType(&list, 1, BX_LIGHT_POINT);
    BX_LightOn(&list, 1);
    // This reference points into the list's array, so the later reads see what BX_LightOff writes.
    // Another BX_InitLights on the list would leave it dangling.
    const Light& l = list.lights[1];
    EXPECT_EQ(l.position.y, 2.0f);
    EXPECT_EQ(l.cameraposition.z, 3.0f) << "the camera-space position is set too";
    EXPECT_EQ(l.colour[1], 0.25f);
    EXPECT_EQ(l.type, BX_LIGHT_POINT);
    EXPECT_EQ(l.on, 1);
    BX_LightOff(&list, 1);
    EXPECT_EQ(l.on, 0);
    EXPECT_EQ(list.lights[0].position.y, 0.0f) << "light 0 untouched";
    // No such light: nothing is written.
    for (int32_t bad : {-1, 2, 100}) {
        BX_SetLightPosition(&list, bad, 9.0f, 9.0f, 9.0f);
        BX_SetLightBrightness(&list, bad, 9.0f);
        BX_LightOn(&list, bad);
    }
    // A null list has to be accepted by the setters, the update and the collection alike.
    BX_SetLightRange(nullptr, 0, 9.0f);
    BX_UpdateLights(nullptr);
    BX_CollectLights(nullptr);
    EXPECT_EQ(list.lights[0].on, 0);
    EXPECT_EQ(list.lights[1].position.x, 1.0f);
}

TEST_F(LightTest, CountZeroAddsNothingEvenWithLightsOn)
{
    // The frame list has room for four, so the zero at the end comes from the source list's count
    // and not from a lack of space.
    BX_InitLights(&BX_FrameLights, 4);
    BX_InitLights(&list, 2);
    BX_LightOn(&list, 0);
    BX_LightOn(&list, 1);
    list.count = 0;
    // The update also collects, so nothing may arrive by this route or by the direct call after
    // it.
    BX_UpdateLights(&list);
    BX_CollectLights(&list);
    EXPECT_EQ(BX_FrameLights.count, 0);
}

TEST_F(LightTest, FullFrameListStopsTheCollection)
{
    BX_InitLights(&BX_FrameLights, 1);
    BX_InitLights(&list, 3);
    list.count = 3;
    // Light 0 stays off and has to be skipped without using up the single place. The different x
    // positions show which light was copied.
    BX_LightOn(&list, 1);
    BX_LightOn(&list, 2);
    BX_SetLightPosition(&list, 1, 11.0f, 0.0f, 0.0f);
    BX_SetLightPosition(&list, 2, 22.0f, 0.0f, 0.0f);
    BX_CollectLights(&list);
    ASSERT_EQ(BX_FrameLights.count, 1);
    EXPECT_EQ(BX_FrameLights.lights[0].position.x, 11.0f) << "the first light that is on enters";
    BX_CollectLights(&list);
    EXPECT_EQ(BX_FrameLights.count, 1) << "a full frame list takes no more";
}

TEST_F(LightTest, CountBeyondCapacityReadsOnlyTheArray)
{
    // Eight places are more than the source can fill, so a result of 2 shows that reading stopped
    // at the source's own capacity and not at a full frame list.
    BX_InitLights(&BX_FrameLights, 8);
    BX_InitLights(&list, 2);
    BX_LightOn(&list, 0);
    BX_LightOn(&list, 1);
    list.count = 50;
    BX_UpdateLights(&list);
    EXPECT_EQ(BX_FrameLights.count, 2);
}

TEST_F(LightTest, UpdateCarriesPositionsThroughTheViewMatrixAndCollects)
{
    Camera* camera = BX_ResetCamera(BX_NewCamera());
    BX_PlaceCamera(camera, 0.0f, 50.0f, 200.0f);
    BX_PointCamera(camera, 0.0f, 0.0f, 0.0f);
    BX_SetCameraMode(camera, BX_CAMERA_LOOKAT);
    // The camera must be in use before BX_UpdateLights, which takes the lights through the view
    // matrix.
    BX_UseCamera(camera);

    BX_InitLights(&BX_FrameLights, 2);
    BX_InitLights(&list, 2);
    list.count = 2;
    BX_SetLightPosition(&list, 0, 0.0f, 0.0f, 400.0f);
    BX_SetLightPosition(&list, 1, 0.0f, 0.0f, 0.0f);
    BX_LightOn(&list, 0);
    BX_UpdateLights(&list);

    // Independent: camera-space depth of (0, 0, 400) is its distance along the
    // line of sight from the eye, (p - eye) . f with f = (0, -50, -200) / |f|.
    const double len = std::sqrt(50.0 * 50.0 + 200.0 * 200.0);
    // The sum is 2500 - 40000 = -37500; divided by 206.155 this is about -181.9. The depth is
    // negative because the light lies behind the eye.
    const double depth = ((0.0 - 0.0) * 0.0 + (0.0 - 50.0) * -50.0 + (400.0 - 200.0) * -200.0) / len;
    EXPECT_NEAR(list.lights[0].cameraposition.z, depth, 1e-3);
    // The eye, its target and the light all have x = 0, so there is no sideways offset.
    EXPECT_NEAR(list.lights[0].cameraposition.x, 0.0, 1e-4);
    // This light sits on the point the camera looks at, so its depth is the full distance from the
    // eye, the square root of 50 x 50 + 200 x 200.
    EXPECT_NEAR(list.lights[1].cameraposition.z, 206.1553, 1e-3) << "lights that are off are updated too";
    ASSERT_EQ(BX_FrameLights.count, 1) << "only the light that is on is collected";

    // Switched off after the update: it stays in this frame's list.
    BX_LightOff(&list, 0);
    EXPECT_EQ(BX_FrameLights.count, 1);
    // The frame list holds its own copy: the source light is off by now, yet the copy still says
    // on and keeps its camera-space position.
    EXPECT_EQ(BX_FrameLights.lights[0].on, 1);
    EXPECT_NEAR(BX_FrameLights.lights[0].cameraposition.z, depth, 1e-3);
    BX_DeleteCamera(camera);
}

} // namespace
