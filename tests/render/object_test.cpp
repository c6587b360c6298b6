// Entity transform (hierarchy, culling, projection, outcodes, normals,
// billboards) and entity draw (light directions, polygon operation).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "device/bx_device.h"
#include "render/bx_frame.h"
#include "render/bx_object.h"
#include "render_support.h"
#include "world/bx_entity.h"
#include "world/bx_light.h"
#include "world/bx_math.h"

namespace {

// Fills the screen vertices before a transform. A field that still holds its value afterwards,
// such as x = -7 or z = -99, shows that the transform did not write it.
const ScreenVertex kSentinel = [] {
    ScreenVertex v{};
    v.x = -7.0f;
    v.y = -7.0f;
    v.outcode = 0x55;
    v.z = -99.0f;
    return v;
}();

class ObjectTest : public ::testing::Test {
protected:
    // The fixture owns the model and the entity built on it. Make sets both, and a test that calls
    // Make a second time has to delete the first pair itself.
    Model* model = nullptr;
    Entity* entity = nullptr;
    void SetUp() override { ResetPipeline(); }
    void TearDown() override
    {
        // The entity was made from the model, so it goes first and never outlives what it refers
        // to.
        BX_DeleteEntity(entity);
        BX_DeleteModel(model);
    }
    void Make(Model* m)
    {
        model = m;
        entity = BX_MakeEntity(model, "test");
        // A failed ASSERT in a helper leaves just the helper: the test is marked as failed but
        // goes on after the call to Make.
        ASSERT_NE(nullptr, entity);
        for (std::int32_t s = 0; s < model->segmentcount; ++s) {
            for (std::int32_t i = 0; i < model->segments[s].vertexcount; ++i) {
                model->segments[s].screenvertices[i] = kSentinel;
            }
        }
    }
    ScreenVertex& sv(int segment, int i) { return model->segments[segment].screenvertices[i]; }
};

TEST_F(ObjectTest, NearBoundaryAndPlaneEdgesOfTheProjection)
{
    // nextafter gives the largest float below 1, so vertices 0 and 1 are one float step apart
    // across the near plane. BX_SEG_NOCULL keeps the segment from being culled as a whole, so each
    // vertex gets its own outcode.
    Make(MakeModel({{0, 0, 1.0f, 0, 0, 0}, {0, 0, std::nextafter(1.0f, 0.0f), 0, 0, 0}, {5, 0, 5, 0, 0, 0},
                    {5.001f, 0, 5, 0, 0, 0}, {0, -5, 5, 0, 0, 0}, {0, 0, 1000, 0, 0, 0}, {0, 0, 1000.5f, 0, 0, 0}},
                   {}, BX_SEG_NOCULL));
    BX_TransformEntity(entity);
    EXPECT_EQ(0, sv(0, 0).outcode) << "z exactly at near is inside";
    // A point on the view axis lands on the screen centre, whose x is 320.4.
    EXPECT_FLOAT_EQ(320.4f, sv(0, 0).x);
    EXPECT_EQ(BX_OUT_NEAR, sv(0, 1).outcode) << "slightly nearer: outcode 32 only";
    EXPECT_EQ(-7.0f, sv(0, 1).x) << "not projected";
    EXPECT_EQ(0, sv(0, 2).outcode) << "camX = z is inside";
    EXPECT_EQ(BX_OUT_RIGHT, sv(0, 3).outcode);
    EXPECT_EQ(0, sv(0, 4).outcode) << "camY = -z is inside";
    EXPECT_EQ(0, sv(0, 5).outcode) << "z = far is inside";
    EXPECT_EQ(BX_OUT_FAR, sv(0, 6).outcode);
    EXPECT_EQ(BX_LIT_NONE, sv(0, 0).litMaterial);
    EXPECT_FLOAT_EQ(0.2f, sv(0, 2).oow);
    // After the transform oow and its second copy oow0 agree exactly; nothing has scaled either of
    // them yet.
    EXPECT_EQ(sv(0, 2).oow, sv(0, 2).oow0);
}

TEST_F(ObjectTest, AcceleratorSnapsToSixteenthsOfAPixel)
{
    // The coordinates are chosen to project off the 1/16 grid; a point that already lay on it
    // would not show the snapping.
    Make(MakeModel({{0.3337f, 0.2719f, 3.1f, 0, 0, 0}}, {}, BX_SEG_NOCULL));
    BX_TransformEntity(entity);
    const ScreenVertex plain = sv(0, 0);
    // The first transform gave the unsnapped position. Changing the device kind is the one
    // difference before the second.
    BX_DeviceRecord.kind = BX_DEVICE_GLIDE;
    BX_TransformEntity(entity);
    const ScreenVertex snapped = sv(0, 0);
    // A multiple of 1/16 becomes a whole number when multiplied by 16, and that product is exact
    // in float, so equality is a fair test.
    EXPECT_EQ(snapped.x * 16.0f, std::floor(snapped.x * 16.0f)) << snapped.x;
    EXPECT_EQ(snapped.y * 16.0f, std::floor(snapped.y * 16.0f)) << snapped.y;
    // The biased centre is itself rounded to 1/16: two roundings of 1/32 at most.
    EXPECT_NEAR(plain.x, snapped.x, 1.0f / 16.0f);
    EXPECT_NEAR(plain.y, snapped.y, 1.0f / 16.0f);
    const float dx = 320.1f * plain.camX * plain.oow;
    // 786432 is 3 x 2^18; between 2^19 and 2^20 neighbouring floats are 1/16 apart, so the
    // addition itself rounds to that grid. The centre is added to the bias first: 320.4 becomes
    // 320.375. volatile forces the sum into a float, so no extra precision survives and the bias
    // cannot be folded away.
    const volatile float sum = dx + (320.4f + 786432.0f);
    EXPECT_EQ(sum - 786432.0f, snapped.x);
}

TEST_F(ObjectTest, SphereNearerThanNearIsCulledButItsChildrenAreWalked)
{
    // Segment 0 lies behind the eye; its child (segment 1) in front.
    Model* m = MakeSegments(2, {{-1, -1, -5, 0, 0, 0}, {1, 1, -3, 0, 0, 0}}, {0, BX_SEG_CHILD});
    m->segments[0].firstchild = &m->segments[1];
    // Both segments start with the same vertices; moving these from z = -5 and -3 to 5 and 7 puts
    // the child in front of the eye.
    for (Vertex* v = m->segments[1].vertices; v != m->segments[1].vertices + 2; ++v) v->z += 10.0f;
    // The spheres used for culling come from the vertices, so they must be computed again after
    // the move. Otherwise the child would be judged by its old place behind the eye.
    BX_ComputeModelBounds(m);
    Make(m);
    BX_TransformEntity(entity);
    EXPECT_FALSE(model->segments[0].flags & BX_SEG_VISIBLE);
    EXPECT_EQ(kSentinel.z, sv(0, 0).z) << "culled segment's vertices are not touched";
    EXPECT_TRUE(model->segments[1].flags & BX_SEG_VISIBLE);
    EXPECT_FLOAT_EQ(5.0f, sv(1, 0).z);

    model->segments[0].flags |= BX_SEG_NOCULL;
    BX_TransformEntity(entity);
    EXPECT_TRUE(model->segments[0].flags & BX_SEG_VISIBLE) << "flag 0x80 is never culled";
    // Being exempt from culling does not make the vertices visible: at z = -5 they are now
    // processed, but get the near bit.
    EXPECT_EQ(BX_OUT_NEAR, sv(0, 0).outcode);
}

TEST_F(ObjectTest, FrozenEntityKeepsTheLastTransform)
{
    Make(MakeModel({{0, 0, 5, 0, 0, 0}}, {}, BX_SEG_NOCULL));
    BX_TransformEntity(entity);
    const float x = sv(0, 0).x;
    // The position changes before the freeze flag is set, so an unchanged x shows that the whole
    // transform was skipped. Once the flag is cleared the same position takes effect.
    entity->position.x = 3.0f;
    entity->flags |= BX_ENTITY_FROZEN;
    BX_TransformEntity(entity);
    EXPECT_EQ(x, sv(0, 0).x);
    entity->flags = 0;
    BX_TransformEntity(entity);
    EXPECT_NE(x, sv(0, 0).x);
}

TEST_F(ObjectTest, EntityScaleOrientationPositionAndSegmentPivot)
{
    Make(MakeModel({{1, 0, 0, 0, 0, 0}}, {}, BX_SEG_NOCULL));
    // Scale, orientation and position apply in that order: if the scale came last, the distance of
    // 10 would be doubled too.
    BX_SetEntityScale(entity, 2.0f, 2.0f, 2.0f);
    BX_RotationMatrix(entity->orientation, 0.0f, 90.0f, 0.0f);
    entity->position = Vector3{0, 0, 10};
    BX_TransformEntity(entity);
    // (1, 0, 0) scaled to (2, 0, 0), turned about y, moved 10 along z.
    Matrix4 turn;
    BX_RotationMatrix(turn, 0.0f, 90.0f, 0.0f);
    // Points are row vectors: (1, 0, 0) picks the first row of the matrix, so the turned x axis is
    // m[0], m[1], m[2].
    EXPECT_NEAR(2.0f * turn.m[0], sv(0, 0).camX, 1e-5f);
    EXPECT_NEAR(10.0f + 2.0f * turn.m[2], sv(0, 0).z, 1e-5f);

    // A segment rotating 180 degrees about z around its pivot (1, 0, 0) keeps
    // the pivot in place.
    BX_SetEntityScale(entity, 1.0f, 1.0f, 1.0f);
    BX_IdentityMatrix(entity->orientation);
    // The vertex sits exactly on the pivot. Turned about the origin instead, it would land at x =
    // -1.
    model->segments[0].pivot = Vector3{1, 0, 0};
    BX_RotationMatrix(entity->states[0].rotation, 0.0f, 0.0f, 180.0f);
    BX_TransformEntity(entity);
    EXPECT_NEAR(1.0f, sv(0, 0).camX, 1e-5f);
    EXPECT_NEAR(0.0f, sv(0, 0).camY, 1e-5f);
}

TEST_F(ObjectTest, NormalsRotateByEachSegmentsOwnAccumulatedRotation)
{
    // BX_SEG_NORMALS asks for rotated normals. BX_SEG_NOCULL makes sure all three segments are
    // processed whatever their bounds.
    const std::int32_t n = BX_SEG_NORMALS | BX_SEG_NOCULL;
    Model* m = MakeSegments(3, {{0, 0, 5, 1024, 0, 0}}, {n, n | BX_SEG_CHILD, n | BX_SEG_CHILD});
    // Segment 1 is the child of segment 0, and segment 2 follows as its sibling. Segment 2 must
    // therefore start again from the parent's rotation, not from that of segment 1.
    m->segments[0].firstchild = &m->segments[1];
    m->segments[1].nextsibling = &m->segments[2];
    Make(m);
    BX_RotationMatrix(entity->states[0].rotation, 0.0f, 0.0f, 90.0f);   // parent: x -> y
    BX_RotationMatrix(entity->states[1].rotation, 0.0f, 90.0f, 0.0f);
    BX_RotationMatrix(entity->states[2].rotation, 0.0f, 0.0f, 90.0f);   // child 2: x -> y -> -x
    BX_TransformEntity(entity);
    // Normals are 16-bit integers with 1024 for length 1. They are read after the whole walk, so a
    // rotation left over from another segment would show here.
    const std::int16_t* parent = model->segments[0].vertices[0].rotatednormal;
    const std::int16_t* first = model->segments[1].vertices[0].rotatednormal;
    const std::int16_t* second = model->segments[2].vertices[0].rotatednormal;
    // Quarter turns in float leave residues of a few 1e-8: allow one unit.
    EXPECT_NEAR(0, parent[0], 1);
    // abs leaves the sense of a single quarter turn open. The second child needs no abs: two equal
    // quarter turns give -x in either sense.
    EXPECT_NEAR(1024, std::abs(parent[1]), 1) << "the parent uses its own rotation, not its last child's";
    EXPECT_NEAR(-1024, second[0], 1) << "two quarter turns about z";
    EXPECT_NEAR(0, second[1], 1);
    EXPECT_NEAR(0, first[0], 1) << "a turn about y, then about z: the normal ends on z";
    EXPECT_NEAR(0, first[1], 1);
    EXPECT_NEAR(1024, std::abs(first[2]), 1);
}

TEST_F(ObjectTest, BillboardCornersTakeTheCentreDepthAndTurnWithRoll)
{
    // Vertex 0 is the centre at depth 10; the other four are offsets from it, 2 to the sides and 1
    // up and down, so wide and narrow corners can be told apart after a roll.
    Make(MakeModel({{0, 0, 10, 0, 0, 0}, {2, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, {-2, 0, 0, 0, 0, 0}, {0, -1, 0, 0, 0, 0}},
                   {}, BX_SEG_BILLBOARD));
    // The half extent is set by hand to the distance of the farthest corner, 2, so the culling
    // bounds cover the billboard at any roll.
    model->segments[0].halfextent = 2.0f;
    BX_TransformEntity(entity);
    ASSERT_TRUE(model->segments[0].flags & BX_SEG_VISIBLE);
    EXPECT_EQ(kSentinel.x, sv(0, 0).x) << "the centre is not projected";
    // The offsets have z = 0, so each corner must take its depth from the centre.
    for (int j = 1; j <= 4; ++j) EXPECT_FLOAT_EQ(10.0f, sv(0, j).z) << "corner " << j;
    EXPECT_FLOAT_EQ(2.0f, sv(0, 1).camX);
    EXPECT_NEAR(0.0f, sv(0, 1).camY, 1e-6f);

    // The centre lies on the view axis, so the roll leaves it in place and any change seen below
    // comes from turning the corners.
    g_camera.roll = 90.0f;
    BX_TransformEntity(entity);
    EXPECT_NEAR(0.0f, sv(0, 1).camX, 1e-5f);
    EXPECT_NEAR(2.0f, std::fabs(sv(0, 1).camY), 1e-5f) << "a quarter roll turns the wide corner upright";
    EXPECT_NEAR(1.0f, std::fabs(sv(0, 2).camX), 1e-5f);

    entity->position.x = 100.0f;  // far to the right: culled by the view volume
    BX_TransformEntity(entity);
    // At depth 10 the volume reaches 10 to each side, so a centre 100 off the axis with half
    // extent 2 is outside whichever way the roll turns it.
    EXPECT_FALSE(model->segments[0].flags & BX_SEG_VISIBLE);
}

TEST_F(ObjectTest, CyclicAndLongLinkChainsTerminate)
{
    Model* m = MakeSegments(3, {{0, 0, 5, 0, 0, 0}}, {BX_SEG_NOCULL, BX_SEG_NOCULL | BX_SEG_CHILD, BX_SEG_NOCULL | BX_SEG_CHILD});
    m->segments[0].firstchild = &m->segments[1];
    m->segments[1].nextsibling = &m->segments[2];
    m->segments[2].nextsibling = &m->segments[1];
    // The links now hold two loops: segments 1 and 2 are each other's siblings, and segment 2 has
    // the root as its child. The walk must end and still reach all three.
    m->segments[2].firstchild = &m->segments[0];
    Make(m);
    BX_TransformEntity(entity);
    for (int s = 0; s < 3; ++s) EXPECT_TRUE(model->segments[s].flags & BX_SEG_VISIBLE) << "segment " << s;

    // The second Make overwrites both pointers, so the first pair is deleted here; TearDown frees
    // the second.
    BX_DeleteEntity(entity);
    BX_DeleteModel(model);
    // With so many siblings, a walk that went one call deeper for each link could run out of
    // stack.
    const std::int32_t count = 20000;
    std::vector<std::int32_t> flags(count, BX_SEG_NOCULL | BX_SEG_CHILD);
    flags[0] = BX_SEG_NOCULL;
    m = MakeSegments(count, {{0, 0, 5, 0, 0, 0}}, flags);
    // The bound i + 1 < count leaves the last segment without a sibling, so this chain is long but
    // has an end.
    for (std::int32_t i = 0; i + 1 < count; ++i) m->segments[i].nextsibling = &m->segments[i + 1];
    Make(m);
    BX_TransformEntity(entity);
    EXPECT_TRUE(model->segments[count - 1].flags & BX_SEG_VISIBLE);
    EXPECT_FLOAT_EQ(5.0f, sv(count - 1, 0).z);
}

// Records drawn segments by their polygon array, whose address identifies the segment. The list is
// global because drawPolygons takes a plain function, so a test clears it before drawing.
std::vector<Polygon*> g_drawnSegments;
void RecordDraw(Polygon* polygons, Vertex*, ScreenVertex*, std::int32_t)
{
    g_drawnSegments.push_back(polygons);
}

TEST_F(ObjectTest, DrawSetsSegmentLightDirectionsAndCallsThePolygonOperation)
{
    Model* m = MakeSegments(2, {{0, 0, 5, 0, 0, 0}}, {BX_SEG_NOCULL, 0});
    // With a half extent of 0 the culling sphere is a single point. Vertices and centre are then
    // moved to z = -50 by hand, since the bounds are not computed again after Make.
    m->segments[1].halfextent = 0.0f;
    Make(m);
    for (Vertex* v = model->segments[1].vertices; v != model->segments[1].vertices + 1; ++v) v->z = -50.0f;
    model->segments[1].centre.z = -50.0f;
    BX_RotationMatrix(entity->states[0].rotation, 0.0f, 90.0f, 0.0f);
    entity->states[0].position = Vector3{0, 0, 0};
    BX_TransformEntity(entity);
    ASSERT_FALSE(model->segments[1].flags & BX_SEG_VISIBLE);

    // The lights are filled in after BX_TransformEntity, because the transform itself collects
    // lights into BX_FrameLights.
    BX_FrameLights.count = 3;
    Light* lights = BX_FrameLights.lights;
    lights[0].on = 1;
    lights[0].type = BX_LIGHT_DIRECTION;
    lights[0].position = Vector3{0, 0, 100};
    lights[1] = lights[0];
    lights[1].type = BX_LIGHT_POINT;
    // The 7 here and the 9 below are markers: they must come through the draw unchanged, for a
    // point light and for a light of zero length.
    lights[1].direction[0] = 7;
    lights[2] = lights[0];
    lights[2].position = Vector3{0, 0, 0};  // at the origin: direction kept
    lights[2].direction[0] = 9;
    g_drawnSegments.clear();
    BX_Device.drawPolygons = RecordDraw;
    BX_DrawEntity(entity);
    ASSERT_EQ(1u, g_drawnSegments.size()) << "only the visible segment is drawn";
    EXPECT_EQ(model->segments[0].polygons, g_drawnSegments[0]);
    // The light along world z, seen in the axes of a segment turned about y.
    const float* w = model->segments[0].worldmatrix.m;
    // Each row of the matrix is a segment axis in world space, so the z entries m[2], m[6] and
    // m[10] are the light's share along each axis. The result has length 1024, so the light's own
    // length of 100 drops out.
    EXPECT_NEAR(1024.0f * w[2], lights[0].direction[0], 1.0f);
    EXPECT_NEAR(1024.0f * w[6], lights[0].direction[1], 1.0f);
    EXPECT_NEAR(1024.0f * w[10], lights[0].direction[2], 1.0f);
    EXPECT_NEAR(1024, std::abs(lights[0].direction[0]), 1) << "a turn about y brings world z onto the segment's x";
    EXPECT_EQ(7, lights[1].direction[0]) << "point lights are left alone";
    EXPECT_EQ(9, lights[2].direction[0]) << "zero length keeps the previous direction";

    entity->flags |= BX_ENTITY_HIDDEN;
    BX_DrawEntity(entity);
    // The count stays at 1 from the first draw: the hidden entity adds no call although segment 0
    // is still marked visible.
    EXPECT_EQ(1u, g_drawnSegments.size());
}

TEST_F(ObjectTest, AttachedLightsAreCarriedAndCollected)
{
    Make(MakeModel({{0, 0, 5, 0, 0, 0}}, {}, BX_SEG_NOCULL));
    // Room for one light is made first; count, position and the on state are set afterwards.
    BX_InitLights(&model->segments[0].lights, 1);
    model->segments[0].lights.count = 1;
    BX_SetLightPosition(&model->segments[0].lights, 0, 1, 2, 3);
    BX_LightOn(&model->segments[0].lights, 0);
    entity->position = Vector3{10, 0, 0};
    BX_TransformEntity(entity);
    ASSERT_EQ(1, BX_FrameLights.count);
    // The light at (1, 2, 3) in the segment moves with the entity by (10, 0, 0), so x becomes 11
    // and z stays 3.
    EXPECT_FLOAT_EQ(11.0f, BX_FrameLights.lights[0].cameraposition.x);
    EXPECT_FLOAT_EQ(3.0f, BX_FrameLights.lights[0].cameraposition.z);
}

} // namespace
