// bx_shading.h: the light evaluation and the four colour rules that give the
// three screen vertices of the polygon in hand (BX_Context) colour and alpha.
//
// Light evaluation: LightSum = ambient, plus per frame light that is on:
// directional (type 0) lights by the integer dot product of the normal and
// the segment-local direction (>> 10, negative sides lit only when two-sided)
// times brightness; point lights by (range - distance) * falloff inside
// their range. Each term is light colour * material colour * k; the sum is
// clamped to [1, 255] (NaN becomes 1).
// Rules: constant flat / constant per-vertex use the shade factors alone;
// lit flat lights the face; lit per-vertex lights each vertex whose
// litMaterial tag differs from the context's materialIndex and tags it.
// Reads BX_Context, BX_FrameLights, the material; writes only the three screen
// vertices and the scratch values LightSum and BX_OneSided.
#pragma once

#include <cstdint>

struct Polygon;
struct Vertex;
struct ScreenVertex;

struct LightSumRecord {
    float red;
    float green;
    float blue;
};

extern LightSumRecord LightSum;        // result of the last light evaluation
extern std::int32_t BX_OneSided;       // 1: lit per-vertex faces lit from the front only
extern float BX_AmbientColour[3];      // engine ambient colour, (0, 0, 0)

// Light evaluation of the polygon's face (its face normal; two-sided when the
// polygon has flag 0x04; point lights measured at screen vertex 0 of
// BX_Context) into LightSum.
void BX_LightFace(const Polygon* polygon);
// Light evaluation of one vertex (its normal; two-sided when BX_OneSided is 0;
// point lights measured at the screen vertex) into LightSum.
void BX_LightVertex(const Vertex* modelVertex, const ScreenVertex* screenVertex);

// The colour rules on BX_Context's three screen vertices.
void BX_ShadeConstantFlat();
void BX_ShadeConstantVertex();
void BX_ShadeLitFlat();
// retagAfterShade: tag a vertex BX_LIT_AGAIN (0xFFFF) instead of
// materialIndex when a positive shade factor was added to it.
void BX_ShadeLitVertex(bool retagAfterShade);
