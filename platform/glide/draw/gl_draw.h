// draw/gl_draw.h: the drawing room's front door. Owns the drawing context
// (everything a span routine reads; the board derives it from its render
// registers, gl_context.h), the span records the set-up hands to a span
// routine, and the row patterns of the dither and level-of-detail rounding.
// The room turns a drawing context and spans into pixels and nothing else:
// it never reads the board record.
//
// The room, in reading order: gl_normalise.h reduces the render state to the
// state words; gl_span.h is the span routine, a template over the words, with
// its per-pixel stages in gl_pixel.h (block types in gl_vec.h) and its texel
// stage in gl_texel.h; gl_spanprofiles.h lists the states that get a
// specialised routine; gl_spanselect.h picks one (gl_spanwide.cpp holds the
// AVX2 build of the same table).
#pragma once

#include "base/gl_limits.h"
#include "base/gl_state.h"

#include <cstdint>

// Per-pixel patterns of a row as the span routine reads them: pattern[i] for
// pixel x0 + i, by (y & 3) and (x0 & 3). dither[1] is the 4 x 4 Bayer value,
// dither[0] the 2 x 2 one; lod[1] is the dithered level-of-detail rounding
// (Bayer value * 16 + 8, in 1/256 level), lod[0] plain rounding (128).
struct GLPatterns {
    int32_t dither[2][4][4][GL_BLOCK];
    int32_t lod[2][4][4][GL_BLOCK];
};

// Everything the span routine reads; rebuilt by GL_PrepareDraw.
struct GLDrawContext {
    GLWords words;
    uint16_t* colour = nullptr;        // render buffer, row 0
    uint16_t* aux = nullptr;           // depth buffer, row 0 (null without one)
    int32_t row_pixels = GL_ROW_PIXELS; // from one row of a buffer to the next
    int32_t scale = 1;                 // board pixels per application pixel, across and down
    // colour path constants, 0..255 each
    int32_t const_r = 0, const_g = 0, const_b = 0, const_a = 0;
    uint32_t chroma_rgb = 0;           // 0x00RRGGBB
    int32_t alpha_ref = 0;
    int32_t depth_bias = 0;
    int32_t fog_r = 0, fog_g = 0, fog_b = 0;
    const uint8_t* fog_table = nullptr;   // 64 entries
    const int16_t* fog_delta = nullptr;   // 64 entries: next entry minus this one, 0 for the last
    // texture combine unit (used when the colour path's texture field is 2)
    int32_t tc_rgb_function = 1, tc_rgb_factor = 0, tc_alpha_function = 1, tc_alpha_factor = 0;
    int32_t tc_rgb_invert = 0, tc_alpha_invert = 0;
    int32_t detail_bias = 0, detail_scale = 1, detail_max = 255;   // detail factor: bias in 1/256 level
    // texture source, decoded (gl_texcache.h): levels by Glide LOD number,
    // valid from lod_large to lod_small
    const uint32_t* texels = nullptr;  // A8R8G8B8
    int32_t level_offset[9] = {};      // index of the level's first texel in texels
    int32_t level_width[9] = {}, level_height[9] = {}, level_wshift[9] = {};   // texels, log2(width)
    int32_t lod_large = 0, lod_small = 0;
    int32_t lod_bias = 0;              // 8.8
    const uint8_t (*bayer4)[4] = nullptr;           // [y & 3][x & 3], 0..15
    const GLPatterns* patterns = nullptr;
    // clip window limited to the screen, maximum exclusive, in the
    // application's pixels (the set-up multiplies it by scale; spans do not read it)
    int32_t clip_x0 = 0, clip_y0 = 0, clip_x1 = 0, clip_y1 = 0;   // memory rows under either origin
    int32_t cull_mode = 0;
    // Set-up inputs beside the words: rows flipped (lower-left origin) with
    // flip_y16 = screen height in 1/16 pixel; r, g, b replaced by a flat
    // colour (*_DELTA0 presets); w read from tmuvtx[0].oow (STW hint).
    bool flip_y = false;
    int32_t flip_y16 = 0;
    bool delta0 = false;
    float delta0_r = 0, delta0_g = 0, delta0_b = 0;
    bool tmu_w = false;
};

// Per-triangle gradients, per pixel to the right.
struct GLGradients {
    int64_t drdx = 0, dgdx = 0, dbdx = 0, dadx = 0;  // 12.12 colour
    int64_t dzdx = 0;                                // 20.12 ooz
    float doowdx = 0, dsowdx = 0, dtowdx = 0;
    int32_t lodbase = 0;                             // 8.8 log2 of the texture-coordinate gradient
};

// Values at the centre of a span's first pixel.
struct GLSpanStart {
    int64_t r = 0, g = 0, b = 0, a = 0;  // 12.12
    int64_t z = 0;                       // 20.12
    float oow = 0, sow = 0, tow = 0;
};

// Pixels x0 <= x < x1 of row y (inside the clip window) and the values at
// the centre of the first one.
struct GLSpan {
    GLSpanStart start;
    int32_t y = 0, x0 = 0, x1 = 0;
};

// Draws spans of one primitive, in order.
using GLSpanFn = void (*)(const GLDrawContext& dc, const GLGradients& g, const GLSpan* spans, int count);

// The row patterns, built once from the Bayer matrix.
const GLPatterns& GL_Patterns();
