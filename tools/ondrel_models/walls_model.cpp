// walls_model.cpp: "walls.bxo" (layout in models.h). Everything is built in
// a frame whose third axis is the tunnel's: the axis that the scene's
// per-frame background turn spins the walls about, so that the turning
// tunnel stays in place round the camera and only its surface spins.
// Positions along the axis count towards the far end.
#include <array>
#include <cmath>

#include "device/bx_methods.h"
#include "models.h"
#include "scene.h"
#include "world/bx_entity.h"
#include "world/bx_model.h"

namespace models {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSides = 32;
constexpr int kWallSides = 16;
constexpr double kRingStep = 5000;
constexpr int kRepeatsAround = 4;
constexpr double kHaloAt[4] = {12000, 19000, 26000, 33000};  // beyond the ondrel, seen from the camera
constexpr double kHaloInner = 0.84 * kTunnelRadius;
constexpr double kHaloOuter = 0.97 * kTunnelRadius;
constexpr float kHaloAlpha = 90;

struct Frame {
    V3 e1, e2, axis;
    V3 at(double along, double angle, double radius) const {
        return axis * along + (e1 * std::cos(angle) + e2 * std::sin(angle)) * radius;
    }
    V3 radial(double angle) const { return e1 * std::cos(angle) + e2 * std::sin(angle); }
};

Frame TunnelFrame() {
    Frame f;
    f.axis = TunnelAxis();
    f.e1 = Normalised(Cross(V3{0, 1, 0}, f.axis));
    f.e2 = Cross(f.axis, f.e1);
    return f;
}

bxo::Material Surface(const std::string& name, std::int32_t method, std::int32_t texture, float alpha) {
    bxo::Material m;
    m.name = name;
    m.method = method;
    m.texture = texture;
    m.baseshade = 0;
    m.shaderange = 31;
    m.shadetable = 0;
    m.envmap = std::array<std::uint8_t, 2>{0, 0};
    m.colour = std::array<float, 4>{255, 255, 255, alpha};
    return m;
}

void SetUV(bxo::Polygon& p, const std::vector<std::array<float, 2>>& uv) {
    p.uv(uv[static_cast<size_t>(p.a)][0], uv[static_cast<size_t>(p.a)][1], uv[static_cast<size_t>(p.b)][0],
         uv[static_cast<size_t>(p.b)][1], uv[static_cast<size_t>(p.c)][0], uv[static_cast<size_t>(p.c)][1]);
}

// The wall, facing the axis; brighter towards the far end.
void Tunnel(bxo::ModelFile& file, const Frame& f, std::uint16_t material) {
    bxo::Segment& s = file.segment("tunnel");
    s.restPosition(0, 0, 0);
    std::vector<std::array<float, 2>> uv;
    std::vector<float> shade;
    const int rings = static_cast<int>((kTunnelFar - kTunnelNear) / kRingStep);
    const double repeat = 2 * kPi * kTunnelRadius / kRepeatsAround;
    for (int j = 0; j <= rings; ++j) {
        const double along = kTunnelNear + j * kRingStep;
        const double depth = (along - kTunnelNear) / (kTunnelFar - kTunnelNear);
        for (int k = 0; k <= kWallSides; ++k) {
            const double a = 2 * kPi * k / kWallSides;
            AddVertex(s, f.at(along, a, kTunnelRadius), f.radial(a) * -1.0);
            uv.push_back({static_cast<float>(kRepeatsAround * k) / kWallSides, static_cast<float>((along - kTunnelNear) / repeat)});
            shade.push_back(static_cast<float>(0.3 + 0.7 * std::pow(depth, 1.5)));
        }
    }
    for (int j = 0; j < rings; ++j) {
        for (int k = 0; k < kWallSides; ++k) {
            const std::int32_t p = j * (kWallSides + 1) + k, q = p + kWallSides + 1;
            const V3 inward = f.radial(2 * kPi * (k + 0.5) / kWallSides) * -1.0;
            for (auto [a, b, c] : {std::array<std::int32_t, 3>{p, q, p + 1}, {p + 1, q, q + 1}}) {
                bxo::Polygon& poly = AddFacing(s, a, b, c, material, inward, 1.0f);
                SetUV(poly, uv);
                poly.shades(shade[static_cast<size_t>(poly.a)], shade[static_cast<size_t>(poly.b)],
                            shade[static_cast<size_t>(poly.c)]);
            }
        }
    }
}

// The far end: a disc facing the camera with the starburst mapped flat on it.
void Portal(bxo::ModelFile& file, const Frame& f, std::uint16_t material) {
    bxo::Segment& s = file.segment("portal");
    s.restPosition(0, 0, 0);
    const V3 back = f.axis * -1.0;
    std::vector<std::array<float, 2>> uv;
    const std::int32_t centre = AddVertex(s, f.axis * kTunnelFar, back);
    uv.push_back({0.5f, 0.5f});
    for (int k = 0; k < kSides; ++k) {
        const double a = 2 * kPi * k / kSides;
        AddVertex(s, f.at(kTunnelFar, a, kTunnelRadius), back);
        uv.push_back({static_cast<float>(0.5 + 0.5 * std::cos(a)), static_cast<float>(0.5 + 0.5 * std::sin(a))});
    }
    for (int k = 0; k < kSides; ++k)
        SetUV(AddFacing(s, centre, 1 + k, 1 + (k + 1) % kSides, material, back, 1.0f), uv);
}

// Translucent bands round the inside of the wall, facing the camera.
void Halos(bxo::ModelFile& file, const Frame& f, std::uint16_t material) {
    bxo::Segment& s = file.segment("halos");
    s.restPosition(0, 0, 0);
    const V3 back = f.axis * -1.0;
    std::vector<std::array<float, 2>> uv;
    for (double along : kHaloAt) {
        const std::int32_t first = static_cast<std::int32_t>(s.vertices.size());
        const double turn = along / kTunnelFar;  // each band starts at its own angle
        for (int k = 0; k <= kSides; ++k) {
            const double a = 2 * kPi * (k + turn) / kSides;
            AddVertex(s, f.at(along, a, kHaloInner), back);
            AddVertex(s, f.at(along, a, kHaloOuter), back);
            uv.push_back({8.0f * k / kSides, 0.0f});
            uv.push_back({8.0f * k / kSides, 1.0f});
        }
        for (int k = 0; k < kSides; ++k) {
            const std::int32_t p = first + 2 * k;
            SetUV(AddFacing(s, p, p + 1, p + 2, material, back, 1.0f), uv);
            SetUV(AddFacing(s, p + 1, p + 3, p + 2, material, back, 1.0f), uv);
        }
    }
}

}  // namespace

V3 TunnelAxis() {
    // One frame's background turn, as the scene makes it.
    Entity probe{};
    BX_IdentityMatrix(probe.orientation);
    BX_TurnEntity(&probe, SCENE_BACKGROUND_TURN[0], SCENE_BACKGROUND_TURN[1], SCENE_BACKGROUND_TURN[2]);
    const float* m = probe.orientation.m;
    // The axis of a rotation is fixed by it; for p' = p x M it is the
    // antisymmetric part's vector.
    V3 axis = Normalised(V3{m[6] - m[9], m[8] - m[2], m[1] - m[4]});
    if (axis.z > 0) axis = axis * -1.0;
    return axis;
}

bxo::ModelFile BuildWalls() {
    bxo::ModelFile file;
    file.name = "walls";
    file.version = 1.0f;
    file.textures = {"tunnel.pcx", "portal.bmp", "halo.bmp"};
    file.shadetables = {"ondrel.tab"};
    const auto wall = static_cast<std::uint16_t>(file.materials.size());
    file.materials.push_back(Surface("TUNNEL", T_CGOURAUD_TEXTURED8, 0, 255));
    const auto portal = static_cast<std::uint16_t>(file.materials.size());
    file.materials.push_back(Surface("PORTAL", T_XTEXTURED, 1, 255));
    const auto halo = static_cast<std::uint16_t>(file.materials.size());
    file.materials.push_back(Surface("HALO", T_TRANSLUCENT_TEXTURED, 2, kHaloAlpha));

    const Frame f = TunnelFrame();
    Tunnel(file, f, wall);
    Portal(file, f, portal);
    Halos(file, f, halo);
    return file;
}

}  // namespace models
