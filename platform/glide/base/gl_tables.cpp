// base/gl_tables.cpp: builds the fixed look-up tables described in gl_tables.h.
// Everything here is computed from formulas; no table is written out literally.
#include "gl_tables.h"

#include <cmath>
#include <memory>

namespace {

constexpr uint32_t Widen(uint32_t value, unsigned bits)
{
    // Bit replication of a bits-wide field to 8 bits.
    uint32_t out = 0;
    int shift = 8 - int(bits);
    while (shift > -int(bits)) {
        out |= shift >= 0 ? value << shift : value >> -shift;
        shift -= int(bits);
    }
    return out & 0xFFu;
}

constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

uint8_t Bayer4(unsigned x, unsigned y)
{
    const unsigned xy = x ^ y;
    return uint8_t((xy & 1u) << 3 | (y & 1u) << 2 | (xy & 2u) | (y & 2u) >> 1);
}

void Build(GLTables& t)
{
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x) t.bayer4[y][x] = Bayer4(x, y);

    for (uint32_t v = 0; v < 256; ++v) {
        t.rgb332[v] = Argb(0, Widen(v >> 5, 3), Widen((v >> 2) & 7, 3), Widen(v & 3, 2));
        t.alpha8[v] = Argb(v, v, v, v);
        t.intensity8[v] = Argb(0, v, v, v);
        const uint32_t i = Widen(v & 15, 4);
        t.ai44[v] = Argb(Widen(v >> 4, 4), i, i, i);
        t.alpha_high[v] = Argb(v, 0, 0, 0);
    }
    // Each 16-bit format widens to the same bits whichever byte a field bit
    // came from, so the two bytes decode apart and the halves are or-ed.
    const auto split = [](uint32_t (&high)[256], uint32_t (&low)[256], auto decode) {
        for (uint32_t v = 0; v < 256; ++v) {
            high[v] = decode(v << 8) & ~decode(0);
            low[v] = decode(v);
        }
    };
    const auto rgb565 = [](uint32_t v) {
        return Argb(0xFF, Widen(v >> 11, 5), Widen((v >> 5) & 63, 6), Widen(v & 31, 5));
    };
    const auto argb1555 = [](uint32_t v) {
        return Argb((v & 0x8000) ? 0xFF : 0, Widen((v >> 10) & 31, 5), Widen((v >> 5) & 31, 5), Widen(v & 31, 5));
    };
    const auto argb4444 = [](uint32_t v) {
        return Argb(Widen(v >> 12, 4), Widen((v >> 8) & 15, 4), Widen((v >> 4) & 15, 4), Widen(v & 15, 4));
    };
    split(t.rgb565_high, t.rgb565_low, rgb565);
    split(t.argb1555_high, t.argb1555_low, argb1555);
    split(t.argb4444_high, t.argb4444_low, argb4444);
}

} // namespace

const GLTables& GL_Tables()
{
    // Never destroyed: drawing threads may still read the tables while the
    // process runs its exit handlers.
    static const GLTables* const tables = [] {
        auto* t = new GLTables;
        Build(*t);
        return t;
    }();
    return *tables;
}

float GL_FogIndexToW(int i)
{
    return float(std::ldexp(1.0, 3 + (i >> 2)) / double(8 - (i & 3)));
}
