// gl_tables.h: the board's fixed look-up tables, built once from their
// formulas the first time GL_Tables() is called (grGlideInit calls it).
//
// Owns: the ordered-dither matrix, the texel decode tables of the formats
// whose decoding does not depend on a downloaded table, and the fractional
// log2 table of the level-of-detail computation. It never touches board state.
//
// Dither: the 4 x 4 matrix is the Bayer matrix, M(x, y) built bit by bit from
// x ^ y and y; the 2 x 2 matrix is its top-left corner. GL_Dither5 and
// GL_Dither6 (gl_pixel.h) reduce a channel with it:
// (2v - v/16 + v/128 + d) / 16 for 5 bits, (4v - v/16 + v/64 + d) / 16 for 6.
//
// Decoded texels are expanded words: one channel per 16-bit lane, blue in
// bits 0-7, red in 16-23, green in 32-39, alpha in 48-55 (GL_ExpandArgb), so
// that filtering can weight all four channels with one multiplication.
// Narrower fields are widened by bit replication (5 bits abcde -> abcdeabc,
// 4 bits abcd -> abcdabcd, and so on).
#pragma once

#include <cstdint>

struct GLTables {
    uint8_t bayer4[4][4];        // [y][x], 0..15
    // 8-bit texels, or the low byte of 16-bit ones: expanded texels.
    uint64_t rgb332[256];        // alpha lane 0 (0xFF comes from GLDrawContext::alpha_or)
    uint64_t alpha8[256];        // A = R = G = B
    uint64_t intensity8[256];    // alpha lane 0
    uint64_t ai44[256];
    // 16-bit texels split by byte: texel = high[t >> 8] | low[t & 0xFF].
    uint64_t rgb565_high[256], rgb565_low[256];
    uint64_t argb1555_high[256], argb1555_low[256];
    uint64_t argb4444_high[256], argb4444_low[256];
    uint64_t alpha_high[256];    // the high byte as alpha (8332, AYIQ 8422, AI 88, AP 88)
    int16_t log2_fraction[256];  // round(256 * log2(1 + m / 256))
};

const GLTables& GL_Tables();

// A8R8G8B8 as an expanded texel.
constexpr uint64_t GL_ExpandArgb(uint32_t argb)
{
    return uint64_t(argb & 0xFFu) | uint64_t(argb >> 16 & 0xFFu) << 16 | uint64_t(argb >> 8 & 0xFFu) << 32 |
           uint64_t(argb >> 24) << 48;
}

// Glide's fog-table abscissa: entry i stands for w = 2^(3 + i / 4) / (8 - i mod 4).
float GL_FogIndexToW(int i);
