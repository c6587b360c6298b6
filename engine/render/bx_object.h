// bx_object.h: object rendering, from an Entity to projected screen vertices
// and polygons handed to the device's polygon operation.
//
// BX_TransformEntity walks the model's segment hierarchy (siblings first, then
// the segment itself, children from its matrix), composes world matrices,
// culls segments by their bounding sphere's depth (billboards by the whole
// view volume), carries attached lights into camera space, projects the
// vertices of visible segments with their outcodes and rotates their normals
// when asked (segment flag 0x20). BX_DrawEntity prepares each visible
// segment's light directions and calls the device table's polygon operation.
// Both read the view and projection scale matrices and the current camera
// (near, far, roll), and the current viewport. Writes: segment flag 0x40 and
// world matrix, screen vertices, rotated normals, frame-light directions.
#pragma once

#include <cstdint>

#include "render/bx_screenvertex.h"

struct Entity;

// Flags read here are those of world/bx_model.h: entity BX_ENTITY_FROZEN
// (transform keeps the last results) and BX_ENTITY_HIDDEN (draw skips it);
// segment BX_SEG_CHILD, BX_SEG_NORMALS, BX_SEG_VISIBLE (written),
// BX_SEG_NOCULL and BX_SEG_BILLBOARD.

// Adding then subtracting 3 * 2^18 rounds to a multiple of 1/16 pixel.
constexpr float BX_SNAP_BIAS = 786432.0f;

void BX_TransformEntity(Entity* entity);
void BX_DrawEntity(Entity* entity);

// Outcode bits 1..16 of a point at or beyond the near distance against the
// far distance `far`; a point on a plane is inside, and a NaN coordinate
// counts as outside every plane it takes part in.
std::uint16_t BX_Outcode(float camX, float camY, float z, float far);

// x and y of a vertex from camX, camY and oow by the current viewport, snapped
// to 1/16 pixel when snap is true: x = float(halfWidth * camX * oow +
// (centreX + BX_SNAP_BIAS)) - BX_SNAP_BIAS and y = float((centreY +
// BX_SNAP_BIAS) - halfHeight * camY * oow) - BX_SNAP_BIAS.
void BX_ProjectXY(ScreenVertex& v, bool snap);
