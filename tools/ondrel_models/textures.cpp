// textures.cpp: the procedural textures of textures.h. Deterministic: plain
// arithmetic on the texel position, no random numbers.
#include "textures.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace models {

namespace {

// Five functions each compute one brightness per texel, and Level turns it into a palette index
// whose colour RampPalette has already laid down from a short list of stops. Hue therefore comes
// from the ramp alone, never from the per-texel arithmetic. Index 0 lies outside the ramp, and the
// portal and the lattice write it directly for texels to be left empty. ShadeRows can darken by
// scaling the index down because the ramps climb from dark to bright.
constexpr double kPi = 3.14159265358979323846;

struct Stop {
    double at;       // 0..1
    Rgb6 colour;
};

// Entries 1..255 follow the ramp through the stops; entry 0 is black.
void RampPalette(Image8& image, std::initializer_list<Stop> stops) {
    // Stops must ascend, with the first at 0 and the last at 1, or the search below has no proper
    // neighbour for some t.
    image.palette[0] = Rgb6{0, 0, 0};
    for (int i = 1; i < 256; ++i) {
        // Entry 1 gives t = 0 and entry 255 gives t = 1, so both end stops appear unmixed.
        const double t = (i - 1) / 254.0;
        const Stop* lo = stops.begin();
        const Stop* hi = stops.begin();
        // Leaves lo at the last stop not above t and hi at the first not below it. In the chrome
        // ramp entry 128 has t = 0.5, between 0.35 and 0.7, so f is 0.43 and red becomes 22 + 24 *
        // 0.43, rounded to 32.
        for (const Stop& s : stops) {
            if (s.at <= t) lo = &s;
            if (s.at >= t) { hi = &s; break; }
        }
        const double span = hi->at - lo->at;
        // On a stop itself lo and hi coincide, and the test avoids 0 / 0.
        const double f = span > 0 ? (t - lo->at) / span : 0.0;
        auto mix = [f](std::uint8_t a, std::uint8_t b) {
            return static_cast<std::uint8_t>(std::lround(a + (b - a) * f));
        };
        image.palette[i] = Rgb6{mix(lo->colour.r, hi->colour.r), mix(lo->colour.g, hi->colour.g),
                                mix(lo->colour.b, hi->colour.b)};
    }
}

// Brightness 0..1 to a ramp index 1..255.
std::uint8_t Level(double v) {
    // Callers' sums may pass 1, so the clamp keeps the index from overflowing a byte. Brightness 0
    // gives index 1, not the empty index 0.
    v = std::clamp(v, 0.0, 1.0);
    return static_cast<std::uint8_t>(1 + std::lround(v * 254.0));
}

// Eases from 0 at edge0 to 1 at edge1, flat at both ends. The edges must differ, as their distance
// is the divisor.
double Smooth(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// A small integer hash for per-panel variation.
double Hash(int a, int b) {
    std::uint32_t h = static_cast<std::uint32_t>(a) * 73856093u ^ static_cast<std::uint32_t>(b) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 0xFFFF) / 65535.0;
}

}  // namespace

Image8 ChromeTexture() {
    Image8 image(256, 256);
    RampPalette(image, {{0.0, {3, 3, 5}}, {0.35, {22, 24, 30}}, {0.7, {46, 48, 54}}, {1.0, {63, 63, 63}}});
    for (int t = 0; t < 256; ++t) {
        for (int s = 0; s < 256; ++s) {
            double nx = (s + 0.5 - 128.0) / 128.0;
            double ny = (128.0 - t - 0.5) / 128.0;
            const double d = std::sqrt(nx * nx + ny * ny);
            // No unit normal lies outside the circle, so such texels are pulled back to the rim
            // and the corners repeat its colours.
            if (d > 1.0) {
                nx /= d;
                ny /= d;
            }
            double v;
            if (ny >= 0) {
                v = 0.5 + 0.35 * std::sqrt(ny);
                const double sx = nx + 0.35, sy = ny - 0.55;
                v += 0.9 * std::exp(-(sx * sx + sy * sy) / 0.012);
            } else {
                v = 0.24 + 0.2 * (1.0 + ny);
                // The divisor grows from 0.05 at the horizon to 0.09 at the bottom, so the stripes
                // widen towards the viewer and it never reaches zero.
                const double stripe = std::cos(nx / (0.05 - 0.04 * ny) * kPi);
                v += 0.08 * Smooth(0.6, 0.9, stripe);
            }
            // Added to both halves, this also covers the step where sky (0.5) meets ground (0.44).
            v += 0.55 * std::exp(-(ny * ny) / 0.0015);  // the horizon
            image.at(s, t) = Level(v);
        }
    }
    return image;
}

Image8 TunnelTexture() {
    Image8 image(256, 256);
    RampPalette(image, {{0.0, {1, 2, 6}}, {0.3, {6, 8, 24}}, {0.55, {16, 12, 40}},
                        {0.8, {14, 44, 60}}, {1.0, {58, 63, 63}}});
    constexpr int kPanel = 64;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const int px = x / kPanel, py = y / kPanel;
            const int lx = x % kPanel, ly = y % kPanel;
            const int edge = std::min(std::min(lx, kPanel - 1 - lx), std::min(ly, kPanel - 1 - ly));
            double v = 0.28 + 0.14 * Hash(px, py);
            if (edge < 2) {
                v = 0.06;  // the groove between panels
            } else if (edge < 6) {
                // The panel's diagonals cut the bevel into four sides; left and top are lit. At lx
                // = 3, ly = 30 the test is 3 < 33, lit; at lx = 60 it is 30 < 3, dark.
                const bool lit = lx < ly ? lx < kPanel - 1 - ly : ly < kPanel - 1 - lx;
                v += lit ? 0.16 : -0.12;  // bevel, lit from the upper left
            }
            // Swapped, shifted arguments keep this choice apart from the panel's brightness. Kind
            // 3 stays plain, as does 4, which results if Hash returns exactly 1.
            const int kind = static_cast<int>(Hash(py, px + 7) * 4);
            if (edge >= 8) {
                if (kind == 0 && std::abs(ly - kPanel / 2) < 3) v = 0.85 + 0.15 * (1 - std::abs(ly - kPanel / 2) / 3.0);
                if (kind == 1 && std::abs(lx - kPanel / 2) < 3) v = 0.85 + 0.15 * (1 - std::abs(lx - kPanel / 2) / 3.0);
                if (kind == 2) {
                    const double dx = lx - kPanel / 2.0, dy = ly - kPanel / 2.0;
                    v = std::max(v, 1.0 - std::sqrt(dx * dx + dy * dy) / 9.0);
                }
            }
            image.at(x, y) = Level(v);
        }
    }
    return image;
}

Image8 PortalTexture() {
    Image8 image(256, 256);
    RampPalette(image, {{0.0, {10, 0, 3}}, {0.3, {40, 8, 2}}, {0.6, {63, 30, 4}},
                        {0.85, {63, 56, 20}}, {1.0, {63, 63, 63}}});
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const double dx = (x + 0.5 - 128.0) / 128.0, dy = (y + 0.5 - 128.0) / 128.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            // The angle jumps from pi to -pi along one ray; only whole multiples of it are used
            // below, so no seam shows there.
            const double a = std::atan2(dy, dx);
            double v = std::exp(-r * r / 0.02);
            v += std::pow(0.5 + 0.5 * std::cos(12 * a), 6) * std::exp(-r * 2.2);
            v += 0.6 * std::pow(0.5 + 0.5 * std::cos(5 * a + 9 * r), 4) * Smooth(0.1, 0.3, r) * (1 - Smooth(0.7, 0.95, r));
            v += 0.9 * std::exp(-std::pow((r - 0.8) / 0.025, 2));
            // Faint texels must be cut to 0 here, since Level would give them at least index 1,
            // which is dark red.
            image.at(x, y) = (r > 0.97 || v < 0.04) ? 0 : Level(v);
        }
    }
    return image;
}

Image8 HaloTexture() {
    Image8 image(256, 64);
    RampPalette(image, {{0.0, {10, 2, 12}}, {0.4, {40, 8, 48}}, {0.75, {63, 30, 60}}, {1.0, {63, 60, 63}}});
    for (int y = 0; y < 64; ++y) {
        const double across = std::pow(std::sin(kPi * (y + 0.5) / 64.0), 2);
        for (int x = 0; x < 256; ++x) {
            // One dash per 32 texels makes eight in the width, so the band joins up along u.
            const double dash = Smooth(0.5, 0.9, std::cos(2 * kPi * x / 32.0));
            const double rim = std::exp(-std::pow((y - 8) / 2.5, 2)) + std::exp(-std::pow((y - 55) / 2.5, 2));
            image.at(x, y) = Level(0.1 + 0.45 * across + 0.25 * dash * across + 0.4 * rim);
        }
    }
    return image;
}

Image8 LatticeTexture() {
    Image8 image(128, 32);
    RampPalette(image, {{0.0, {12, 7, 1}}, {0.5, {44, 30, 8}}, {0.85, {63, 54, 26}}, {1.0, {63, 63, 52}}});
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 128; ++x) {
            const int lx = x % 64;
            // Struts from corner to corner of each 64 x 32 bay, 4 pixels wide.
            const double d1 = std::abs(lx * 23.0 / 64.0 + 4.5 - y);
            // The mirrored strut. Both run from row 4.5 to about row 27, rail to rail, and the
            // distances are measured vertically.
            const double d2 = std::abs((63 - lx) * 23.0 / 64.0 + 4.5 - y);
            const double strut = std::min(d1, d2);
            const bool rail = y < 5 || y > 26;
            const bool post = lx < 3;
            if (rail || post) {
                const double shade = rail ? (y < 5 ? 0.9 - 0.12 * y : 0.45 + 0.1 * (31 - y)) : 0.7;
                image.at(x, y) = Level(shade);
            } else if (strut < 2.2) {
                image.at(x, y) = Level(0.95 - 0.3 * strut);
            } else {
                image.at(x, y) = 0;
            }
        }
    }
    return image;
}

std::vector<std::uint8_t> ShadeRows() {
    std::vector<std::uint8_t> rows(32 * 256);
    // Row 31 leaves indices unchanged and row 0 is all 0. Division rounds down: row 15 takes index
    // 200 to 3000 / 31 = 96.
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 256; ++c) rows[static_cast<size_t>(r) * 256 + c] = static_cast<std::uint8_t>(c * r / 31);
    return rows;
}

}  // namespace models
