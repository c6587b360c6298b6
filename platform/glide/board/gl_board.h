// board/gl_board.h: the one software Voodoo Graphics board of the process, shared
// by the files of the Glide library. Nothing here is visible to applications.
//
// The board record: a screen of two 16-bit RGB 5-6-5 colour buffers and one
// 16-bit aux (depth) buffer, each row_pixels (GL_ROW_PIXELS at scale 1,
// gl_limits.h) pixels per row and as many rows as the screen is high; one
// texture unit (TMU 0) whose memory is a byte array of 2 or 4 MB; the render
// registers (gl_state.h); the palette, NCC and fog tables; the
// linear-frame-buffer locks. What drawing derives from the registers (the
// drawing context and the span routine) is the board's current context,
// gl_context.h.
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
#pragma once

#include "base/gl_limits.h"
#include "base/gl_state.h"

#include <cstdint>
#include <vector>

struct GLLfbLock {
    bool held = false;
    int32_t buffer = 0;                // the buffer locked: 0, 1 colour buffers, 2 aux
    int32_t role = 0;                  // the GR_BUFFER_* it was locked as (front and back follow swaps)
    int32_t write_mode = 0;            // GR_LFBWRITEMODE_*
    bool staged = false;               // the caller writes the staging surface
    bool general = false;              // staged in the general form (api/gl_lfb.cpp): rows flipped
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

    GLRenderState rs;                  // the render registers (the drawing room keeps what is derived from them)

    uint32_t palette[256] = {};        // 0x00RRGGBB (alpha added by the decoder)
    uint32_t ncc[2][256] = {};         // decoded NCC tables, 0x00RRGGBB
    uint8_t fog_table[64] = {};
    int16_t fog_delta[64] = {};

    int32_t lfb_write_format = GR_COLORFORMAT_ARGB;
    GLLfbLock read_lock, write_lock;
    GLLfbStaging staging;
};

extern GLBoard gl_board;

// Colour buffer pointer (row 0) of a GR_BUFFER_* front/back value, or null.
uint16_t* GL_ColourBuffer(int32_t buffer);

// Row 0 of a physical buffer: 0 and 1 the colour buffers, 2 the aux buffer.
inline uint16_t* GL_BufferPixels(int32_t physical)
{
    return physical == 2 ? gl_board.aux : gl_board.buffers[physical];
}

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
