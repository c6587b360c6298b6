// bx_dispatch.cpp: the polygon dispatcher (the device's polygon operation).
//
// Per triangle: outcodes decide accept (all 0), reject (a plane excludes all
// three) or crossing. Accepted triangles are back-face culled on their screen
// coordinates and take the front or back material; crossing ones take the
// front material whatever their facing and go to the clipper, which decides
// facing per piece. The material's state function runs through BX_Context;
// then the triangle is drawn now or appended to the render list. Polygons
// whose material index lies beyond the material table, whose method is 0 or
// outside 0..255, or whose vertices lack screen vertices are skipped.
// The only Glide calls of the pipeline are in BX_DrawScreenTriangle.
#include "render/bx_dispatch.h"

#include <cmath>
#include <initializer_list>

#include <glide.h>

#include "render/bx_clip.h"
#include "render/bx_context.h"
#include "render/bx_frame.h"
#include "world/bx_material.h"
#include "world/bx_model.h"

namespace {

// Publishes the polygon and the material at index in BX_Context; returns the
// material's method entry, or null when the polygon is not to be drawn.
const RenderMethodEntry* TakePolygon(Polygon* polygon, std::uint16_t index, ScreenVertex* s0,
                                     ScreenVertex* s1, ScreenVertex* s2)
{
    Material* material = BX_MaterialAt(index);
    if (!material) {
        return nullptr;
    }
    const RenderMethodEntry* method = BX_MethodOf(material);
    if (!method || material->rendermethod == BX_METHOD_NONE) {
        return nullptr;
    }
    PolygonContext& context = BX_Context;
    context.modelVertex[0] = polygon->a;
    context.modelVertex[1] = polygon->b;
    context.modelVertex[2] = polygon->c;
    context.screenVertex[0] = s0;
    context.screenVertex[1] = s1;
    context.screenVertex[2] = s2;
    context.materialIndex = index;
    context.material = material;
    context.texCoords = &polygon->texcoords;
    context.premultiply = 0;
    context.drawNow = method->deferred ? 0 : 1;
    context.computeAttributes = 1;
    return method;
}

void DispatchInside(Polygon* polygon, ScreenVertex* s0, ScreenVertex* s1, ScreenVertex* s2)
{
    const bool back = BX_BackFacing(s0, s1, s2);
    std::uint16_t index;
    if (!back && (polygon->flags & BX_FACE_FRONT)) {
        index = polygon->frontmaterial;
    } else if (back && (polygon->flags & BX_FACE_BACK)) {
        index = polygon->backmaterial;
    } else {
        return;
    }
    const RenderMethodEntry* method = TakePolygon(polygon, index, s0, s1, s2);
    if (!method) {
        return;
    }
    if (method->state) {
        method->state();
    }
    if (BX_Context.premultiply) {
        for (ScreenVertex* v : {s0, s1, s2}) {
            v->sow0 *= v->oow;
            v->tow0 *= v->oow;
        }
    }
    if (BX_Context.drawNow) {
        BX_DrawScreenTriangle(s0, s1, s2, BX_Context.material);
    } else {
        BX_AppendRenderList(*s0, *s1, *s2, BX_Context.material);
    }
}

void DispatchCrossing(Polygon* polygon, ScreenVertex* s0, ScreenVertex* s1, ScreenVertex* s2)
{
    const RenderMethodEntry* method = TakePolygon(polygon, polygon->frontmaterial, s0, s1, s2);
    if (!method) {
        return;
    }
    if (method->state) {
        method->state();
    }
    BX_ClipTriangle(s0, s1, s2, BX_OUT_NEAR);
}

} // namespace

Material* BX_MaterialAt(std::uint16_t index)
{
    if (!BX_Materials || index >= BX_MaterialCount) {
        return nullptr;
    }
    return &BX_Materials[index];
}

bool BX_BackFacing(const ScreenVertex* v0, const ScreenVertex* v1, const ScreenVertex* v2)
{
    const float c = (v1->x - v0->x) * (v2->y - v0->y) - (v2->x - v0->x) * (v1->y - v0->y);
    return std::signbit(c);
}

void BX_DrawScreenTriangle(const ScreenVertex* v0, const ScreenVertex* v1, const ScreenVertex* v2,
                           const Material* material)
{
    const GrVertex* a = reinterpret_cast<const GrVertex*>(v0);
    const GrVertex* b = reinterpret_cast<const GrVertex*>(v1);
    if (material && material->rendermethod == BX_METHOD_WIREFRAME) {
        grDrawLine(a, b);
    } else {
        grDrawTriangle(a, b, reinterpret_cast<const GrVertex*>(v2));
    }
}

void BX_DrawPolygons(Polygon* polygons, Vertex* /*modelVertices*/, ScreenVertex* /*screenVertices*/,
                     std::int32_t count)
{
    if (!polygons) {
        return;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        Polygon* polygon = &polygons[i];
        BX_Context.polygon = polygon;
        if (!polygon->a || !polygon->b || !polygon->c) {
            continue;
        }
        ScreenVertex* s0 = polygon->a->screenvertex;
        ScreenVertex* s1 = polygon->b->screenvertex;
        ScreenVertex* s2 = polygon->c->screenvertex;
        if (!s0 || !s1 || !s2) {
            continue;
        }
        const unsigned o0 = s0->outcode, o1 = s1->outcode, o2 = s2->outcode;
        if ((o0 | o1 | o2) == 0) {
            DispatchInside(polygon, s0, s1, s2);
        } else if ((o0 & o1 & o2) == 0) {
            DispatchCrossing(polygon, s0, s1, s2);
        }
    }
}
