// A lit cube loaded from a model file: six faces of one material, turned so
// that the camera sees three of them, and one direction light. Each visible
// face shows the material colour times the cosine between its normal and the
// direction from the cube's centre to the light (the light-sum clamp keeps a
// face turned away from the light at about black), whether the faces are lit
// once per face or per vertex.
#include <cmath>

#include "e2e_support.h"
#include "device/bx_methods.h"

namespace {

using e2e::Expect;
using e2e::Rgb;
using e2e::Screen;
using e2e::Vec;

constexpr double kDegree = 3.14159265358979323846 / 180.0;
constexpr double kHalf = 40;
const Vec kLight{200, 250, 150};
const double kColour[3] = {240, 180, 120};

Vec Scaled(Vec a, double s) { return Vec{a.x * s, a.y * s, a.z * s}; }
Vec Add(Vec a, Vec b) { return Vec{a.x + b.x, a.y + b.y, a.z + b.z}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The cube's turn: 35 degrees about y, then 25 degrees about x.
Vec Turned(Vec p)
{
    const double cy = std::cos(35 * kDegree), sy = std::sin(35 * kDegree);
    const double cx = std::cos(25 * kDegree), sx = std::sin(25 * kDegree);
    const Vec q{cy * p.x + sy * p.z, p.y, -sy * p.x + cy * p.z};
    return Vec{q.x, cx * q.y - sx * q.z, sx * q.y + cx * q.z};
}

struct Face {
    Vec normal, t1, t2; // t1 x t2 = normal, before the turn
};
const Face kFaces[6] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
};

// Corner k (0..3) of a face, turned: n - t1 - t2, n + t1 - t2, n + t1 + t2,
// n - t1 + t2, so the winding 0, 1, 2 has the outward normal.
Vec Corner(const Face& f, int k)
{
    const double a = (k == 1 || k == 2) ? 1 : -1, b = k >= 2 ? 1 : -1;
    return Turned(Scaled(Add(f.normal, Add(Scaled(f.t1, a), Scaled(f.t2, b))), kHalf));
}

bxo::ModelFile CubeFile(std::int32_t method)
{
    bxo::ModelFile file;
    const std::uint16_t m = file.material("CUBE", method);
    file.materials[m].colour = std::array<float, 4>{240, 180, 120, 255};
    bxo::Segment& s = file.segment("cube");
    s.flags = 0;
    for (const Face& f : kFaces) {
        const Vec n = Turned(f.normal);
        const auto n16 = [](double c) { return static_cast<std::int16_t>(std::lround(c * 1024)); };
        int v[4];
        for (int k = 0; k < 4; ++k) {
            const Vec p = Corner(f, k);
            v[k] = s.vertex(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), n16(n.x),
                            n16(n.y), n16(n.z));
        }
        // Shade factors 0: the colour comes from the light alone.
        s.triangle(v[0], v[1], v[2], m).shades(0, 0, 0);
        s.triangle(v[0], v[2], v[3], m).shades(0, 0, 0);
    }
    return file;
}

class LitCube : public e2e::EngineTest, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(LitCube, VisibleFacesShowTheColourTheLightDirectionGives)
{
    Model* model = Load(CubeFile(GetParam()), "cube.bxo");
    ASSERT_NE(nullptr, model);
    Entity* entity = Make(model, "cube");
    PlaceLight(static_cast<float>(kLight.x), static_cast<float>(kLight.y), static_cast<float>(kLight.z));
    RenderFrame({entity});

    const Vec toLight = Scaled(kLight, 1.0 / std::sqrt(Dot(kLight, kLight)));
    const Vec eye = e2e::CameraPosition();
    int visible = 0;
    double brightest = -1, darkest = 2;
    Rgb brightestShown{}, darkestShown{};
    for (const Face& f : kFaces) {
        const Vec n = Turned(f.normal);
        const Vec centre = Scaled(n, kHalf);
        if (Dot(n, Add(eye, Scaled(centre, -1))) <= 0) continue;
        ++visible;
        const double cosine = Dot(n, toLight);
        const double k = std::max(0.0, cosine);
        const auto channel = [&](int i) { return std::max(1, static_cast<int>(kColour[i] * k)); };
        const Rgb expected{channel(0), channel(1), channel(2)};
        // The face's centre and four points halfway to its corners.
        for (int p = -1; p < 4; ++p) {
            const Vec world = p < 0 ? centre : Scaled(Add(centre, Corner(f, p)), 0.5);
            const Screen at = Expect(world);
            EXPECT_TRUE(e2e::ShowsColour(at.x, at.y, expected, 10))
                << "face with normal (" << n.x << ", " << n.y << ", " << n.z << "), cosine " << cosine;
        }
        const Screen at = Expect(centre);
        const Rgb shown = e2e::Shown(static_cast<int>(at.x), static_cast<int>(at.y));
        if (cosine > brightest) brightest = cosine, brightestShown = shown;
        if (cosine < darkest) darkest = cosine, darkestShown = shown;
    }
    ASSERT_EQ(3, visible) << "the turned cube shows three faces";
    ASSERT_GT(brightest, 0.8);
    ASSERT_LT(darkest, 0.0) << "one visible face is turned away from the light";
    EXPECT_GT(brightestShown.r + brightestShown.g + brightestShown.b,
              darkestShown.r + darkestShown.g + darkestShown.b + 300)
        << "lit face " << e2e::Text(brightestShown) << ", face turned away " << e2e::Text(darkestShown);
}

INSTANTIATE_TEST_SUITE_P(Methods, LitCube, ::testing::Values(T_FLAT, T_GOURAUD),
                         [](const ::testing::TestParamInfo<std::int32_t>& info) {
                             return info.param == T_FLAT ? std::string("Flat") : std::string("Gouraud");
                         });

} // namespace
