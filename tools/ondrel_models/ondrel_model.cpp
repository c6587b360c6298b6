// ondrel_model.cpp: "ondrel.bxo" (layout in models.h). Segment 0 holds
// exactly the 144 groups of four vertices the scene bends, so its vertex
// heights are the same in every group: apex at base + spike height, the
// other three at the base; only x and z differ from group to group.
#include <algorithm>
#include <array>
#include <cmath>

#include "device/bx_methods.h"
#include "models.h"
#include "scene.h"
#include "world/bx_model.h"

namespace models {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kHueMaterials = 12;       // one colour per 12 bins
constexpr int kHoopSteps = 64;
constexpr int kRimSteps = 72;
constexpr double kRimInner = kRingRadius - 380;
constexpr double kRimOuter = kRingRadius + 380;
constexpr double kRimHeight = kCrownBase - 30;
constexpr float kAmbient = 0.5f;        // shade factor: light every face gets

std::array<float, 4> Hue(double h) {
    // h in 0..1 round the colour wheel, saturation 0.7, full value.
    const double s = 0.7;
    auto channel = [h, s](double offset) {
        double k = std::fmod(h * 6 + offset, 6.0);
        double c = std::max(0.0, std::min({k, 4 - k, 1.0}));
        return static_cast<float>(255 * (1 - s * c));
    };
    return {channel(5), channel(3), channel(1), 255};
}

bxo::Material Chrome(const std::string& name, std::array<float, 4> colour) {
    bxo::Material m;
    m.name = name;
    m.method = T_GOURAUD_TEXTURED8;
    m.texture = 0;
    m.baseshade = 0;
    m.shaderange = 31;
    m.shadetable = 0;
    m.envmap = std::array<std::uint8_t, 2>{1, 2};
    m.colour = colour;
    return m;
}

void Crown(bxo::ModelFile& file, std::uint16_t firstHue) {
    bxo::Segment& s = file.segment("crown");
    s.flags = BX_SEG_NORMALS | BX_SEG_NOCULL;  // its vertices leave the loaded bounds
    s.restPosition(0, 0, 0);
    for (int i = 0; i < SCENE_BINS; ++i) {
        const double a = 2 * kPi * i / SCENE_BINS;
        const V3 radial{std::cos(a), 0, std::sin(a)};
        const V3 along{-std::sin(a), 0, std::cos(a)};
        const V3 foot = radial * kRingRadius + V3{0, kCrownBase, 0};
        const V3 corner[3] = {foot + radial * kSpikeRadius,
                              foot + (radial * -0.5 + along * 0.8660254) * kSpikeRadius,
                              foot + (radial * -0.5 - along * 0.8660254) * kSpikeRadius};
        const V3 apex = foot + V3{0, kSpikeHeight, 0};
        const V3 centre = (apex + corner[0] + corner[1] + corner[2]) * 0.25;
        // Normals of a cone rather than of the solid: the corners' point out
        // and a little up, so that the sides mirror the horizon, not the ground.
        const std::int32_t v0 = AddVertex(s, apex, V3{0, 1, 0});
        for (const V3& c : corner) AddVertex(s, c, Normalised(c - foot) + V3{0, 0.35, 0});
        const auto m = static_cast<std::uint16_t>(firstHue + i * kHueMaterials / SCENE_BINS);
        auto face = [&](std::int32_t a0, std::int32_t b0, std::int32_t c0) {
            const bxo::Vertex& p = s.vertices[static_cast<size_t>(a0)];
            const bxo::Vertex& q = s.vertices[static_cast<size_t>(b0)];
            const bxo::Vertex& r = s.vertices[static_cast<size_t>(c0)];
            const V3 mid{(p.x + q.x + r.x) / 3, (p.y + q.y + r.y) / 3, (p.z + q.z + r.z) / 3};
            AddFacing(s, a0, b0, c0, m, mid - centre, kAmbient);
        };
        face(v0, v0 + 1, v0 + 2);
        face(v0, v0 + 2, v0 + 3);
        face(v0, v0 + 3, v0 + 1);
        face(v0 + 1, v0 + 2, v0 + 3);
    }
}

// A flat band round the z axis in the x-y plane, wide across its radius and
// thin in z, so that seen edge-on while it turns it is a thin line, and seen
// face-on it shows its truss. Each side has its own vertices so that its
// normals are flat. u runs along the hoop (32 repeats); v across the faces
// (the truss), or over the texture's solid rail on the thin edges.
void Hoop(bxo::ModelFile& file, std::uint16_t material) {
    bxo::Segment& s = file.segment("hoop");
    s.flags = 0;
    s.restPosition(0, 0, 0);
    const double out = kHoopRadius + kHoopHalfWidth, in = kHoopRadius - kHoopHalfWidth, h = kHoopHalfDepth;
    struct Side {
        double r0, z0, r1, z1;  // edge points in (radius, z)
        double nr, nz;          // normal in (radius, z)
        float v1;               // v at the second edge
    };
    const Side sides[4] = {{out, h, out, -h, 1, 0, 0.12f}, {out, -h, in, -h, 0, -1, 1.0f},
                           {in, -h, in, h, -1, 0, 0.12f}, {in, h, out, h, 0, 1, 1.0f}};
    for (const Side& side : sides) {
        const std::int32_t first = static_cast<std::int32_t>(s.vertices.size());
        for (int k = 0; k <= kHoopSteps; ++k) {
            const double a = 2 * kPi * k / kHoopSteps;
            const V3 radial{std::cos(a), std::sin(a), 0};
            const V3 n = radial * side.nr + V3{0, 0, side.nz};
            AddVertex(s, radial * side.r0 + V3{0, 0, side.z0}, n);
            AddVertex(s, radial * side.r1 + V3{0, 0, side.z1}, n);
        }
        for (int k = 0; k < kHoopSteps; ++k) {
            const double a = 2 * kPi * (k + 0.5) / kHoopSteps;
            const V3 n = V3{std::cos(a), std::sin(a), 0} * side.nr + V3{0, 0, side.nz};
            const std::int32_t p = first + 2 * k;
            const float u0 = 32.0f * k / kHoopSteps, u1 = 32.0f * (k + 1) / kHoopSteps;
            for (auto [a0, b0, c0] : {std::array<std::int32_t, 3>{p, p + 1, p + 2}, {p + 1, p + 3, p + 2}}) {
                bxo::Polygon& poly = AddFacing(s, a0, b0, c0, material, n, 0.35f);
                auto uv = [&](std::int32_t v, float* u, float* w) {
                    *u = (v - first) / 2 == k ? u0 : u1;
                    *w = (v - first) % 2 == 0 ? 0.0f : side.v1;
                };
                uv(poly.a, &poly.u[0], &poly.v[0]);
                uv(poly.b, &poly.u[1], &poly.v[1]);
                uv(poly.c, &poly.u[2], &poly.v[2]);
            }
        }
    }
}

// A flat ring under the spikes, its normals rolled outwards towards the
// outer edge and inwards towards the inner one, so that it mirrors a band of
// the environment like a rounded rim.
void Rim(bxo::ModelFile& file, std::uint16_t material) {
    bxo::Segment& s = file.segment("rim");
    s.flags = BX_SEG_NORMALS;
    s.restPosition(0, 0, 0);
    const double radii[3] = {kRimInner, kRingRadius, kRimOuter};
    const double roll[3] = {-0.6, 0.0, 0.6};
    for (int k = 0; k <= kRimSteps; ++k) {
        const double a = 2 * kPi * k / kRimSteps;
        const V3 radial{std::cos(a), 0, std::sin(a)};
        for (int j = 0; j < 3; ++j)
            AddVertex(s, radial * radii[j] + V3{0, kRimHeight, 0}, radial * roll[j] + V3{0, 1, 0});
    }
    for (int k = 0; k < kRimSteps; ++k) {
        for (int j = 0; j < 2; ++j) {
            const std::int32_t p = 3 * k + j, q = 3 * (k + 1) + j;
            AddFacing(s, p, q, p + 1, material, V3{0, 1, 0}, kAmbient);
            AddFacing(s, p + 1, q, q + 1, material, V3{0, 1, 0}, kAmbient);
        }
    }
}

}  // namespace

bxo::ModelFile BuildOndrel() {
    bxo::ModelFile file;
    file.name = "ondrel";
    file.version = 1.0f;
    file.textures = {"chrome.pcx", "lattice.pcx"};
    file.shadetables = {"ondrel.tab"};
    const auto firstHue = static_cast<std::uint16_t>(file.materials.size());
    for (int m = 0; m < kHueMaterials; ++m)
        file.materials.push_back(Chrome("CROWN" + std::to_string(m), Hue(m * 300.0 / 360.0 / (kHueMaterials - 1))));
    const auto rim = static_cast<std::uint16_t>(file.materials.size());
    file.materials.push_back(Chrome("RIM", {170, 185, 255, 255}));
    const auto hoop = static_cast<std::uint16_t>(file.materials.size());
    bxo::Material gold = Chrome("HOOP", {255, 200, 110, 255});
    gold.method = T_XGOURAUD_TEXTURED8;
    gold.texture = 1;
    gold.envmap = std::array<std::uint8_t, 2>{0, 0};
    file.materials.push_back(gold);

    Crown(file, firstHue);
    Hoop(file, hoop);
    Rim(file, rim);
    return file;
}

}  // namespace models
