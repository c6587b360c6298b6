// Entities: creation without keys, the segment-state setters, turning in the
// entity's own frame and re-orthonormalisation every 2000 turns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "model_fixture.h"
#include "world/bx_entity.h"
#include "world/bx_model.h"
#include "world/bx_pose.h"

namespace {

// BX_TransformPoint works on the global WorkPoint in place, so the point is loaded there first and
// the result read back from it. Each call overwrites what the last one left.
Vector3 Apply(const Matrix4& m, float x, float y, float z)
{
    WorkPoint = Vector3{x, y, z};
    BX_TransformPoint(m);
    return WorkPoint;
}

void ExpectIdentity(const Matrix4& m, const char* what)
{
    // In the flat array of 16 elements the diagonal sits at 0, 5, 10 and 15, the multiples of 5.
    // The comparison is exact, so it suits only matrices that were set to identity, not ones that
    // arrived there by rounding arithmetic.
    for (int i = 0; i < 16; i++) EXPECT_EQ(m.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << what << ", element " << i;
}

TEST(EntityMake, ModelWithoutKeysKeepsRestPositionsUnitScaleAndIdentity)
{
    Model* model = fixture::NewModel(2);
    fixture::SetRest(model->segments[0], 1.0f, 2.0f, 3.0f);
    fixture::SetRest(model->segments[1], -4.0f, 0.5f, 8.0f);
    Entity* e = BX_MakeEntity(model, "ondrelly");
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name, "ondrelly");
    EXPECT_EQ(e->model, model);
    EXPECT_EQ(e->scale.x, 1.0f);
    EXPECT_EQ(e->scale.z, 1.0f);
    EXPECT_EQ(e->position.x, 0.0f);
    EXPECT_EQ(e->turns, 0);
    EXPECT_EQ(e->flags, 0);
    ExpectIdentity(e->orientation, "orientation");
    const float rest[2][3] = {{1.0f, 2.0f, 3.0f}, {-4.0f, 0.5f, 8.0f}};
    for (int i = 0; i < 2; i++) {
        const SegmentState& s = e->states[i];
        EXPECT_EQ(s.position.x, rest[i][0]) << "segment " << i;
        EXPECT_EQ(s.position.y, rest[i][1]) << "segment " << i;
        EXPECT_EQ(s.position.z, rest[i][2]) << "segment " << i;
        EXPECT_EQ(s.scale.x, 1.0f) << "segment " << i;
        EXPECT_EQ(s.scale.y, 1.0f) << "segment " << i;
        EXPECT_EQ(s.billboardangle, 0.0f) << "segment " << i;
        ExpectIdentity(s.rotation, "segment rotation");
    }
    BX_DeleteEntity(e);
    BX_DeleteModel(model);
}

TEST(EntityMake, NullArgumentsAreSafe)
{
    EXPECT_EQ(BX_MakeEntity(nullptr, "x"), nullptr);
    Model* model = fixture::NewModel(0);
    // With no segments there is no state array at all, so the calls below must return before they
    // index it. Index 0 is already out of range here.
    Entity* e = BX_MakeEntity(model, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name, "");
    EXPECT_EQ(e->states, nullptr);
    BX_PoseEntity(e, 3);
    BX_TurnEntity(e, 1.0f, 2.0f, 3.0f);
    BX_MoveSegment(e, 0, 1.0f, 1.0f, 1.0f);
    BX_DeleteEntity(e);
    BX_DeleteEntity(nullptr);
    BX_TurnEntity(nullptr, 1.0f, 0.0f, 0.0f);
    BX_PoseEntity(nullptr, 0);
    BX_DeleteModel(model);
}

TEST(EntitySegments, SettersWriteOneStateAndIgnoreIndicesOutsideTheModel)
{
    Model* model = fixture::NewModel(2);
    Entity* e = BX_MakeEntity(model, "e");
    // The same move twice gives x = 1 + 1 = 2 and z = 3 + 3 = 6, while the placing that follows
    // replaces the sum instead of adding to it.
    BX_MoveSegment(e, 1, 1.0f, 2.0f, 3.0f);
    BX_MoveSegment(e, 1, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(e->states[1].position.x, 2.0f) << "moves add up";
    EXPECT_EQ(e->states[1].position.z, 6.0f);
    BX_PlaceSegment(e, 1, -1.0f, -2.0f, -3.0f);
    EXPECT_EQ(e->states[1].position.y, -2.0f);
    BX_ScaleSegment(e, 0, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(e->states[0].scale.z, 4.0f);
    EXPECT_EQ(e->states[1].scale.z, 1.0f);
    // These are one below the range, the segment count itself and a value far beyond. Afterwards
    // segment 0 must still be at 0 and segment 1 at the -1 it was placed at, so a stray 9 would
    // show.
    for (int32_t bad : {-1, 2, 1000}) {
        BX_MoveSegment(e, bad, 9.0f, 9.0f, 9.0f);
        BX_PlaceSegment(e, bad, 9.0f, 9.0f, 9.0f);
        BX_ScaleSegment(e, bad, 9.0f, 9.0f, 9.0f);
    }
    EXPECT_EQ(e->states[0].position.x, 0.0f);
    EXPECT_EQ(e->states[1].position.x, -1.0f);
    BX_SetEntityScale(e, 1.0f, 1.0f, 2.0f);
    EXPECT_EQ(e->scale.z, 2.0f);
    BX_DeleteEntity(e);
    BX_DeleteModel(model);
}

TEST(EntityTurn, TurnsActInTheEntitysOwnFrameBeforeItsOrientation)
{
    Model* model = fixture::NewModel(1);
    Entity* e = BX_MakeEntity(model, "e");
    // One turn: O = Rz x Rx x Ry x O, so a point turns about z first, then x, then y.
    // (0, 0, 1) -> about z: (0, 0, 1) -> about x (y towards z): (0, -1, 0) -> about y: (0, -1, 0).
    // (Turning about y first would give (0, 1, 0).)
    BX_TurnEntity(e, 90.0f, 90.0f, 90.0f);
    Vector3 p = Apply(e->orientation, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, -1.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    // (1, 0, 0) -> about z: (0, 1, 0) -> about x: (0, 0, 1) -> about y (z towards x): (1, 0, 0).
    p = Apply(e->orientation, 1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    // The entity goes but the model stays, since the second entity is made from it. The model is
    // deleted last because entities point to it.
    BX_DeleteEntity(e);

    // Two turns: the second acts before the first.
    e = BX_MakeEntity(model, "e");
    BX_TurnEntity(e, 0.0f, 0.0f, 90.0f);
    BX_TurnEntity(e, 90.0f, 0.0f, 0.0f);
    // (0, 1, 0) -> about x (second turn): (0, 0, 1) -> about z (first turn): (0, 0, 1).
    p = Apply(e->orientation, 0.0f, 1.0f, 0.0f);
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_NEAR(p.z, 1.0f, 1e-5f);
    // These are running sums of the angles asked for, per axis (0 is x, 2 is z), kept apart from
    // the matrix.
    EXPECT_EQ(e->turnedangles[0], 90.0f);
    EXPECT_EQ(e->turnedangles[2], 90.0f);
    BX_DeleteEntity(e);
    BX_DeleteModel(model);
}

TEST(EntityTurn, ReorthonormalisedAtTheFirstTurnAndEvery2000th)
{
    Model* model = fixture::NewModel(1);
    Entity* e = BX_MakeEntity(model, "e");
    // Stretches the third column (elements 2, 6 and 10) by half, so a unit column gets length 1.5
    // and a repair can be told from no repair.
    auto skew = [&] {
        for (int r = 0; r < 3; r++) e->orientation.m[4 * r + 2] *= 1.5f;
    };
    auto columnTwoLength = [&] {
        double len = 0.0;
        for (int r = 0; r < 3; r++) len += double(e->orientation.m[4 * r + 2]) * e->orientation.m[4 * r + 2];
        return std::sqrt(len);
    };

    skew();
    // Zero angles leave the orientation as it is, so a change in length can come only from the
    // repair. A new entity's counter is 0, which makes the first turn repair and set it to 2000.
    BX_TurnEntity(e, 0.0f, 0.0f, 0.0f);  // turn 1
    EXPECT_NEAR(columnTwoLength(), 1.0, 1e-6) << "repaired at the first turn";
    EXPECT_EQ(e->turns, 2000);

    // Turns 2 to 2000 are 1999 calls, each taking one off the counter: 2000 - 1999 = 1. The next
    // call finds 1, repairs and starts again from 2000.
    for (int i = 2; i <= 2000; i++) BX_TurnEntity(e, 0.0f, 0.0f, 0.0f);
    skew();
    EXPECT_EQ(e->turns, 1);
    BX_TurnEntity(e, 0.0f, 0.0f, 0.0f);  // turn 2001
    EXPECT_NEAR(columnTwoLength(), 1.0, 1e-6) << "repaired at turn 2001";
    EXPECT_EQ(e->turns, 2000);

    skew();
    BX_TurnEntity(e, 0.0f, 0.0f, 0.0f);  // turn 2002: left alone
    EXPECT_NEAR(columnTwoLength(), 1.5, 1e-5) << "not repaired between";
    BX_DeleteEntity(e);
    BX_DeleteModel(model);
}

TEST(EntityTurn, LongRunsOfSmallTurnsStayOrthonormal)
{
    Model* model = fixture::NewModel(1);
    Entity* e = BX_MakeEntity(model, "e");
    // Repairs fall at turns 1, 2001, 4001, 6001 and 8001, so the last 1999 turns run without one
    // and the lengths below include the drift they gather.
    for (int i = 0; i < 10000; i++) BX_TurnEntity(e, 0.5f, -0.7f, -3.1f);
    for (int c = 0; c < 3; c++) {
        double len = 0.0;
        for (int r = 0; r < 3; r++) len += double(e->orientation.m[4 * r + c]) * e->orientation.m[4 * r + c];
        EXPECT_NEAR(len, 1.0, 1e-3) << "column " << c;
    }
    // The sum is not wrapped to a full circle: 10000 x -3.1 = -31000.
    EXPECT_NEAR(e->turnedangles[2], -31000.0f, 5.0f) << "float sums of 10000 turns";
    BX_DeleteEntity(e);
    BX_DeleteModel(model);
}

} // namespace
