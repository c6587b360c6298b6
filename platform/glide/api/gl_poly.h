// api/gl_poly.h: clipping of polygons to the clip window, shared by the clipped
// drawing helpers (guDrawTriangleWithClip, guDrawPolygonVertexListWithClip,
// guAADrawTriangleWithClip).
#pragma once

#include <glide.h>

#include <vector>

// Clips a convex polygon in screen space to the current clip window (the
// window's coordinates, maximum exclusive), every vertex field interpolated
// linearly along the cut edges. Returns false when a vertex is not finite
// (nothing to draw); poly may be left with fewer than 3 vertices.
bool GL_ClipToWindow(std::vector<GrVertex>& poly);
