// Cameras: defaults, the view and projection scale matrices, mode bit 1,
// orbit mode and the camera list.
#include <gtest/gtest.h>

#include <cmath>

#include "world/bx_camera.h"

namespace {

// Sets up cameras, has BX_UseCamera turn their fields into matrices and compares the figures with
// values worked out by hand. The results land in globals, BX_ViewMatrix, BX_ProjectionMatrix and
// BX_CurrentCamera, and the next BX_UseCamera overwrites them, so a test that compares two states
// copies the first. The view matrix already contains the field-of-view and aspect scale, which is
// why some tests divide it out or choose a scale of 1. The last test covers the engine's camera
// list, which outlives a single test.
Camera* LookingCamera(float px, float py, float pz, float tx, float ty, float tz)
{
    Camera* c = BX_ResetCamera(BX_NewCamera());
    BX_PlaceCamera(c, px, py, pz);
    BX_PointCamera(c, tx, ty, tz);
    BX_SetCameraUp(c, 0.0f, 1.0f, 0.0f);
    BX_SetCameraMode(c, BX_CAMERA_LOOKAT);
    return c;
}

// Points are row vectors, so the columns are the screen x, screen y and depth axes, and row 3
// holds the translation. V(3, 2) is element 14.
float V(int r, int c) { return BX_ViewMatrix.m[4 * r + c]; }

TEST(CameraNew, ZeroedThenResetToDefaultsKeepingUnchangedFields)
{
    Camera* c = BX_NewCamera();
    ASSERT_NE(c, nullptr);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(c);
    // Goes through the raw bytes, so fields that the defaults never touch are covered as well.
    for (size_t i = 0; i < sizeof(Camera); i++) ASSERT_EQ(bytes[i], 0u) << "byte " << i;
    c->roll = 12.0f;
    c->orbitangles[1] = 33.0f;
    // The reset leaves roll, orbit angles and mode flags alone, so these values must still be
    // there afterwards. A camera in a known state therefore needs a new one followed by a reset.
    c->modeflags = 3;
    EXPECT_EQ(BX_ResetCamera(c), c);
    EXPECT_EQ(c->position.z, 256.0f);
    EXPECT_EQ(c->target.x, 0.0f);
    EXPECT_EQ(c->distance, 500.0f);
    EXPECT_EQ(c->up.y, 1.0f);
    EXPECT_EQ(c->direction.z, 1.0f);
    EXPECT_EQ(c->aspectratio, 1.6f);
    EXPECT_EQ(c->fieldofview, 1.0471667f);
    EXPECT_EQ(c->neardistance, 1.0f);
    EXPECT_EQ(c->fardistance, 65535.0f);
    EXPECT_EQ(c->roll, 12.0f);
    EXPECT_EQ(c->orbitangles[1], 33.0f);
    EXPECT_EQ(c->modeflags, 3);
    BX_DeleteCamera(c);
}

TEST(CameraSetters, NullIsIgnoredAndTheCameraReturned)
{
    // Setters hand back the pointer they were given, so null in gives null out; the calls without
    // a result must simply return.
    EXPECT_EQ(BX_ResetCamera(nullptr), nullptr);
    EXPECT_EQ(BX_PlaceCamera(nullptr, 1, 2, 3), nullptr);
    EXPECT_EQ(BX_PointCamera(nullptr, 1, 2, 3), nullptr);
    EXPECT_EQ(BX_SetCameraUp(nullptr, 1, 2, 3), nullptr);
    BX_SetCameraMode(nullptr, 1);
    BX_UseCamera(nullptr);
    BX_LinkCamera(nullptr);
    BX_DeleteCamera(nullptr);
    Camera* c = BX_ResetCamera(BX_NewCamera());
    EXPECT_EQ(BX_PlaceCamera(c, 1, 2, 3), c);
    EXPECT_EQ(c->position.y, 2.0f);
    EXPECT_EQ(BX_PointCamera(c, 4, 5, 6), c);
    EXPECT_EQ(c->target.z, 6.0f);
    EXPECT_EQ(BX_SetCameraUp(c, 0, 0, 1), c);
    EXPECT_EQ(c->up.z, 1.0f);
    BX_DeleteCamera(c);
}

TEST(CameraView, FiguresForACameraAboveAndBehindTheOrigin)
{
    Camera* c = LookingCamera(0.0f, 50.0f, 200.0f, 0.0f, 0.0f, 0.0f);
    // The distance is the root of 50² + 200², or 206.1553, so the view direction is (0, -0.2425,
    // -0.9701), the depth column. The default field of view gives a scale of 1 / tan(0.5236) =
    // 1.7321, and y is also multiplied by the aspect ratio 1.6: 0.9701 * 1.7321 * 1.6 = 2.6886.
    BX_UseCamera(c);
    EXPECT_EQ(BX_CurrentCamera, c);
    EXPECT_NEAR(V(0, 0), -1.7321f, 5e-5f);
    EXPECT_NEAR(V(1, 1), 2.6886f, 5e-5f);
    EXPECT_NEAR(V(2, 1), -0.6722f, 5e-5f);
    EXPECT_NEAR(V(1, 2), -0.2425f, 5e-5f);
    EXPECT_NEAR(V(2, 2), -0.9701f, 5e-5f);
    EXPECT_NEAR(V(3, 2), 206.1553f, 5e-4f);
    EXPECT_EQ(V(3, 3), 1.0f);
    // The projection scale matrix carries only the field-of-view and aspect scale.
    EXPECT_NEAR(BX_ProjectionMatrix.m[0], 1.7321f, 5e-5f);
    EXPECT_NEAR(BX_ProjectionMatrix.m[5], 1.6f * 1.7321f, 5e-4f);
    EXPECT_EQ(BX_ProjectionMatrix.m[10], 1.0f);
    // The target lands on the view axis at its distance; direction points back at the eye.
    WorkPoint = Vector3{0.0f, 0.0f, 0.0f};
    // Transforms the global WorkPoint in place, so it has to be loaded again before each call.
    BX_TransformPoint(BX_ViewMatrix);
    EXPECT_NEAR(WorkPoint.x, 0.0f, 1e-4f);
    EXPECT_NEAR(WorkPoint.y, 0.0f, 1e-4f);
    EXPECT_NEAR(c->direction.y, 50.0f / 206.1553f, 1e-5f);
    EXPECT_NEAR(c->direction.z, 200.0f / 206.1553f, 1e-5f);
    // A point above the target is up on screen (positive camera-space y).
    WorkPoint = Vector3{0.0f, 10.0f, 0.0f};
    BX_TransformPoint(BX_ViewMatrix);
    EXPECT_GT(WorkPoint.y, 0.0f);
    BX_DeleteCamera(c);
}

TEST(CameraView, StraightDownStillGivesAnOrthonormalBasis)
{
    // The camera looks along its own up vector, so the two span no plane and another reference
    // axis has to stand in for up.
    Camera* c = LookingCamera(0.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // Half of 90 degrees has a tangent of 1. With an aspect ratio of 1 as well, the matrix is a
    // pure rotation and its rows can be tested for unit length and right angles.
    c->fieldofview = static_cast<float>(3.14159265358979323846 / 2.0);  // scale 1
    c->aspectratio = 1.0f;
    BX_UseCamera(c);
    // f = (0, -1, 0), u = (1, 0, 0), r = u x f = (0, 0, -1), u' = r x f = (-1, 0, 0):
    // L has rows (0, 1, 0), (0, 0, -1), (-1, 0, 0).
    const float expected[3][3] = {{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}};
    for (int r = 0; r < 3; r++) {
        for (int s = 0; s < 3; s++) EXPECT_NEAR(V(r, s), expected[r][s], 1e-6f) << "V[" << r << "][" << s << "]";
    }
    for (int r = 0; r < 3; r++) {
        for (int s = 0; s < 3; s++) {
            double dot = 0.0;
            for (int k = 0; k < 3; k++) dot += double(V(r, k)) * V(s, k);
            EXPECT_NEAR(dot, r == s ? 1.0 : 0.0, 1e-5) << "rows " << r << ", " << s;
        }
    }
    // The eye's y of 100 times the depth axis's -1, negated, gives +100.
    EXPECT_NEAR(V(3, 2), 100.0f, 1e-4f) << "the target is 100 units deep";
    BX_DeleteCamera(c);
}

TEST(CameraView, RollTurnsTheScreenAxes)
{
    Camera* c = LookingCamera(0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f);
    BX_UseCamera(c);
    // A copy, because the second BX_UseCamera overwrites the global matrix.
    const Matrix4 flat = BX_ViewMatrix;
    c->roll = 90.0f;
    BX_UseCamera(c);
    // x and y carry different scales, so an old column is divided by its own scale before it is
    // multiplied by that of the column it turns into.
    const float k = BX_ProjectionMatrix.m[0];
    const float ky = BX_ProjectionMatrix.m[5];
    for (int r = 0; r < 3; r++) {
        // V = L x R x P with R a 90-degree turn: new x = -old y, new y = old x.
        EXPECT_NEAR(V(r, 0), -flat.m[4 * r + 1] / ky * k, 1e-5f) << "row " << r;
        EXPECT_NEAR(V(r, 1), flat.m[4 * r + 0] / k * ky, 1e-5f) << "row " << r;
        EXPECT_NEAR(V(r, 2), flat.m[4 * r + 2], 1e-6f) << "row " << r;
    }
    BX_DeleteCamera(c);
}

TEST(CameraView, KeepRotationModeChangesOnlyRowThree)
{
    Camera* c = LookingCamera(0.0f, 50.0f, 200.0f, 0.0f, 0.0f, 0.0f);
    BX_UseCamera(c);
    const Matrix4 before = BX_ViewMatrix;
    BX_SetCameraMode(c, BX_CAMERA_LOOKAT | BX_CAMERA_KEEPROTATION);
    BX_PlaceCamera(c, 30.0f, -20.0f, 100.0f);
    BX_PointCamera(c, 500.0f, 0.0f, 0.0f);  // ignored for the rotation
    BX_UseCamera(c);
    // Compared exactly, since the first three rows must be left untouched and not computed again
    // to nearly the same values.
    for (int i = 0; i < 12; i++) EXPECT_EQ(BX_ViewMatrix.m[i], before.m[i]) << "element " << i;
    for (int j = 0; j < 3; j++) {
        // The new eye position is projected on the old axes and negated. For depth that is -(30 *
        // 0 + -20 * -0.2425 + 100 * -0.9701), about 92.16.
        const float expected = -(30.0f * V(0, j) + -20.0f * V(1, j) + 100.0f * V(2, j));
        EXPECT_NEAR(V(3, j), expected, 1e-3f) << "translation " << j;
    }
    BX_DeleteCamera(c);
}

TEST(CameraOrbit, TargetFollowsAnglesAndDistance)
{
    // The offset leads from the eye to the expected target and is as long as the default distance,
    // 500.
    struct Case { float ax, ay, az; Vector3 offset; };
    const Case cases[] = {
        {0, 0, 0, {0, 0, -500}},
        {0, 90, 0, {-500, 0, 0}},   // (0, 0, -1) turned about y: z towards x
        {90, 0, 0, {0, 500, 0}},    // (0, 0, -1) turned about x: y towards z
    };
    for (const Case& k : cases) {
        Camera* c = BX_ResetCamera(BX_NewCamera());
        BX_PlaceCamera(c, 10.0f, 20.0f, 30.0f);
        // Without the look-at bit the target is an output: it is computed from the eye, the angles
        // and the distance. In the second case the eye at (10, 20, 30) gives the target (-490, 20,
        // 30) and the direction (1, 0, 0), which points back at the eye.
        BX_SetCameraMode(c, 0);
        c->orbitangles[0] = k.ax;
        c->orbitangles[1] = k.ay;
        c->orbitangles[2] = k.az;
        BX_UseCamera(c);
        EXPECT_NEAR(c->target.x, 10.0f + k.offset.x, 1e-3f);
        EXPECT_NEAR(c->target.y, 20.0f + k.offset.y, 1e-3f);
        EXPECT_NEAR(c->target.z, 30.0f + k.offset.z, 1e-3f);
        EXPECT_NEAR(c->direction.x, -k.offset.x / 500.0f, 1e-5f);
        EXPECT_NEAR(c->direction.y, -k.offset.y / 500.0f, 1e-5f);
        EXPECT_NEAR(c->direction.z, -k.offset.z / 500.0f, 1e-5f);
        BX_DeleteCamera(c);
    }
}

TEST(CameraView, DegenerateCamerasStayFinite)
{
    // Eye on its target, and a field of view of zero.
    Camera* c = LookingCamera(5.0f, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f);
    // A zero angle has a tangent of 0 and a zero distance cannot be normalised, so plain divisions
    // would give infinities or NaN in the matrices. The direction is expected to be zero instead.
    c->fieldofview = 0.0f;
    BX_UseCamera(c);
    for (int i = 0; i < 16; i++) EXPECT_TRUE(std::isfinite(BX_ViewMatrix.m[i])) << "element " << i;
    for (int i = 0; i < 16; i++) EXPECT_TRUE(std::isfinite(BX_ProjectionMatrix.m[i])) << "element " << i;
    EXPECT_EQ(c->direction.x, 0.0f);
    EXPECT_EQ(c->direction.y, 0.0f);
    EXPECT_EQ(c->direction.z, 0.0f);
    BX_DeleteCamera(c);
    EXPECT_EQ(BX_CurrentCamera, nullptr) << "a deleted current camera is no longer current";
}

TEST(CameraList, LinkedInOrderOnceEach)
{
    // The list may already hold cameras, so the test finds the present end and looks only at what
    // is added behind it.
    Camera* tail = BX_FirstCamera();
    while (tail != nullptr && tail->next != nullptr) tail = tail->next;
    Camera* a = BX_ResetCamera(BX_NewCamera());
    Camera* b = BX_ResetCamera(BX_NewCamera());
    Camera* c = BX_ResetCamera(BX_NewCamera());
    a->next = c;  // a stale link is cleared when linking
    BX_LinkCamera(a);
    BX_LinkCamera(b);
    BX_LinkCamera(c);
    BX_LinkCamera(a);  // already in the list: ignored, no ring
    // If the list was empty there is no tail to follow, and the first added camera is the head of
    // the list.
    Camera* first = tail == nullptr ? BX_FirstCamera() : tail->next;
    ASSERT_EQ(first, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, c);
    EXPECT_EQ(c->next, nullptr);
    // Cameras in the list belong to the engine: deleting one leaves the list intact.
    BX_DeleteCamera(b);
    // The deleted camera is still linked, and reading b->next is valid only because its memory was
    // not released.
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, c);
}

} // namespace
