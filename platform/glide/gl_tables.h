// gl_tables.h: the board's fixed look-up tables, built once from their
// formulas the first time GL_Tables() is called (grGlideInit calls it).
//
// Owns: the ordered-dither tables, the texel decode tables of the formats
// whose decoding does not depend on a downloaded table, and the fractional
// log2 table of the level-of-detail computation. It never touches board state.
//
// Dither: the 4 x 4 matrix is the Bayer matrix, M(x, y) built bit by bit from
// x ^ y and y; the 2 x 2 matrix is its top-left corner. An 8-bit channel value
// v with matrix value d (0..15) becomes the 5-bit (red, blue) value
// (2v - v/16 + v/128 + d) / 16 or the 6-bit (green) value
// (4v - v/16 + v/64 + d) / 16 (integer divisions), which maps 0 to 0 and 255
// to 31 or 63 and spreads the remainder over the 16 matrix positions. Without
// dithering the value is truncated (v >> 3, v >> 2).
//
// Decoded texels are A8R8G8B8 words; narrower fields are widened by bit
// replication (5 bits abcde -> abcdeabc, 4 bits abcd -> abcdabcd, and so on).
#pragma once

#include <cstdint>

struct GLTables {
    // dither_rb[mode][y & 3][x & 3][v] and dither_g[...]: mode 0 none, 1 2 x 2, 2 4 x 4.
    uint8_t dither_rb[3][4][4][256];
    uint8_t dither_g[3][4][4][256];
    uint8_t bayer4[4][4];        // [y][x], 0..15
    uint32_t rgb332[256];
    uint32_t alpha8[256];
    uint32_t intensity8[256];
    uint32_t ai44[256];
    uint32_t rgb565[65536];
    uint32_t argb1555[65536];
    uint32_t argb4444[65536];
    int16_t log2_fraction[256];  // round(256 * log2(1 + m / 256))
};

const GLTables& GL_Tables();

// Glide's fog-table abscissa: entry i stands for w = 2^(3 + i / 4) / (8 - i mod 4).
float GL_FogIndexToW(int i);
