// api/gl_primitives.h: the board's triangle entry point behind grDrawTriangle
// (gl_primitives.cpp), for the calls that draw triangles of their own
// (polygons, antialiased primitives, the multipass helper, pixel-pipeline
// frame-buffer writes).
#pragma once

#include <glide.h>

// Draws a triangle as grDrawTriangle does, without a trace line.
void GL_DrawTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c);
