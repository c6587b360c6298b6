// bx_clip.cpp: the recursive clipper and the emit step for triangles that
// cross the view volume.
//
// Planes in outcode-bit order 32, 16, 8, 4, 2, 1, then the emit step (plane
// 0). Each level keeps its two new vertices on the stack (depth at most 7, at
// most 64 pieces per triangle); the emit step works on copies of its three
// vertices, so the shared screen vertices of the segment are never changed
// (their sow0/tow0 multiplied by oow only in the copies). Pieces whose
// projected coordinates are not finite (a NaN or infinite vertex) are not
// drawn. A back-facing piece of a polygon whose back material is not drawable
// (index beyond the table, method 0) is skipped like any such polygon.
#include "render/bx_clip.h"

#include <cmath>

#include "render/bx_context.h"
#include "render/bx_dispatch.h"
#include "render/bx_frame.h"
#include "render/bx_object.h"
#include "world/bx_camera.h"
#include "world/bx_material.h"
#include "world/bx_model.h"

namespace {

float PlaneDistance(const ScreenVertex& v, std::int32_t plane, float nearDistance, float farDistance)
{
    switch (plane) {
    case BX_OUT_NEAR: return v.z - nearDistance;
    case BX_OUT_RIGHT: return v.z - v.camX;
    case BX_OUT_LEFT: return v.camX + v.z;
    case BX_OUT_TOP: return v.z - v.camY;
    case BX_OUT_BOTTOM: return v.camY + v.z;
    default: return v.z - farDistance;
    }
}

inline float Mix(float a, float b, float t)
{
    return a * (1.0f - t) + b * t;
}

bool Finite(const ScreenVertex& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.oow);
}

void Emit(const ScreenVertex* t0, const ScreenVertex* t1, const ScreenVertex* t2)
{
    ScreenVertex v[3] = {*t0, *t1, *t2};
    for (ScreenVertex& p : v) {
        if (p.outcode & BX_OUT_UNPROJECTED) {
            p.outcode = 0;
            p.oow = 1.0f / p.z;
            BX_ProjectXY(p, true);
        }
    }
    if (!Finite(v[0]) || !Finite(v[1]) || !Finite(v[2])) {
        return;
    }
    PolygonContext& context = BX_Context;
    const Polygon* polygon = context.polygon;
    if (!polygon) {
        return;
    }
    const bool back = BX_BackFacing(&v[0], &v[1], &v[2]);
    if (back && (polygon->flags & BX_FACE_BACK)) {
        Material* material = BX_MaterialAt(polygon->backmaterial);
        if (!material || !BX_MethodOf(material) || material->rendermethod == BX_METHOD_NONE) {
            return;
        }
        context.materialIndex = polygon->backmaterial;
        context.material = material;
    } else if (back || !(polygon->flags & BX_FACE_FRONT)) {
        return;
    }
    for (ScreenVertex& p : v) {
        p.sow0 *= p.oow;
        p.tow0 *= p.oow;
    }
    if (context.drawNow) {
        BX_DrawScreenTriangle(&v[0], &v[1], &v[2], context.material);
    } else {
        BX_AppendRenderList(v[0], v[1], v[2], context.material);
    }
}

} // namespace

void BX_ClipEdge(const ScreenVertex& a, const ScreenVertex& b, std::int32_t plane, ScreenVertex& out)
{
    const Camera* camera = BX_CurrentCamera;
    const float nearDistance = camera ? camera->neardistance : 0.0f;
    const float farDistance = camera ? camera->fardistance : 0.0f;
    const float da = PlaneDistance(a, plane, nearDistance, farDistance);
    const float db = PlaneDistance(b, plane, nearDistance, farDistance);
    const float t = da / (da - db);
    out = a;
    out.camX = Mix(a.camX, b.camX, t);
    out.camY = Mix(a.camY, b.camY, t);
    out.z = Mix(a.z, b.z, t);
    out.r = Mix(a.r, b.r, t);
    out.g = Mix(a.g, b.g, t);
    out.b = Mix(a.b, b.b, t);
    out.a = Mix(a.a, b.a, t);
    out.sow0 = Mix(a.sow0, b.sow0, t);
    out.tow0 = Mix(a.tow0, b.tow0, t);
    out.oow0 = Mix(a.oow0, b.oow0, t);
    const std::uint16_t later = static_cast<std::uint16_t>((plane - 1) & 31);
    out.outcode = static_cast<std::uint16_t>(
        BX_OUT_UNPROJECTED | (BX_Outcode(out.camX, out.camY, out.z, farDistance) & later));
}

void BX_ClipTriangle(const ScreenVertex* t0, const ScreenVertex* t1, const ScreenVertex* t2,
                     std::int32_t plane)
{
    if (plane <= 0) {
        Emit(t0, t1, t2);
        return;
    }
    if (!BX_CurrentCamera) {
        return;
    }
    const std::int32_t next = plane / 2;
    const int outside = ((t0->outcode & plane) ? 4 : 0) | ((t1->outcode & plane) ? 2 : 0) |
                        ((t2->outcode & plane) ? 1 : 0);
    ScreenVertex n, m;
    switch (outside) {
    case 7:
        return;
    case 6:  // T0, T1 outside
        BX_ClipEdge(*t2, *t0, plane, n);
        BX_ClipEdge(*t2, *t1, plane, m);
        BX_ClipTriangle(t2, &n, &m, next);
        return;
    case 5:  // T0, T2 outside
        BX_ClipEdge(*t1, *t0, plane, n);
        BX_ClipEdge(*t1, *t2, plane, m);
        BX_ClipTriangle(&n, t1, &m, next);
        return;
    case 4:  // T0 outside
        BX_ClipEdge(*t1, *t0, plane, n);
        BX_ClipEdge(*t2, *t0, plane, m);
        BX_ClipTriangle(&n, t1, t2, next);
        BX_ClipTriangle(&n, t2, &m, next);
        return;
    case 3:  // T1, T2 outside
        BX_ClipEdge(*t0, *t1, plane, n);
        BX_ClipEdge(*t0, *t2, plane, m);
        BX_ClipTriangle(t0, &n, &m, next);
        return;
    case 2:  // T1 outside
        BX_ClipEdge(*t0, *t1, plane, n);
        BX_ClipEdge(*t2, *t1, plane, m);
        BX_ClipTriangle(t0, &n, t2, next);
        BX_ClipTriangle(&n, &m, t2, next);
        return;
    case 1:  // T2 outside
        BX_ClipEdge(*t0, *t2, plane, n);
        BX_ClipEdge(*t1, *t2, plane, m);
        BX_ClipTriangle(&n, t0, t1, next);
        BX_ClipTriangle(&n, t1, &m, next);
        return;
    default:
        BX_ClipTriangle(t0, t1, t2, next);
        return;
    }
}
