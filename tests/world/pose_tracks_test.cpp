// Keyframe posing: key pairs before, between and after keys, looping, linear
// and Kochanek-Bartels vector tracks, the Hermite weight cache, slerp and the
// rotation keys' absolute quaternions.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "model_fixture.h"
#include "world/bx_entity.h"
#include "world/bx_model.h"
#include "world/bx_pose.h"

namespace {

using fixture::VKey;

// One segment, one entity; the Model and Entity are released at the end.
struct Posed {
    Model* model = fixture::NewModel(1);
    Entity* entity = nullptr;
    Segment& segment() { return model->segments[0]; }
    // Set tracks, pivot and flags on the model first, as the entity may already be posed when this
    // returns. Call it once: a second call would overwrite the only pointer the destructor
    // releases.
    Entity* Make()
    {
        entity = BX_MakeEntity(model, "posed");
        return entity;
    }
    // Each call poses the entity again and overwrites its states, so the value is returned as a
    // copy and stays valid after the next pose.
    Vector3 PositionAt(int32_t frame)
    {
        BX_PoseEntity(entity, frame);
        return entity->states[0].position;
    }
    Vector3 ScaleAt(int32_t frame)
    {
        BX_PoseEntity(entity, frame);
        return entity->states[0].scale;
    }
    // Also runs when a failed ASSERT leaves the test early, which is why the tests have no cleanup
    // of their own. The entity goes before the model it was made from.
    ~Posed()
    {
        BX_DeleteEntity(entity);
        BX_DeleteModel(model);
    }
};

// Stands last in a key's braces, after frame and x, y, z. A key that leaves it out is a spline
// key.
constexpr uint8_t L = BX_KEY_LINEAR;

// Linear value = P0 + t (P1 - P0): frame 15 lies halfway from 100 to 40, so 100 + 0.5 * -60 = 70.
// With looping, only frames past the last key wrap: 25 becomes 5 and gives 50, while frame 20
// itself must give 40, not wrap to 0.
TEST(PoseLinear, BeforeBetweenAndAfterKeysWithAndWithoutLooping)
{
    struct Case { int32_t frame; float expected; bool loop; const char* what; };
    const Case cases[] = {
        {0, 0.0f, false, "at the first key"},
        {5, 50.0f, false, "between the first two keys"},
        {10, 100.0f, false, "at the middle key"},
        {15, 70.0f, false, "between the last two keys"},
        {20, 40.0f, false, "at the last key"},
        {25, 40.0f, false, "after the last key: held"},
        {100000, 40.0f, false, "far after: held"},
        {-7, 0.0f, false, "before the first key: the first key's value"},
        {20, 40.0f, true, "looping, at the last key"},
        {25, 50.0f, true, "looping, last + 5 poses frame 5"},
        {47, 70.0f, true, "looping, 47 mod 20 = 7"},
    };
    for (const Case& c : cases) {
        // A fresh model for each case, so the loop flag of one row cannot carry over into another.
        Posed p;
        fixture::SetPositionKeys(p.model, 0, {{0, 0, 0, 0, L}, {10, 100, 1, 0, L}, {20, 40, 2, 0, L}});
        if (c.loop) p.segment().flags |= BX_SEG_LOOP;
        p.Make();
        EXPECT_FLOAT_EQ(p.PositionAt(c.frame).x, c.expected) << c.what << " (frame " << c.frame << ")";
    }
}

TEST(PoseEdges, OneKeyTrackAndKeysAtTheSameFrame)
{
    {
        Posed p;
        fixture::SetScaleKeys(p.model, 0, {{4, 2, 3, 4}});  // a spline key: one key holds everywhere
        p.Make();
        for (int32_t f : {0, 3, 4, 9, 1000}) {
            const Vector3 s = p.ScaleAt(f);
            EXPECT_EQ(s.x, 2.0f) << "frame " << f;
            EXPECT_EQ(s.z, 4.0f) << "frame " << f;
        }
    }
    {
        Posed p;
        // The span between these keys is 0 frames, so t cannot come from a division by it. The
        // pair counts as t = 0, and frame 5, past both keys, still yields 1 and not the 9 of the
        // second key.
        fixture::SetPositionKeys(p.model, 0, {{0, 1, 1, 1}, {0, 9, 9, 9}});
        p.Make();
        EXPECT_EQ(p.PositionAt(0).x, 1.0f) << "t = 0: the first key's value";
        EXPECT_EQ(p.PositionAt(5).y, 1.0f);
    }
}

TEST(PoseEdges, LastKeyAtFrameZeroIsPosedAtCreationAndLoopsSafely)
{
    Posed p;
    fixture::SetPositionKeys(p.model, 0, {{0, 3, 4, 5}});
    fixture::SetScaleKeys(p.model, 0, {{0, 2, 2, 2}});
    // Wrapping takes the frame modulo the last key frame, which is 0 here; an integer modulo by 0
    // is undefined, so a zero length has to be handled apart.
    p.segment().flags |= BX_SEG_LOOP;
    // The case under test exists only if the key setters leave the last key frame at 0, so the
    // test stops here otherwise.
    ASSERT_EQ(p.model->lastkeyframe, 0);
    p.Make();
    // Read straight from the states, without PositionAt, because a pose call would hide an entity
    // left unposed by its creation.
    EXPECT_EQ(p.entity->states[0].position.x, 3.0f) << "posed at creation";
    EXPECT_EQ(p.entity->states[0].scale.y, 2.0f);
    EXPECT_EQ(p.PositionAt(17).z, 5.0f) << "looping over a zero-length track holds its key";
}

TEST(PoseEdges, PositionIsRelativeToThePivot)
{
    Posed p;
    p.segment().pivot = Vector3{1.0f, 2.0f, 3.0f};
    fixture::SetPositionKeys(p.model, 0, {{0, 10, 20, 30, L}, {10, 20, 20, 30, L}});
    p.Make();
    // Halfway the track gives (15, 20, 30); less the pivot (1, 2, 3) that is (14, 18, 27). These
    // values are exact in float, hence EXPECT_EQ.
    const Vector3 v = p.PositionAt(5);
    EXPECT_EQ(v.x, 14.0f);
    EXPECT_EQ(v.y, 18.0f);
    EXPECT_EQ(v.z, 27.0f);
}

TEST(PoseEdges, TrackNotStartingAtFrameZeroAndShorterTracksHoldTheirKeys)
{
    Posed p;
    fixture::SetPositionKeys(p.model, 0, {{10, 1, 0, 0}, {20, 2, 0, 0}, {30, 3, 0, 0}});
    // Ends at frame 60 while the position track ends at 30, so at frame 45 one holds and the other
    // still moves: 1 + 6 * 45 / 60 = 5.5.
    fixture::SetScaleKeys(p.model, 0, {{0, 1, 1, 1, L}, {60, 7, 1, 1, L}});
    p.Make();
    EXPECT_EQ(p.PositionAt(0).x, 1.0f) << "before the first key";
    EXPECT_EQ(p.PositionAt(10).x, 1.0f);
    EXPECT_FLOAT_EQ(p.PositionAt(20).x, 2.0f);
    EXPECT_FLOAT_EQ(p.PositionAt(45).x, 3.0f) << "past its own last key, the position track holds";
    EXPECT_FLOAT_EQ(p.ScaleAt(45).x, 5.5f) << "while the longer scale track goes on";
}

TEST(PoseEdges, ExtremeFrameNumbersStayDefined)
{
    Posed p;
    // The whole range spans 2^32 - 1 frames, and INT_MAX - INT_MIN overflows int32, as can a frame
    // minus its key. Differences therefore need a wider type before t is formed.
    fixture::SetPositionKeys(p.model, 0, {{INT_MIN, 1, 0, 0}, {0, 2, 0, 0}, {INT_MAX, 3, 0, 0}});
    fixture::SetRotationKeys(p.model, 0, {{INT_MIN, 0, 0, 1, 0}, {INT_MAX, 0, 0, 1, 90}});
    p.segment().flags |= BX_SEG_LOOP;
    p.Make();
    for (int32_t f : {INT_MIN, -1, 0, 1, INT_MAX}) {
        const Vector3 v = p.PositionAt(f);
        EXPECT_TRUE(std::isfinite(v.x)) << "frame " << f;
        // The keys run from 1 to 3, so a sound t keeps x in that range; the slack of 0.01 allows
        // for rounding over such long spans.
        EXPECT_GE(v.x, 0.99f) << "frame " << f;
        EXPECT_LE(v.x, 3.01f) << "frame " << f;
    }
}

// With zero TCB and even spacing both tangents equal the key difference d, and the weights h2 + h3
// + h4 add up to t, so the curve reduces to P0 + d t. Steps of 3 land mostly between keys: frame
// 12 gives y = -24.
TEST(PoseSpline, ZeroTcbOnEvenlySpacedCollinearKeysIsLinear)
{
    Posed p;
    fixture::SetPositionKeys(p.model, 0, {{0, 0, 0, 0}, {10, 10, -20, 5}, {20, 20, -40, 10}, {30, 30, -60, 15}});
    p.Make();
    for (int32_t f = 0; f <= 30; f += 3) {
        const Vector3 v = p.PositionAt(f);
        EXPECT_NEAR(v.x, float(f), 1e-4f) << "frame " << f;
        EXPECT_NEAR(v.y, -2.0f * f, 1e-4f) << "frame " << f;
        EXPECT_NEAR(v.z, 0.5f * f, 1e-4f) << "frame " << f;
    }
}

TEST(PoseSpline, HandComputedValues)
{
    struct Case { int32_t frame; float expected; const char* what; };
    {
        // Tension 1 at both keys: zero tangents, pure ease h2 = 3t^2 - 2t^3.
        Posed p;
        VKey k0{0, 0, 0, 0};
        VKey k1{10, 10, 0, 0};
        k0.tension = 1.0f;
        k1.tension = 1.0f;
        fixture::SetPositionKeys(p.model, 0, {k0, k1});
        p.Make();
        // At t = 0.2, h2 = 0.12 - 0.016 = 0.104, times 10 is 1.04. The ease is symmetric about the
        // middle, so t = 0.8 gives 10 - 1.04 = 8.96.
        const Case cases[] = {{2, 1.04f, "t = 0.2"}, {5, 5.0f, "t = 0.5"}, {8, 8.96f, "t = 0.8"}};
        for (const Case& c : cases) EXPECT_NEAR(p.PositionAt(c.frame).x, c.expected, 1e-5f) << c.what;
    }
    {
        // Keys 0, 10, 0 at frames 0, 10, 20, zero TCB, frame 15 (t = 0.5 between keys 1 and 2):
        // outgoing = (b0 d + a0 (P0 - Pp)) e0 = (-10 + 10) * 0.5 = 0,
        // incoming (last key) = (c1 + d1) d / 2 = -10,
        // value = 0.5 * 10 + 0.5 * 0 + 0.125 * 0 - 0.125 * -10 = 6.25.
        Posed p;
        fixture::SetPositionKeys(p.model, 0, {{0, 0, 0, 0}, {10, 10, 0, 0}, {20, 0, 0, 0}});
        p.Make();
        EXPECT_NEAR(p.PositionAt(15).x, 6.25f, 1e-5f);
        // Frame 5 (t = 0.5 between keys 0 and 1): outgoing (frame 0) = d = 10,
        // incoming = (d + (Pn - P1)) e1 = (10 - 10) * 0.5 = 0: value = 5 + 1.25 = 6.25.
        EXPECT_NEAR(p.PositionAt(5).x, 6.25f, 1e-5f);
        EXPECT_EQ(p.PositionAt(10).x, 10.0f) << "the spline passes through its keys";
    }
    {
        // Bias +1 and continuity at key 1 (frames 0, 10, 20, values 0, 10, 30),
        // frame 15: a0 = (1 + C)(1 + B)(1 - T) = 2 * 2 = 4 with C = 1, B = 1; b0 = 0.
        // e0 = 10 / 20 = 0.5; outgoing = (0 * 20 + 4 * 10) * 0.5 = 20.
        // incoming (last) = (c1 + d1) * 20 / 2 = 20. value = 0.5*10 + 0.5*30 + 0.125*20 - 0.125*20 = 20.
        Posed p;
        VKey k1{10, 10, 0, 0};
        k1.continuity = 1.0f;
        k1.bias = 1.0f;
        fixture::SetPositionKeys(p.model, 0, {{0, 0, 0, 0}, k1, {20, 30, 0, 0}});
        p.Make();
        EXPECT_NEAR(p.PositionAt(15).x, 20.0f, 1e-5f);
        // Both tangents equal the key difference of 20, so this span is a straight line too: 8.96
        // + 3.12 + 2.56 - 0.64 = 14, the same as 10 + 0.2 * 20.
        EXPECT_NEAR(p.PositionAt(12).x, 10.0f * 0.896f + 30.0f * 0.104f + 20.0f * (0.2f - 0.08f + 0.008f) +
                                            20.0f * (0.008f - 0.04f), 1e-4f) << "t = 0.2";
    }
}

TEST(PoseSpline, HermiteWeightsFollowEachTrackAndEachPose)
{
    // Two segments and two tracks each, at different t in one pose; every value
    // must match the same track posed alone.
    auto build = [](Model* m) {
        fixture::SetPositionKeys(m, 0, {{0, 0, 0, 0}, {10, 10, 0, 0}, {20, 0, 0, 0}});   // t 0.5 at 15
        fixture::SetScaleKeys(m, 0, {{0, 1, 1, 1}, {40, 5, 1, 1}});                       // t 0.375 at 15
        fixture::SetPositionKeys(m, 1, {{0, 0, 0, 0}, {12, 12, 0, 0}, {24, 0, 0, 0}});   // t 0.25 at 15
        fixture::SetScaleKeys(m, 1, {{0, 1, 1, 1}, {30, 3, 1, 1}});                       // t 0.5 at 15
    };
    Model* both = fixture::NewModel(2);
    build(both);
    Entity* e = BX_MakeEntity(both, "both");
    BX_PoseEntity(e, 15);
    // Copied out before the next pose, which overwrites the states.
    const float got[4] = {e->states[0].position.x, e->states[0].scale.x, e->states[1].position.x, e->states[1].scale.x};
    // Frame 3 puts the first track at t = 0.3 instead of 0.5, so weights kept from this pose would
    // show up in the comparison with got[0].
    BX_PoseEntity(e, 3);  // a pose at other t values in between
    BX_PoseEntity(e, 15);
    EXPECT_EQ(e->states[0].position.x, got[0]) << "a new pose starts with a fresh cache";

    // The same tracks, each alone in its own Model.
    const float h2 = 3.0f * 0.375f * 0.375f - 2.0f * 0.375f * 0.375f * 0.375f;
    const float h3 = 0.375f - 2.0f * 0.375f * 0.375f + 0.375f * 0.375f * 0.375f;
    const float h4 = 0.375f * 0.375f * 0.375f - 0.375f * 0.375f;
    // Two-key spline with zero TCB: both tangents are d = 4.
    EXPECT_NEAR(got[1], (1.0f - h2) * 1.0f + h2 * 5.0f + h3 * 4.0f + h4 * 4.0f, 1e-5f) << "scale track at t 0.375";
    EXPECT_NEAR(got[0], 6.25f, 1e-5f) << "position track at t 0.5";
    // Segment 1 position, t = 0.25 between keys 1 and 2 (12 -> 0), e0 = 0.5, outgoing 0, incoming -12.
    const float t = 0.25f;
    const float s2 = 3 * t * t - 2 * t * t * t;
    // Here s2 = 0.15625, so the value is 0.84375 * 12 + 0.046875 * 12 = 10.6875. Weights left over
    // from the scale track's t = 0.375 would miss it.
    EXPECT_NEAR(got[2], (1 - s2) * 12.0f + (t * t * t - t * t) * -12.0f, 1e-5f) << "position track at t 0.25";
    EXPECT_NEAR(got[3], 2.0f, 1e-5f) << "scale track at t 0.5 (1 -> 3, linear tangents)";
    BX_DeleteEntity(e);
    BX_DeleteModel(both);
}

TEST(PoseRotation, SlerpTakesTheShortWayAndHitsItsEnds)
{
    const Quaternion q = fixture::AxisAngle(0.0f, 0.0f, 1.0f, 90.0f);
    // q and -q are the same rotation, but their dot product is -1. Unless slerp flips one sign, it
    // divides by the sine of a half turn or sweeps through other rotations.
    const Quaternion minusq = {-q.x, -q.y, -q.z, -q.w};
    for (float t : {0.0f, 0.3f, 1.0f}) {
        const Quaternion r = BX_SlerpQuaternion(q, minusq, t, 0);
        Matrix4 m, expected;
        BX_QuaternionMatrix(r, m);
        BX_QuaternionMatrix(q, expected);
        // Matrices are compared, not quaternions: their elements are products of two components,
        // so an overall sign in r cancels out.
        for (int i = 0; i < 16; i++) EXPECT_NEAR(m.m[i], expected.m[i], 1e-5f) << "t " << t << ", element " << i;
    }
    const Quaternion id = {0.0f, 0.0f, 0.0f, 1.0f};
    const Quaternion half = BX_SlerpQuaternion(id, q, 0.5f, 0);
    const Quaternion q45 = fixture::AxisAngle(0.0f, 0.0f, 1.0f, 45.0f);
    EXPECT_NEAR(half.z, q45.z, 1e-6f);
    EXPECT_NEAR(half.w, q45.w, 1e-6f);
    // Nearly equal quaternions fall back to linear weights (no division by sin 0).
    const Quaternion same = BX_SlerpQuaternion(q, q, 0.5f, 0);
    EXPECT_FLOAT_EQ(same.z, q.z);
    EXPECT_FLOAT_EQ(same.w, q.w);
}

TEST(PoseRotation, QuaternionMatrixFollowsTheRowVectorConvention)
{
    // A 90-degree key about z, used with row vectors, carries x to -y.
    Matrix4 m;
    BX_QuaternionMatrix(fixture::AxisAngle(0.0f, 0.0f, 1.0f, 90.0f), m);
    // BX_TransformPoint takes its input from the global WorkPoint and leaves the result there, so
    // it must be set before each call.
    WorkPoint = Vector3{1.0f, 0.0f, 0.0f};
    BX_TransformPoint(m);
    EXPECT_NEAR(WorkPoint.x, 0.0f, 1e-6f);
    EXPECT_NEAR(WorkPoint.y, -1.0f, 1e-6f);
    // Unnormalised quaternions give the same rotation; zero gives the identity.
    Matrix4 scaled;
    const Quaternion q = fixture::AxisAngle(0.0f, 0.0f, 1.0f, 90.0f);
    // Tripling the components makes the squared length 9, so the conversion has to divide by it to
    // match m. The zero quaternion further down has no length to divide by and needs its own case.
    BX_QuaternionMatrix(Quaternion{3 * q.x, 3 * q.y, 3 * q.z, 3 * q.w}, scaled);
    for (int i = 0; i < 16; i++) EXPECT_NEAR(scaled.m[i], m.m[i], 1e-5f) << "element " << i;
    BX_QuaternionMatrix(Quaternion{0, 0, 0, 0}, m);
    // Indices 0, 5, 10 and 15 are the diagonal of the 4x4 matrix.
    for (int i = 0; i < 16; i++) EXPECT_EQ(m.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << "element " << i;
}

TEST(PoseRotation, AbsoluteKeysAccumulateOnceAndTrackIsSlerped)
{
    Posed p;
    // Each key's angle is relative to the key before it, so 0, 45 and 45 add up to absolute
    // rotations of 0, 45 and 90 degrees.
    fixture::SetRotationKeys(p.model, 0, {{0, 0, 0, 1, 0}, {10, 0, 0, 1, 45}, {20, 0, 0, 1, 45}});
    p.Make();
    const Quaternion q90 = fixture::AxisAngle(0.0f, 0.0f, 1.0f, 90.0f);
    const RotationKey& last = p.segment().rotationkeys[2];
    EXPECT_NEAR(last.absolute.z, q90.z, 1e-6f);
    EXPECT_NEAR(last.absolute.w, q90.w, 1e-6f);
    // Must rebuild the absolutes from the relative rotations; accumulating onto the stored ones
    // would turn past 90 degrees.
    BX_PrepareRotationKeys(p.model);
    EXPECT_NEAR(p.segment().rotationkeys[2].absolute.z, q90.z, 1e-6f) << "preparing again gives the same";

    struct Case { int32_t frame; double degrees; };
    // Slerp turns evenly between absolute keys: frame 15 is 45 + 0.5 * 45 = 67.5. Frame 99 holds
    // the last key, as the segment does not loop.
    for (const Case& c : {Case{0, 0.0}, Case{5, 22.5}, Case{10, 45.0}, Case{15, 67.5}, Case{20, 90.0}, Case{99, 90.0}}) {
        BX_PoseEntity(p.entity, c.frame);
        const Matrix4& r = p.entity->states[0].rotation;
        const double rad = c.degrees * 3.14159265358979323846 / 180.0;
        EXPECT_NEAR(r.m[0], std::cos(rad), 1e-5) << "frame " << c.frame;
        // The minus sign sits in the first row because points are row vectors: x is carried to
        // (cos, -sin, 0).
        EXPECT_NEAR(r.m[1], -std::sin(rad), 1e-5) << "frame " << c.frame;
        EXPECT_NEAR(r.m[4], std::sin(rad), 1e-5) << "frame " << c.frame;
        EXPECT_NEAR(r.m[10], 1.0, 1e-6) << "frame " << c.frame;
    }
}

} // namespace
