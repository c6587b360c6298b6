// bx_context.h: the polygon context and the render-method table, the two
// engine-wide records through which the render pipeline (dispatcher, clipper,
// render-list flush) and the render methods meet.
//
// Owns: BX_Context (the triangle in hand) and BX_MethodTable (256 entries of
// state function and deferred flag, all (none, 0) at process start).
//
// Calling protocol of a state function (it takes no arguments; everything is
// in BX_Context):
//   - the dispatcher, once per accepted or crossing polygon: polygon,
//     modelVertex, screenVertex, materialIndex, material and texCoords
//     describe it; premultiply = 0; computeAttributes = 1; drawNow = 1, or 0
//     when the method is deferred. Method 0 is never called.
//   - the flush, once per queued triangle right before drawing it:
//     material = the entry's material, drawNow = 1, computeAttributes = 0;
//     the other members keep what the last dispatch left.
//   - inside: when drawNow is 1 and material != lastStateMaterial, set the
//     accelerator state and lastStateMaterial = material; when
//     computeAttributes is 1, write the three screen vertices' attributes
//     (and set premultiply = 1 if it wrote sow0/tow0 that still need * oow).
//   - afterwards the caller re-reads material (a state function may replace
//     it) and draws or queues the triangle.
// Both records are touched only on the visualisation thread; not re-entrant.
#pragma once

#include <cstdint>

#include "render/bx_screenvertex.h"

struct Polygon;
struct Vertex;
struct Material;
union TexCoordBlock;

// Render method number, 0..255: 1..70 are the defined methods, 0 = not drawn.
using RenderMethod = std::int32_t;

constexpr std::int32_t BX_METHOD_COUNT = 256;
constexpr RenderMethod BX_METHOD_NONE = 0;       // polygons of the material are skipped
constexpr RenderMethod BX_METHOD_WIREFRAME = 1;  // drawn as one line from vertex 0 to vertex 1

// A state function: reads and writes BX_Context only.
using RenderStateFunction = void (*)();

struct RenderMethodEntry {
    RenderStateFunction state;  // null: no state, no attributes
    std::int32_t deferred;      // 1: triangles go to the depth-sorted render list
};

struct PolygonContext {
    Polygon* polygon;                 // the polygon being dispatched
    Vertex* modelVertex[3];           // its model vertices, polygon order
    ScreenVertex* screenVertex[3];    // their screen vertices, polygon order
    std::uint16_t materialIndex;      // front or back material index in use
    Material* material;               // that entry of the material table
    TexCoordBlock* texCoords;         // s0 s1 s2 t0 t1 t2 f0 f1 f2 of the polygon (packed: member access only)
    std::int32_t drawNow;             // 1: drawn when the state function returns; 0: queued
    std::int32_t computeAttributes;   // 1: write vertex colours/alpha/texture coordinates
    std::int32_t premultiply;         // set to 1 by a state function: sow0, tow0 *= oow afterwards
    Material* lastStateMaterial;      // material whose accelerator state was set last; cleared per frame
};

extern PolygonContext BX_Context;
extern RenderMethodEntry BX_MethodTable[BX_METHOD_COUNT];

// Stores (state, deferred) in entry number when number, as an unsigned value,
// is below 256; any other number changes nothing. Returns number.
std::int32_t BX_SetRenderMethod(std::int32_t number, RenderStateFunction state, std::int32_t deferred);

// The table entry of a material's render method, or null when the number is
// outside 0..255 (such a material is treated as not drawn).
const RenderMethodEntry* BX_MethodOf(const Material* material);
