// A model with a segment hierarchy and keyframe tracks, loaded from a model
// file and posed with BX_PoseEntity, shows its parent and child where the
// posed world positions project to. The positions are worked out here from
// the keys alone: rotation tracks about z, so a slerp between two keys is the
// turn by the interpolated angle; two-key position tracks with zero tension,
// continuity and bias, whose Hermite curve is the straight line between them.
#include <cmath>

#include "e2e_support.h"
#include "device/bx_methods.h"
#include "world/bx_pose.h"

namespace {

using e2e::Blob;
using e2e::Expect;
using e2e::FindShown;
using e2e::Rgb;
using e2e::Screen;
using e2e::Vec;

constexpr double kDegree = 3.14159265358979323846 / 180.0;
constexpr float kBodyHalf = 10.0f, kArmHalf = 6.0f;
const Vec kArmPivot{50, 0, 0};

bxo::RotationKey TurnZ(int frame, double degrees)
{
    bxo::RotationKey k;
    k.frame = frame;
    k.q[0] = 0;
    k.q[1] = 0;
    k.q[2] = static_cast<float>(std::sin(degrees * kDegree * 0.5));
    k.q[3] = static_cast<float>(std::cos(degrees * kDegree * 0.5));
    return k;
}

bxo::VectorKey At(int frame, float x, float y, float z)
{
    bxo::VectorKey k;
    k.frame = frame;
    k.value[0] = x;
    k.value[1] = y;
    k.value[2] = z;
    return k;
}

void Square(bxo::Segment& s, float cx, float cy, float half, std::uint16_t material)
{
    const int a = s.vertex(cx - half, cy - half, 0), b = s.vertex(cx + half, cy - half, 0);
    const int c = s.vertex(cx + half, cy + half, 0), d = s.vertex(cx - half, cy + half, 0);
    s.triangle(a, b, c, material).twoSided(material);
    s.triangle(a, c, d, material).twoSided(material);
}

// The turn of a unit quaternion (0, 0, sin h, cos h), h = degrees / 2, as the
// engine's quaternion matrix applies it to a row vector.
Vec TurnedZ(Vec p, double degrees)
{
    const double h = degrees * kDegree * 0.5;
    const double z = std::sin(h), w = std::cos(h), s = 2.0;
    const double m00 = 1 - s * z * z, m01 = -s * w * z, m10 = s * w * z, m11 = 1 - s * z * z;
    return Vec{p.x * m00 + p.y * m10, p.x * m01 + p.y * m11, p.z};
}

Vec Add(Vec a, Vec b) { return Vec{a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec Minus(Vec a, Vec b) { return Vec{a.x - b.x, a.y - b.y, a.z - b.z}; }

// Posed world position of a model-space point of each segment at frame f.
// Body: keys 0 / 10 / 20 turning by 45 degrees each (absolute 0, 45, 90) and
// moving from (-40, 0, 0) to (40, 0, 0); pivot at the origin.
double BodyAngle(int f) { return 4.5 * f; }
Vec BodyPlace(int f) { return Vec{-40.0 + 80.0 * f / 20.0, 0, 0}; }
Vec BodyWorld(Vec p, int f) { return Add(TurnedZ(p, BodyAngle(f)), BodyPlace(f)); }
// Arm (child of the body): keys 0 / 20 turning by -90 degrees, its pivot
// moving from (50, 0, 0) to (50, 30, 0) in the body's frame.
Vec ArmWorld(Vec p, int f)
{
    const Vec inBody = Add(TurnedZ(Minus(p, kArmPivot), -90.0 * f / 20.0), Vec{50, 30.0 * f / 20.0, 0});
    return BodyWorld(inBody, f);
}

// Screen area of a posed square (its projection is a parallelogram).
double ProjectedArea(double half, const std::function<Vec(Vec)>& world, Vec centre)
{
    const Screen a = Expect(world(Vec{centre.x - half, centre.y - half, 0}));
    const Screen b = Expect(world(Vec{centre.x + half, centre.y - half, 0}));
    const Screen d = Expect(world(Vec{centre.x - half, centre.y + half, 0}));
    return std::fabs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y));
}

bool IsRed(Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; }
bool IsGreen(Rgb c) { return c.g > 200 && c.r < 60 && c.b < 60; }

class PosedHierarchy : public e2e::EngineTest {
protected:
    Entity* entity = nullptr;

    void SetUp() override
    {
        EngineTest::SetUp();
        if (HasFatalFailure()) return;
        bxo::ModelFile file;
        file.name = "jointed";
        const std::uint16_t red = file.material("BODY", T_CFLAT);
        file.materials[red].colour = std::array<float, 4>{255, 0, 0, 255};
        const std::uint16_t green = file.material("ARM", T_CFLAT);
        file.materials[green].colour = std::array<float, 4>{0, 255, 0, 255};

        bxo::Segment& body = file.segment("body");
        body.flags = 0;
        Square(body, 0, 0, kBodyHalf, red);
        body.pivot = bxo::Vec3{0, 0, 0};
        body.restPosition(0, 0, 0);
        body.links = std::array<std::int32_t, 3>{1, -1, -1};
        body.rotationkeys = {TurnZ(0, 0), TurnZ(10, 45), TurnZ(20, 45)};
        body.positionkeys = {At(0, -40, 0, 0), At(20, 40, 0, 0)};

        bxo::Segment& arm = file.segment("arm");
        arm.flags = BX_SEG_CHILD;
        Square(arm, static_cast<float>(kArmPivot.x), 0, kArmHalf, green);
        arm.pivot = bxo::Vec3{50, 0, 0};
        arm.restPosition(0, 0, 0);
        arm.links = std::array<std::int32_t, 3>{-1, -1, -1};
        arm.rotationkeys = {TurnZ(0, 0), TurnZ(20, -90)};
        arm.positionkeys = {At(0, 50, 0, 0), At(20, 50, 30, 0)};

        Model* model = Load(file, "jointed.bxo");
        ASSERT_NE(nullptr, model);
        ASSERT_EQ(2, model->segmentcount);
        ASSERT_EQ(20, model->lastkeyframe);
        entity = Make(model, "jointed");
        ASSERT_NE(nullptr, entity);
    }

    // Renders the entity posed at frame f and checks both segments' pixels.
    void ExpectPosedAt(int f)
    {
        BX_PoseEntity(entity, f);
        RenderFrame({entity});
        const auto arm = [f](Vec p) { return ArmWorld(p, f); };
        const auto body = [f](Vec p) { return BodyWorld(p, f); };
        const Screen armCentre = Expect(arm(kArmPivot));
        const Screen bodyCentre = Expect(body(Vec{0, 0, 0}));

        const Blob green = FindShown(IsGreen);
        const double armArea = ProjectedArea(kArmHalf, arm, kArmPivot);
        EXPECT_NEAR(armArea, green.count, armArea * 0.15) << "frame " << f << ": pixels of the arm";
        EXPECT_NEAR(armCentre.x, green.x, 1.0) << "frame " << f << ": centre of the arm's pixels";
        EXPECT_NEAR(armCentre.y, green.y, 1.0) << "frame " << f << ": centre of the arm's pixels";

        const Blob red = FindShown(IsRed);
        const double bodyArea = ProjectedArea(kBodyHalf, body, Vec{0, 0, 0});
        EXPECT_NEAR(bodyArea, red.count, bodyArea * 0.15) << "frame " << f << ": pixels of the body";
        EXPECT_NEAR(bodyCentre.x, red.x, 1.0) << "frame " << f << ": centre of the body's pixels";
        EXPECT_NEAR(bodyCentre.y, red.y, 1.0) << "frame " << f << ": centre of the body's pixels";
    }
};

TEST_F(PosedHierarchy, ChildFollowsItsOwnKeysAndItsParentsPose)
{
    ExpectPosedAt(5);
    const Screen before = Expect(ArmWorld(kArmPivot, 5));

    ExpectPosedAt(15);
    const Screen after = Expect(ArmWorld(kArmPivot, 15));
    ASSERT_GT(std::hypot(after.x - before.x, after.y - before.y), 4 * kArmHalf) << "the poses lie apart";
    const Rgb old = e2e::Shown(static_cast<int>(before.x), static_cast<int>(before.y));
    EXPECT_FALSE(IsGreen(old)) << "pixel (" << static_cast<int>(before.x) << ", " << static_cast<int>(before.y)
                               << ") where the arm was at frame 5 still shows it: " << e2e::Text(old);
}

TEST_F(PosedHierarchy, PosingBeyondTheLastKeyHoldsTheLastPose)
{
    ExpectPosedAt(20);
    BX_PoseEntity(entity, 35);
    RenderFrame({entity});
    const Screen held = Expect(ArmWorld(kArmPivot, 20));
    const Blob green = FindShown(IsGreen);
    EXPECT_NEAR(held.x, green.x, 1.0) << "frame 35 shows the arm as at frame 20";
    EXPECT_NEAR(held.y, green.y, 1.0) << "frame 35 shows the arm as at frame 20";
}

} // namespace
