// bx_clip.h: the recursive clipper for triangles that cross the view volume.
//
// BX_ClipTriangle clips against the planes in the order of their outcode bits
// 32 (near), 16 (right), 8 (left), 4 (top), 2 (bottom), 1 (far), then emits
// each piece (plane 0): projects clipper-made vertices (outcode 128) with the
// 1/16-pixel snap, chooses the front or back material by the piece's facing,
// multiplies sow0/tow0 by oow, draws it or appends it to the render list, and
// restores sow0/tow0 so the shared vertices stay unchanged. New vertices live
// in the recursion level that makes them; nothing is allocated. Reads and
// updates BX_Context (material, materialIndex) as the dispatcher set it up.
#pragma once

#include <cstdint>

struct ScreenVertex;

// Starts with plane BX_OUT_NEAR (32) from the dispatcher.
void BX_ClipTriangle(const ScreenVertex* t0, const ScreenVertex* t1, const ScreenVertex* t2,
                     std::int32_t plane);

// The interpolated vertex on edge a-b (a inside, b outside) for plane: camX,
// camY, z, r, g, b, a, sow0, tow0 and oow0 interpolated, outcode 128 plus the
// bits of the later planes. x, y, oow and litMaterial are left as in a.
void BX_ClipEdge(const ScreenVertex& a, const ScreenVertex& b, std::int32_t plane, ScreenVertex& out);
