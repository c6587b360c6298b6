// base/gl_tables.h: the board's fixed look-up tables, built once from their
// formulas the first time GL_Tables() is called (grGlideInit calls it).
//
// Owns: the ordered-dither matrix and the texel decode tables of the formats
// whose decoding does not depend on a downloaded table. It never touches
// board state.
//
// Dither: the 4 x 4 matrix is the Bayer matrix, M(x, y) built bit by bit from
// x ^ y and y; the 2 x 2 matrix is its top-left corner. GL_Dither5 and
// GL_Dither6 (gl_pixel.h) reduce a channel with it:
// (2v - v/16 + v/128 + d) / 16 for 5 bits, (4v - v/16 + v/64 + d) / 16 for 6.
//
// Decoded texels are A8R8G8B8 words. Narrower fields are widened by bit
// replication (5 bits abcde -> abcdeabc, 4 bits abcd -> abcdabcd, and so on).
// A 16-bit texel t decodes as high[t >> 8] | low[t & 0xFF]: every format widens
// to the same bits whichever byte a field bit came from.
#pragma once

#include <cstdint>

struct GLTables {
    uint8_t bayer4[4][4];        // [y][x], 0..15
    // 8-bit texels, or the low byte of 16-bit ones.
    uint32_t rgb332[256];        // alpha 0 (formats without alpha add 0xFF000000)
    uint32_t alpha8[256];        // A = R = G = B
    uint32_t intensity8[256];    // alpha 0
    uint32_t ai44[256];
    // 16-bit texels split by byte.
    uint32_t rgb565_high[256], rgb565_low[256];
    uint32_t argb1555_high[256], argb1555_low[256];
    uint32_t argb4444_high[256], argb4444_low[256];
    uint32_t alpha_high[256];    // the high byte as alpha (8332, AYIQ 8422, AI 88, AP 88)
};

const GLTables& GL_Tables();

// Glide's fog-table abscissa: entry i stands for w = 2^(3 + i / 4) / (8 - i mod 4).
float GL_FogIndexToW(int i);
