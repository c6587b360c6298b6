// board/gl_setup.h: the primitive set-up as the drawing threads call it: a
// triangle, a line or a point turned into spans for the rows a thread owns,
// with the drawing context and span routine the primitive was submitted
// with, and a buffer clear of those rows. Nothing here reads or writes the
// board record, so any thread may run it on its own rows (gl_setup.cpp says
// how primitives become pixels).
#pragma once

#include "draw/gl_draw.h"

#include <cstdint>

// The vertex values the set-up reads, copied out of a GrVertex.
struct GLVertexIn {
    float x, y, r, g, b, a, ooz, oow, tmu_oow, sow, tow;
};
GLVertexIn GL_VertexIn(const GrVertex& v);

// The rows one thread draws: rows are grouped in stripes of 2^shift rows,
// and stripe s belongs to thread s % count. count 1: every row.
struct GLRows {
    int32_t shift = 0, count = 1, index = 0;
    bool Owns(int64_t y) const { return count == 1 || ((y >> shift) % count) == index; }
};

// A buffer clear: the 4 x 4 dithered colour pattern, and the depth value
// when the aux buffer is cleared too.
struct GLClear {
    uint16_t pattern[4][4];
    uint16_t depth;
    bool depth_too;
};

void GL_SetupTriangle(const GLDrawContext& dc, GLSpanFn span, const GLVertexIn v[3], const GLRows& rows);
void GL_SetupLine(const GLDrawContext& dc, GLSpanFn span, const GLVertexIn& a, const GLVertexIn& b,
                  const GLRows& rows);
void GL_SetupPoint(const GLDrawContext& dc, GLSpanFn span, const GLVertexIn& p, const GLRows& rows);
// Fills the rows of the clip window a thread owns.
void GL_ClearRows(const GLDrawContext& dc, const GLClear& clear, const GLRows& rows);

// Calls f(first, end) for each run of owned rows inside [first, end), top to bottom.
template <typename F>
void GL_ForOwnedRows(const GLRows& rows, int64_t first, int64_t end, F f)
{
    if (first >= end) return;
    if (rows.count == 1) {
        f(first, end);
        return;
    }
    const int64_t stripe = first >> rows.shift;
    int64_t s = stripe + ((rows.index - stripe % rows.count) + rows.count) % rows.count;
    for (; (s << rows.shift) < end; s += rows.count) {
        const int64_t a = s << rows.shift, b = (s + 1) << rows.shift;
        f(a > first ? a : first, b < end ? b : end);
    }
}
