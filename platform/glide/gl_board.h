// gl_board.h: the one software Voodoo Graphics board of the process, shared
// by the files of the Glide library. Nothing here is visible to applications.
//
// The board: a screen of two 16-bit RGB 5-6-5 colour buffers and one 16-bit
// aux (depth) buffer, each row_pixels (GL_ROW_PIXELS at scale 1) pixels per row and as many rows as
// the screen is high; one texture unit (TMU 0) whose memory is a byte array
// of 2 or 4 MB; the render state (gl_state.h); the palette, NCC and fog
// tables; the linear-frame-buffer locks.
//
// Pixel model: pixel (x, y) covers [x, x + 1) x [y, y + 1) with its centre at
// (x + 0.5, y + 0.5); y grows downwards (upper-left origin). Under the
// lower-left origin (grSstOrigin, grSstWinOpen) y = 0 is the bottom row and
// y grows upwards, for drawing and for the clip window alike: row y of the
// program is memory row height - 1 - y.
//
// Vertex coordinates as the card takes them: the chip's vertex registers
// hold x and y as signed fixed-point numbers of 16 bits with 4 fraction
// bits (12.4). A float coordinate reaches them truncated toward zero to a
// multiple of 1/16 pixel, and only the low 16 bits of that count are kept,
// so coordinates are read modulo 4096 pixels, from -2048 to 2047.9375.
// A program that adds the snap bias (float)(3 << 18) = 786432 to x and y
// lets the processor's float addition round the coordinate to 1/16 pixel
// (the bias leaves 4 fraction bits in the float); the bias itself is
// 0xC00000 in 1/16 pixel, whose low 16 bits are zero, so the biased vertex
// lands where the plain one does. Gradients come from differences of the
// registers' values, in which any bias cancels.
//
// Derived drawing state (GLDrawContext) is rebuilt from the render state
// whenever a setter marks the board dirty; GL_PrepareDraw does that lazily
// before the next span is drawn.
#pragma once

#include "gl_state.h"

#include <cstdint>
#include <vector>

constexpr int GL_ROW_PIXELS = 1024;               // frame-buffer row length in pixels
constexpr int GL_BLOCK = 8;                        // pixels a span routine processes stage by stage
constexpr uint32_t GL_TMU_BANK = 2u * 1024 * 1024; // a texture must lie in one 2 MB bank
constexpr uint32_t GL_TMU_GUARD = 256u * 1024;     // zero bytes after the TMU memory, so a
                                                  // texture that starts inside the memory
                                                  // is always read inside the array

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

struct GLLfbLock {
    bool held = false;
    int32_t buffer = 0;                // the buffer locked: 0, 1 colour buffers, 2 aux
    int32_t role = 0;                  // the GR_BUFFER_* it was locked as (front and back follow swaps)
    int32_t write_mode = 0;            // GR_LFBWRITEMODE_*
    bool staged = false;               // the caller writes the staging surface
    bool general = false;              // staged in the general form (gl_lfb.cpp): rows flipped
    bool flip = false;                 // for the lower-left origin, depth formats or swizzled words
    bool pipeline = false;             // written pixels go through the pixel pipeline at unlock
};

// The write lock's staging surface, kept between locks (only the visible part
// of each row is filled and read back).
struct GLLfbStaging {
    std::vector<uint32_t> pixels32;    // GL_ROW_PIXELS per row (888, 8888)
    std::vector<uint16_t> pixels16;    // (555, 1555)
    std::vector<uint16_t> snapshot;    // buffer contents when the surface was filled (valid when drawn)
    bool drawn = false;                // something drew into the frame buffer since the fill
};

struct GLBoard {
    bool initialised = false;
    bool selected = true;
    bool open = false;
    int32_t width = 0, height = 0;     // the screen as the application sees it
    int32_t scale = 1;                 // the buffers hold width * scale x height * scale pixels
    int32_t row_pixels = GL_ROW_PIXELS; // buffer row length: GL_ROW_PIXELS at scale 1
    int32_t colour_format = GR_COLORFORMAT_ARGB;
    // The frame buffer memory: two colour buffers and the aux buffer, each
    // row_pixels x height * scale, placed at different offsets modulo 4 KB (a
    // colour store and a depth load of one pixel must not look alike to the
    // processor's store forwarding). At least GL_BLOCK pixels of memory
    // follow every buffer's last row (the gaps between buffers and a tail),
    // so a span routine may read and write back a block past a row's end.
    std::vector<uint16_t> frame_memory;
    uint16_t* buffers[2] = {nullptr, nullptr};
    int32_t front = 0;                 // index of the front buffer in buffers
    uint16_t* aux = nullptr;           // null when opened without an aux buffer

    std::vector<uint8_t> tmu;          // tmu_size + GL_TMU_GUARD bytes (the guard stays zero)
    uint32_t tmu_size = 0;

    GLRenderState rs;
    bool dirty = true;
    GLDrawContext dc;
    GLSpanFn span = nullptr;
    int32_t span_index = -1;

    uint32_t palette[256] = {};        // 0x00RRGGBB (alpha added by the decoder)
    uint32_t ncc[2][256] = {};         // decoded NCC tables, 0x00RRGGBB
    uint8_t fog_table[64] = {};
    int16_t fog_delta[64] = {};

    int32_t lfb_write_format = GR_COLORFORMAT_ARGB;
    GLLfbLock read_lock, write_lock;
    GLLfbStaging staging;
};

extern GLBoard gl_board;

// Marks the derived drawing state stale (every render-state setter calls it).
inline void GL_MarkDirty() { gl_board.dirty = true; }

// Rebuilds the drawing context and picks the span routine if the state
// changed. Returns false when nothing can be drawn (no screen open).
bool GL_PrepareDraw();

// To be called before anything draws into a frame buffer: under a staged
// write lock, the first such call keeps a copy of the locked buffer as it was
// filled, so that the unlock can tell the caller's writes from the drawing.
void GL_NoteFrameBufferWrite();

// The row patterns, built once from the Bayer matrix.
const GLPatterns& GL_Patterns();

// grBufferSwap's exchange of the front and back buffers, made so that the
// locks held across it keep the buffers they named (gl_lfb.cpp).
void GL_SwapUnderLocks();

// Colour buffer pointer (row 0) of a GR_BUFFER_* front/back value, or null.
uint16_t* GL_ColourBuffer(int32_t buffer);

// A colour word in the given GR_COLORFORMAT_* as A8R8G8B8.
inline uint32_t GL_ToArgb(uint32_t c, int32_t format)
{
    switch (format) {
    case GR_COLORFORMAT_ABGR: return (c & 0xFF00FF00u) | (c & 0xFFu) << 16 | (c >> 16 & 0xFFu);
    case GR_COLORFORMAT_RGBA: return c >> 8 | c << 24;
    case GR_COLORFORMAT_BGRA: return (c & 0xFFu) << 24 | (c >> 8 & 0xFFu) << 16 | (c >> 16 & 0xFFu) << 8 | c >> 24;
    default: return c;
    }
}

// The span routine for a set of normalised words, and its table index (-1 generic).
GLSpanFn GL_SelectSpan(const GLWords& words, int32_t* index);
GLSpanFn GL_GenericSpan();

// Allocation of TMU memory for the configured size (grGlideInit).
void GL_ResetTextureUnit();
// Rebuilds the texture part of the drawing context from the texture source.
void GL_PrepareTexture(GLDrawContext& dc, const GLRenderState& rs);

// Restores every drawing setting to the board's power-on values (grSstWinOpen).
void GL_ResetRenderState();

// The board's triangle entry point behind grDrawTriangle (no trace line):
// every primitive made of triangles is drawn through it.
void GL_DrawTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c);

// The utility texture manager forgets every allocation (grSstWinOpen, guTexMemReset).
void GL_ResetTextureManager();
