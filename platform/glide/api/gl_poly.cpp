// api/gl_poly.cpp: polygons and antialiased primitives, all drawn through the
// board's triangle entry point (GL_DrawTriangle), so they take the same
// path, state and queue as grDrawTriangle:
//   grDrawPolygon / grDrawPolygonVertexList: a fan of triangles through the
//   first vertex, each culled on its own;
//   grDrawPlanarPolygon / ...VertexList: the same fan, culled as a whole by
//   the first triangle of non-zero area (the others are drawn uncull);
//   guDrawTriangleWithClip / guDrawPolygonVertexListWithClip: clipped to the
//   clip window first (GL_ClipToWindow);
//   grAADrawTriangle: the triangle, then for each flagged edge a fringe one
//   pixel wide outside it (in y for an edge that runs more across than down,
//   in x otherwise), of two triangles whose alpha falls from the edge
//   vertices' alpha to 0 one pixel out while every other field continues the
//   triangle's own planes; fringes are drawn without culling and without
//   depth writes. The coverage is the alpha: the program blends with it
//   (for example SRC_ALPHA, ONE_MINUS_SRC_ALPHA) and sets the alpha combine
//   to iterated alpha.
//   grAADrawPolygon / ...VertexList: the fan, never culled, edge AB
//   antialiased on the first triangle, BC on every one, CA on the last, so
//   only the outline is;
//   grAADrawPoint: four triangles over the 2 x 2 pixels around the point,
//   alpha the vertex's at the centre and 0 at the square's corners;
//   grAADrawLine: a band reaching one pixel to each side of the line along
//   its minor axis, four triangles, alpha the vertices' on the line and 0 at
//   the band's edges;
//   guAADrawTriangleWithClip: culled as a triangle, clipped, then drawn as an
//   antialiased polygon.
#include "gl_poly.h"

#include "board/gl_board.h"
#include "board/gl_context.h"
#include "gl_primitives.h"
#include "host/gl_host.h"

#include <cmath>
#include <cstddef>

namespace {

constexpr int kFloats = int(sizeof(GrVertex) / sizeof(float));

float* Fields(GrVertex& v) { return &v.x; }
const float* Fields(const GrVertex& v) { return &v.x; }

GrVertex Lerp(const GrVertex& a, const GrVertex& b, float t)
{
    GrVertex out;
    for (int i = 0; i < kFloats; ++i) Fields(out)[i] = Fields(a)[i] + (Fields(b)[i] - Fields(a)[i]) * t;
    return out;
}

// Signed area as the board's cull test takes it (positive: clockwise on an
// upper-left screen).
double Area(const GrVertex& a, const GrVertex& b, const GrVertex& c)
{
    return (double(a.x) - b.x) * (double(b.y) - c.y) - (double(b.x) - c.x) * (double(a.y) - b.y);
}

bool Culled(const GrVertex& a, const GrVertex& b, const GrVertex& c)
{
    const double area = Area(a, b, c);
    const int32_t mode = gl_board.rs.cull_mode;
    return area == 0.0 || (mode == GR_CULL_NEGATIVE && area < 0) || (mode == GR_CULL_POSITIVE && area > 0);
}

// Render settings changed for the duration of a compound primitive and put
// back afterwards.
class Override {
public:
    Override(bool no_cull, bool no_depth_write)
        : cull_(gl_board.rs.cull_mode), depth_mask_(gl_board.rs.depth_mask)
    {
        if (no_cull) gl_board.rs.cull_mode = GR_CULL_DISABLE;
        if (no_depth_write) gl_board.rs.depth_mask = 0;
        changed_ = gl_board.rs.cull_mode != cull_ || gl_board.rs.depth_mask != depth_mask_;
        if (changed_) GL_MarkDirty();
    }
    ~Override()
    {
        if (!changed_) return;
        gl_board.rs.cull_mode = cull_;
        gl_board.rs.depth_mask = depth_mask_;
        GL_MarkDirty();
    }
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;

private:
    int32_t cull_, depth_mask_;
    bool changed_ = false;
};

// The planes of every field of a triangle: value at (x, y).
struct FieldPlanes {
    double x0 = 0, y0 = 0;
    double base[kFloats] = {}, dx[kFloats] = {}, dy[kFloats] = {};
    bool valid = false;

    FieldPlanes(const GrVertex& a, const GrVertex& b, const GrVertex& c)
    {
        x0 = a.x, y0 = a.y;
        const double x1 = double(b.x) - a.x, y1 = double(b.y) - a.y, x2 = double(c.x) - a.x, y2 = double(c.y) - a.y;
        const double det = x1 * y2 - x2 * y1;
        if (det == 0.0 || !std::isfinite(det)) return;
        for (int k = 0; k < kFloats; ++k) {
            const double d1 = double(Fields(b)[k]) - Fields(a)[k], d2 = double(Fields(c)[k]) - Fields(a)[k];
            base[k] = Fields(a)[k];
            dx[k] = (d1 * y2 - d2 * y1) / det;
            dy[k] = (d2 * x1 - d1 * x2) / det;
        }
        valid = true;
    }

    GrVertex At(double x, double y) const
    {
        GrVertex v;
        for (int k = 0; k < kFloats; ++k) Fields(v)[k] = float(base[k] + dx[k] * (x - x0) + dy[k] * (y - y0));
        v.x = float(x), v.y = float(y);
        return v;
    }
};

// The fringe outside edge p-q of a triangle whose third vertex is r.
void DrawFringe(const FieldPlanes& planes, const GrVertex& p, const GrVertex& q, const GrVertex& r)
{
    const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
    double ox = 0, oy = 0;
    if (std::fabs(dx) >= std::fabs(dy)) {
        if (dx == 0.0) return;
        const double line_y = p.y + (double(r.x) - p.x) * dy / dx;
        oy = r.y > line_y ? -1.0 : 1.0;
    } else {
        const double line_x = p.x + (double(r.y) - p.y) * dx / dy;
        ox = r.x > line_x ? -1.0 : 1.0;
    }
    GrVertex po = planes.At(p.x + ox, p.y + oy), qo = planes.At(q.x + ox, q.y + oy);
    po.a = qo.a = 0.0f;
    GL_DrawTriangle(&p, &q, &qo);
    GL_DrawTriangle(&p, &qo, &po);
}

// An antialiased triangle; culled (and zero-area) triangles draw nothing.
void AATriangle(const GrVertex& a, const GrVertex& b, const GrVertex& c, bool ab, bool bc, bool ca)
{
    if (Culled(a, b, c)) return;
    GL_DrawTriangle(&a, &b, &c);
    if (!ab && !bc && !ca) return;
    const FieldPlanes planes(a, b, c);
    if (!planes.valid) return;
    const Override fringe(true, true);
    if (ab) DrawFringe(planes, a, b, c);
    if (bc) DrawFringe(planes, b, c, a);
    if (ca) DrawFringe(planes, c, a, b);
}

template <typename Vertex>
void Fan(int nverts, Vertex vertex)
{
    for (int i = 1; i + 1 < nverts; ++i) GL_DrawTriangle(&vertex(0), &vertex(i), &vertex(i + 1));
}

template <typename Vertex>
void PlanarFan(int nverts, Vertex vertex)
{
    for (int i = 1; i + 1 < nverts; ++i) {
        const GrVertex &a = vertex(0), &b = vertex(i), &c = vertex(i + 1);
        if (Area(a, b, c) == 0.0) continue;
        if (Culled(a, b, c)) return;
        const Override uncull(true, false);
        Fan(nverts, vertex);
        return;
    }
}

template <typename Vertex>
void AAFan(int nverts, Vertex vertex)
{
    const Override uncull(true, false);
    for (int i = 1; i + 1 < nverts; ++i)
        AATriangle(vertex(0), vertex(i), vertex(i + 1), i == 1, true, i + 2 == nverts);
}

bool Drawable(int nverts, const void* list) { return nverts >= 3 && list && GL_PrepareDraw(); }

} // namespace

bool GL_ClipToWindow(std::vector<GrVertex>& poly)
{
    const GLDrawContext& dc = gl_draw.dc;
    const float lo[2] = {float(dc.clip_x0), float(dc.clip_y0)};
    const float hi[2] = {float(dc.clip_x1), float(dc.clip_y1)};
    for (const GrVertex& v : poly)
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
    std::vector<GrVertex> next;
    for (int plane = 0; plane < 4 && poly.size() >= 3; ++plane) {
        const int axis = plane & 1;
        const bool upper = plane >= 2;
        const auto distance = [&](const GrVertex& v) {
            const float coord = axis ? v.y : v.x;
            return upper ? hi[axis] - coord : coord - lo[axis];
        };
        next.clear();
        const size_t n = poly.size();
        for (size_t i = 0; i < n; ++i) {
            const GrVertex& p = poly[i];
            const GrVertex& q = poly[(i + 1) % n];
            const float dp = distance(p), dq = distance(q);
            if (dp >= 0) next.push_back(p);
            if ((dp >= 0) != (dq >= 0)) next.push_back(Lerp(p, q, dp / (dp - dq)));
        }
        poly.swap(next);
    }
    return true;
}

extern "C" {

void FX_CALL grDrawPolygon(int nverts, const int ilist[], const GrVertex vlist[])
{
    if (GL_Tracing()) GL_TraceLine("grDrawPolygon(%d, %s, %s)", nverts, GL_PointerText(ilist).text, GL_PointerText(vlist).text);
    if (!ilist || !Drawable(nverts, vlist)) return;
    Fan(nverts, [&](int i) -> const GrVertex& { return vlist[ilist[i]]; });
}

void FX_CALL grDrawPolygonVertexList(int nverts, const GrVertex vlist[])
{
    if (GL_Tracing()) GL_TraceLine("grDrawPolygonVertexList(%d, %s)", nverts, GL_PointerText(vlist).text);
    if (!Drawable(nverts, vlist)) return;
    Fan(nverts, [&](int i) -> const GrVertex& { return vlist[i]; });
}

void FX_CALL grDrawPlanarPolygon(int nverts, const int ilist[], const GrVertex vlist[])
{
    if (GL_Tracing())
        GL_TraceLine("grDrawPlanarPolygon(%d, %s, %s)", nverts, GL_PointerText(ilist).text, GL_PointerText(vlist).text);
    if (!ilist || !Drawable(nverts, vlist)) return;
    PlanarFan(nverts, [&](int i) -> const GrVertex& { return vlist[ilist[i]]; });
}

void FX_CALL grDrawPlanarPolygonVertexList(int nverts, const GrVertex vlist[])
{
    if (GL_Tracing()) GL_TraceLine("grDrawPlanarPolygonVertexList(%d, %s)", nverts, GL_PointerText(vlist).text);
    if (!Drawable(nverts, vlist)) return;
    PlanarFan(nverts, [&](int i) -> const GrVertex& { return vlist[i]; });
}

void FX_CALL grAADrawTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c, FxBool ab_antialias,
                      FxBool bc_antialias, FxBool ca_antialias)
{
    if (GL_Tracing())
        GL_TraceLine("grAADrawTriangle(%s, %s, %s, %d, %d, %d)", GL_VertexText(a).text, GL_VertexText(b).text,
                     GL_VertexText(c).text, ab_antialias, bc_antialias, ca_antialias);
    if (!a || !b || !c || !GL_PrepareDraw()) return;
    AATriangle(*a, *b, *c, ab_antialias != 0, bc_antialias != 0, ca_antialias != 0);
}

void FX_CALL grAADrawPolygon(const int nverts, const int ilist[], const GrVertex vlist[])
{
    if (GL_Tracing()) GL_TraceLine("grAADrawPolygon(%d, %s, %s)", nverts, GL_PointerText(ilist).text, GL_PointerText(vlist).text);
    if (!ilist || !Drawable(nverts, vlist)) return;
    AAFan(nverts, [&](int i) -> const GrVertex& { return vlist[ilist[i]]; });
}

void FX_CALL grAADrawPolygonVertexList(const int nverts, const GrVertex vlist[])
{
    if (GL_Tracing()) GL_TraceLine("grAADrawPolygonVertexList(%d, %s)", nverts, GL_PointerText(vlist).text);
    if (!Drawable(nverts, vlist)) return;
    AAFan(nverts, [&](int i) -> const GrVertex& { return vlist[i]; });
}

void FX_CALL grAADrawPoint(const GrVertex* pt)
{
    if (GL_Tracing()) GL_TraceLine("grAADrawPoint(%s)", GL_VertexText(pt).text);
    if (!pt || !GL_PrepareDraw()) return;
    const Override uncull(true, false);
    GrVertex corner[4] = {*pt, *pt, *pt, *pt};
    const float ox[4] = {-1, 1, 1, -1}, oy[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) corner[i].x += ox[i], corner[i].y += oy[i], corner[i].a = 0.0f;
    for (int i = 0; i < 4; ++i) GL_DrawTriangle(pt, &corner[i], &corner[(i + 1) & 3]);
}

void FX_CALL grAADrawLine(const GrVertex* v1, const GrVertex* v2)
{
    if (GL_Tracing()) GL_TraceLine("grAADrawLine(%s, %s)", GL_VertexText(v1).text, GL_VertexText(v2).text);
    if (!v1 || !v2 || !GL_PrepareDraw()) return;
    const bool xmajor = std::fabs(double(v2->x) - v1->x) >= std::fabs(double(v2->y) - v1->y);
    const Override uncull(true, false);
    for (const float side : {-1.0f, 1.0f}) {
        GrVertex e1 = *v1, e2 = *v2;
        (xmajor ? e1.y : e1.x) += side;
        (xmajor ? e2.y : e2.x) += side;
        e1.a = e2.a = 0.0f;
        GL_DrawTriangle(v1, v2, &e2);
        GL_DrawTriangle(v1, &e2, &e1);
    }
}

void FX_CALL guDrawTriangleWithClip(const GrVertex* a, const GrVertex* b, const GrVertex* c)
{
    if (GL_Tracing())
        GL_TraceLine("guDrawTriangleWithClip(%s, %s, %s)", GL_VertexText(a).text, GL_VertexText(b).text,
                     GL_VertexText(c).text);
    if (!a || !b || !c || !GL_PrepareDraw()) return;
    const GLDrawContext& dc = gl_draw.dc;
    bool inside = true;
    for (const GrVertex* v : {a, b, c})
        inside = inside && v->x >= float(dc.clip_x0) && v->x <= float(dc.clip_x1) && v->y >= float(dc.clip_y0) &&
                 v->y <= float(dc.clip_y1);
    if (inside) {
        GL_DrawTriangle(a, b, c);
        return;
    }
    std::vector<GrVertex> poly{*a, *b, *c};
    if (!GL_ClipToWindow(poly)) return;
    Fan(int(poly.size()), [&](int i) -> const GrVertex& { return poly[size_t(i)]; });
}

void FX_CALL guDrawPolygonVertexListWithClip(int nverts, const GrVertex vlist[])
{
    if (GL_Tracing()) GL_TraceLine("guDrawPolygonVertexListWithClip(%d, %s)", nverts, GL_PointerText(vlist).text);
    if (!Drawable(nverts, vlist)) return;
    std::vector<GrVertex> poly(vlist, vlist + nverts);
    if (!GL_ClipToWindow(poly)) return;
    Fan(int(poly.size()), [&](int i) -> const GrVertex& { return poly[size_t(i)]; });
}

void FX_CALL guAADrawTriangleWithClip(const GrVertex* a, const GrVertex* b, const GrVertex* c)
{
    if (GL_Tracing())
        GL_TraceLine("guAADrawTriangleWithClip(%s, %s, %s)", GL_VertexText(a).text, GL_VertexText(b).text,
                     GL_VertexText(c).text);
    if (!a || !b || !c || !GL_PrepareDraw() || Culled(*a, *b, *c)) return;
    std::vector<GrVertex> poly{*a, *b, *c};
    if (!GL_ClipToWindow(poly)) return;
    AAFan(int(poly.size()), [&](int i) -> const GrVertex& { return poly[size_t(i)]; });
}

} // extern "C"
