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

// Only polygons and count are used; the vertices are reached through the
// polygons. The device start-up installs it in the device table's polygon slot.
void BX_DrawPolygons(Polygon* polygons, Vertex* modelVertices, ScreenVertex* screenVertices,
                     std::int32_t count);
