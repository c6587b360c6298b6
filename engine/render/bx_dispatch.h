// bx_dispatch.h: the polygon dispatcher, the device's polygon operation.
//
// For each triangle of one visible segment: trivial accept / reject by the
// three outcodes, back-face cull on the projected coordinates, front or back
// material, the material's state function through BX_Context and the method
// table, then draw at once or append to the render list; crossing triangles
// go through the clipper (bx_clip.h). Materials whose index is outside the
// material table or whose method is 0 are skipped.
#pragma once

#include <cstdint>

struct Polygon;
struct Vertex;
struct ScreenVertex;
struct Material;

// Only polygons and count are used; the vertices are reached through the
// polygons. The device start-up installs it in the device table's polygon slot.
void BX_DrawPolygons(Polygon* polygons, Vertex* modelVertices, ScreenVertex* screenVertices,
                     std::int32_t count);

// Sends one triangle to the accelerator now: a line from v0 to v1 when the
// material's render method is 1 (T_WIREFRAME), otherwise the triangle.
void BX_DrawScreenTriangle(const ScreenVertex* v0, const ScreenVertex* v1, const ScreenVertex* v2,
                           const Material* material);

// The entry of the material table at index, or null when there is no table
// or the index lies beyond it.
Material* BX_MaterialAt(std::uint16_t index);

// Back-face test on projected coordinates: c = (x1 - x0)(y2 - y0) -
// (x2 - x0)(y1 - y0) as a 32-bit float; back-facing when c's sign bit is set
// (so c = +0 is front-facing and c = -0 back-facing).
bool BX_BackFacing(const ScreenVertex* v0, const ScreenVertex* v1, const ScreenVertex* v2);
