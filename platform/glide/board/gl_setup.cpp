// board/gl_setup.cpp: primitive set-up and edge walking, and buffer clears, as
// the drawing threads run them (gl_setup.h): a primitive handed on by the
// drawing queue (gl_queue.h) becomes spans inside the clip window and on the
// drawing thread's rows, for the primitive's span routine. The entry points
// that submit primitives are in api/gl_primitives.cpp.
//
// At a board scale K above 1 the register values are multiplied by K after
// the snap (and the flip), and so is the clip window: triangles cover K
// times as many rows and columns, a line is K pixels thick across its major
// direction (centred on the line), a point is a K x K block.
//
// Vertex positions reach the rasteriser as the card's vertex registers hold
// them (gl_board.h): x and y in 1/16 pixel, truncated toward zero, taken
// modulo 4096 pixels as signed 12.4 values (-2048 .. 2047.9375), so the snap
// bias (float)(3 << 18) that programs add vanishes; a primitive with a vertex
// that is not finite is not drawn. Under the lower-left origin the rows are
// flipped after the cull test, which sees the coordinates as given. Pixel centres are at (x + 0.5, y + 0.5). A pixel
// belongs to a triangle when its centre is inside it; a centre exactly on a
// left or top edge is inside, one on a right or bottom edge is not, so
// triangles sharing an edge never both draw a pixel of it and leave no gap.
// Zero-area triangles draw nothing. Edge positions are computed per row in
// exact integer arithmetic on the snapped coordinates.
//
// Attributes: r, g, b, a (0..255), ooz, oow, and TMU 0's sow and tow, read
// from the vertices (non-finite values count as 0), are planes over the
// screen, interpolated linearly in screen space from the snapped positions;
// the span routine divides s/w and t/w by oow per pixel. Colours and ooz are
// handed on in fixed point (12.12), oow, sow and tow as floats. TMU 0 uses
// the vertex oow (tmuvtx[0].oow is not read), as Glide does without hints;
// with GR_STWHINT_W_DIFF_TMU0 it uses tmuvtx[0].oow, for depth and fog too
// when neither reads w (the board interpolates one w). Under the *_DELTA0
// colour presets r, g and b are the flat colour of grConstantColorValue4.
//
// A triangle's colour and alpha are iterated as the card iterates them, so
// that they come out as the card's do to the last step: the host library
// computes each gradient per x and per y in floating point and writes it as
// a single-precision float, which the card truncates toward zero to 12.12;
// the start value at vertex A (the first vertex in y order: the top one,
// the left one of two at the same height; under the lower-left origin the
// card iterates the program's rows and flips them as it writes, so A is the
// bottom one in memory) is truncated to 12.12 likewise; the start is moved
// to the centre of A's pixel, start + ((dx dPdX + dy dPdY) >> 4) with dx, dy
// A's offsets to that centre in 1/16 pixel; a row's first value is start +
// (row - A's row) dPdY + (first pixel - A's column) dPdX, computed afresh
// for every row (a row's values depend on no other row, whichever thread
// draws it), and the span routine adds dPdX per pixel. At a board scale K
// above 1 the board is a card with a K times larger screen: the gradients
// are those of the scaled positions (per board pixel), and A's pixel is a
// board pixel. Lines and points take their colours from the planes, as the
// other attributes.
//
// Lines are one pixel wide (at scale 1): one pixel per column (x-major) or row (y-major),
// from the pixel holding the first vertex up to, not including, the pixel
// holding the second, each at the minor coordinate of the line at the pixel
// centre. guDrawTriangleWithClip clips the triangle to the clip window in
// screen space and draws the clipped polygon as a fan (api/gl_poly.cpp).
#include "gl_setup.h"

#include "base/gl_convert.h"
#include "base/gl_stats.h"
#include "draw/gl_pixel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

enum Attribute { kR, kG, kB, kA, kZ, kOow, kSow, kTow, kAttributes };

double Sane(float f) { return std::isfinite(f) ? double(f) : 0.0; }

void ReadAttributes(const GLDrawContext& dc, const GLVertexIn& v, double out[kAttributes])
{
    out[kR] = Sane(dc.delta0 ? dc.delta0_r : v.r) * 4096.0;
    out[kG] = Sane(dc.delta0 ? dc.delta0_g : v.g) * 4096.0;
    out[kB] = Sane(dc.delta0 ? dc.delta0_b : v.b) * 4096.0;
    out[kA] = Sane(v.a) * 4096.0;
    out[kZ] = Sane(v.ooz) * 4096.0;
    out[kOow] = Sane(dc.tmu_w ? v.tmu_oow : v.oow);
    out[kSow] = Sane(v.sow);
    out[kTow] = Sane(v.tow);
}

constexpr double kFixedLimit = 1125899906842624.0;   // 2^50: 1024 steps stay inside int64
constexpr double kFloatLimit = 1e30;

int64_t ToFixed(double d)
{
    constexpr double limit = kFixedLimit;
    if (!(d > -limit)) return d == d ? -int64_t(limit) : 0;
    if (d > limit) return int64_t(limit);
    return GL_TruncToInt64(d);
}

float ToFloat(double d)
{
    constexpr double limit = kFloatLimit;
    if (!(d > -limit)) return d == d ? float(-limit) : 0.0f;
    return float(d > limit ? limit : d);
}

// A vertex coordinate as the card's 12.4 vertex register holds it.
bool Snap(float f, int32_t& out)
{
    if (!std::isfinite(f)) return false;
    const double scaled = double(f) * 16.0;
    if (std::fabs(scaled) < 2251799813685248.0) {
        // Below 2^51 the truncated value is an integer held exactly: its
        // low 16 bits are the register's (the remainder below, without the
        // C library's fmod).
        out = int16_t(uint16_t(GL_TruncToInt64(scaled)));
        return true;
    }
    double m = std::fmod(std::trunc(scaled), 65536.0);
    if (m < 0) m += 65536.0;
    out = int32_t(m);
    if (out >= 32768) out -= 65536;
    return true;
}

int64_t CeilDiv(int64_t num, int64_t den)   // den > 0
{
    const int64_t q = num / den;
    return q + ((num % den) > 0 ? 1 : 0);
}

int64_t FloorDiv(int64_t num, int64_t den)  // den > 0
{
    const int64_t q = num / den;
    return q - ((num % den) < 0 ? 1 : 0);
}

// FloorDiv for the edge walker's operands, whose magnitudes stay below 2^42
// (snapped coordinates below 2^19): the quotient of the doubles is within one
// of the true one, and one exact correction step gives the floor without a
// 64-bit integer division.
int64_t EdgeFloorDiv(int64_t num, int64_t den)   // den > 0
{
    int64_t q = GL_FloorToInt64(double(num) / double(den));
    const int64_t r = num - q * den;
    q += r < 0 ? -1 : (r >= den ? 1 : 0);
    return q;
}

// Attribute planes: value at a reference point (pixels) and gradients per pixel.
struct Planes {
    double x0 = 0, y0 = 0;
    double base[kAttributes] = {};
    double dx[kAttributes] = {};
    double dy[kAttributes] = {};
};

// Spans of one primitive, handed to the span routine a batch at a time.
class SpanBatch {
public:
    SpanBatch(const GLDrawContext& dc, GLSpanFn span, const GLGradients& grad) : dc_(dc), span_(span), grad_(grad) {}
    ~SpanBatch() { Flush(); }
    SpanBatch(const SpanBatch&) = delete;
    SpanBatch& operator=(const SpanBatch&) = delete;

    // The next span to fill in; Add hands it on.
    GLSpan& Next() { return spans_[count_]; }
    void Add(int64_t y, int64_t x0, int64_t x1)
    {
        GLSpan& s = spans_[count_];
        s.y = int32_t(y), s.x0 = int32_t(x0), s.x1 = int32_t(x1);
        if (++count_ == kCapacity) Flush();
    }
    void Flush()
    {
        if (count_ > 0) span_(dc_, grad_, spans_, count_);
        count_ = 0;
    }

private:
    static constexpr int kCapacity = 64;
    const GLDrawContext& dc_;
    GLSpanFn span_;
    const GLGradients& grad_;
    union {   // left uninitialised: each span is filled in before it is handed on
        GLSpan spans_[kCapacity];
    };
    int count_ = 0;
};

// The first pixel column whose centre lies at or right of an edge, row after
// row: ceil(num / den) with num = (x_i - 8) dy + (yc - y_i) dx, den = 16 dy,
// kept as a floor quotient and remainder and stepped by 16 dx per row
// (all in 1/16 pixel), so no division is needed per row. The state fits 32
// bits (den < 2^22, the remainders below den, the quotient a column of the
// edge's rows, below 2^20 in magnitude): stepping it in 64 bits costs a
// 32-bit processor pairs of instructions and stalled stores of halves.
class EdgeWalker {
public:
    EdgeWalker(const int32_t* X, const int32_t* Y, int i, int j, int64_t first_row)
    {
        const int64_t dy = Y[j] - Y[i], dx = X[j] - X[i];
        const int64_t den = 16 * dy;
        const int64_t num = int64_t(X[i] - 8) * dy + (first_row * 16 + 8 - Y[i]) * dx;
        const int64_t q = EdgeFloorDiv(num, den), step_q = EdgeFloorDiv(16 * dx, den);
        den_ = int32_t(den);
        quotient_ = int32_t(q);
        remainder_ = int32_t(num - q * den);
        step_quotient_ = int32_t(step_q);
        step_remainder_ = int32_t(16 * dx - step_q * den);
    }
    int64_t Bound() const { return quotient_ + (remainder_ > 0 ? 1 : 0); }
    void Step()   // without a branch: whether the remainder carries follows no pattern
    {
        quotient_ += step_quotient_;
        remainder_ += step_remainder_;
        const int32_t carry = remainder_ >= den_ ? 1 : 0;
        remainder_ -= den_ & -carry;
        quotient_ += carry;
    }

private:
    int32_t den_ = 1, quotient_ = 0, remainder_ = 0, step_quotient_ = 0, step_remainder_ = 0;
};

// The planes at (x, y), two attributes at a time in GCC vector types (SSE2
// registers on x86, whatever the processor has elsewhere): the arithmetic
// and its rounding are those of one attribute at a time, and the limits are
// those of ToFixed and ToFloat (NaN becomes 0). GLPair: base/gl_convert.h.

GLPair LoadPair(const double* p)
{
    GLPair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

GLPair PlanePair(const Planes& p, int k, GLPair ex, GLPair ey)
{
    return (LoadPair(p.base + k) + LoadPair(p.dx + k) * ex) + LoadPair(p.dy + k) * ey;
}

// Without Limit the values are known to lie inside the limits (see InsideLimits).
template <bool Limit>
GLPair Limited(GLPair v, double limit)
{
    if (!Limit) return v;
    const GLPair lo = GLPair{} - limit, hi = GLPair{} + limit, zero{};
    GLPair c = v > lo ? v : lo;   // NaN: lo
    c = c < hi ? c : hi;
    return v == v ? c : zero;
}

// Truncated toward zero, as the C++ conversion does.
template <bool Limit>
void FixedPair(GLPair v, int64_t& lo, int64_t& hi)
{
    const GLPairI c = GL_TruncPair(Limited<Limit>(v, kFixedLimit));
    lo = c[0];
    hi = c[1];
}

// Colour false leaves r, g, b and a to the caller (a triangle's iterators).
template <bool Limit = true, bool Colour = true>
void Evaluate(const Planes& p, double x, double y, GLSpanStart& s)
{
    static_assert(kR == 0 && kG == 1 && kB == 2 && kA == 3 && kZ == 4 && kOow == 5 && kSow == 6 && kTow == 7);
    const GLPair ex = GLPair{} + (x - p.x0), ey = GLPair{} + (y - p.y0);
    if (Colour) {
        FixedPair<Limit>(PlanePair(p, kR, ex, ey), s.r, s.g);
        FixedPair<Limit>(PlanePair(p, kB, ex, ey), s.b, s.a);
    }
    const GLPair z_oow = PlanePair(p, kZ, ex, ey);
    s.z = GL_TruncToInt64(Limited<Limit>(z_oow, kFixedLimit)[0]);
    s.oow = float(Limited<Limit>(z_oow, kFloatLimit)[1]);
    const GLPair st = Limited<Limit>(PlanePair(p, kSow, ex, ey), kFloatLimit);
    s.sow = float(st[0]);
    s.tow = float(st[1]);
}

// Whether the three vertices' values of ooz, oow, sow and tow (a triangle's
// colours are the card's iterators) lie well inside the limits of ToFixed and
// ToFloat. Then so does every value Evaluate computes for a pixel centre
// inside the triangle: it lies between the vertices' values, up to rounding
// errors far below the margin of a factor of two (fixed) or ten (floats).
bool InsideLimits(const double attr[3][kAttributes])
{
    for (int i = 0; i < 3; ++i)
        for (int k = kZ; k < kAttributes; ++k)
            if (!(std::fabs(attr[i][k]) <= (k <= kZ ? kFixedLimit / 2 : kFloatLimit / 10))) return false;
    return true;
}

// 8.8 log2 of the larger texture-coordinate gradient length (s/w, t/w per pixel).
int32_t LodBase(double dsdx, double dtdx, double dsdy, double dtdy)
{
    const double g = std::max(dsdx * dsdx + dtdx * dtdx, dsdy * dsdy + dtdy * dtdy);
    if (!(g > 0.0) || !std::isfinite(g)) return g > 0.0 ? 32767 : -32768;
    const double l = 128.0 * std::log2(g);
    return GL_RoundToInt32(std::clamp(l, -32768.0, 32767.0));
}

// A triangle's gradients but those of the colour and alpha (ColourIterators).
void SpanGradients(const Planes& p, bool lod, GLGradients& g)
{
    g.dzdx = ToFixed(p.dx[kZ]);
    g.doowdx = ToFloat(p.dx[kOow]);
    g.dsowdx = ToFloat(p.dx[kSow]);
    g.dtowdx = ToFloat(p.dx[kTow]);
    g.lodbase = lod ? LodBase(p.dx[kSow], p.dx[kTow], p.dy[kSow], p.dy[kTow]) : 0;
}

// A colour or alpha gradient as the card holds it: the library's value
// rounded to single precision, truncated toward zero to 12.12 (the plane's
// gradients are already in 1/4096). Limited to 2^36 (2^24 colour units per
// pixel, far beyond any colour the iterators reach), so that the iterators'
// values are integers exactly held by doubles (see ColourIterators).
int64_t CardGradient(double g)
{
    constexpr double limit = 68719476736.0;   // 2^36
    const double f = double(float(std::clamp(g, -limit, limit)));
    return g == g ? int64_t(f) : 0;
}

// The card's colour and alpha iterators of a triangle (kR .. kA), from its
// positions in 1/16 board pixel (see the file comment). The card iterates in
// the program's rows and flips them when it writes a pixel: with flip16
// nonzero (16 times the board's rows) Y holds memory rows, program row y
// being memory row flip16 / 16 - 1 - y, so a picture under the lower-left
// origin is the mirror image of the same triangles under the upper-left one.
//
// A pixel's value start + n dPdY + m dPdX (n rows and m columns from A's
// pixel) is, rearranged, base + x dPdX + y dPdY' in the memory pixel (x, y),
// with integer base and dPdY' = -dPdY when flipped: a plane in doubles over
// memory pixels, evaluated two channels at a time. Every term is an integer
// below 2^53 in magnitude (|start| <= 2^50 by ToFixed, gradients <= 2^36,
// A's pixel and x, y within 2^14 of 0), so every product and sum is exact:
// the integer iterators' values, at the cost of a plane evaluation.
class ColourIterators {
public:
    ColourIterators(const Planes& p, const double attr[3][kAttributes], const int32_t X[3], const int32_t Y[3],
                    int64_t flip16)
    {
        int64_t py[3];
        for (int i = 0; i < 3; ++i) py[i] = flip16 != 0 ? flip16 - Y[i] : Y[i];
        int a = 0;   // vertex A: the first in the program's y order, the left one of two at one height
        for (int i = 1; i < 3; ++i)
            if (py[i] < py[a] || (py[i] == py[a] && X[i] < X[a])) a = i;
        const int64_t column = X[a] >> 4, row = py[a] >> 4;   // floor of 1/16 pixel
        const int64_t ox = column * 16 + 8 - X[a], oy = row * 16 + 8 - py[a];
        // Memory row y is program row y, or flip16 / 16 - 1 - y.
        const int64_t rows = flip16 / 16;
        for (int k = kR; k <= kA; ++k) {
            const int64_t dx = CardGradient(p.dx[k]), dy = CardGradient(flip16 != 0 ? -p.dy[k] : p.dy[k]);
            const int64_t start = ToFixed(attr[a][k]) + ((ox * dx + oy * dy) >> 4);
            int64_t base = start - column * dx - row * dy, down = dy;
            if (flip16 != 0) base += (rows - 1) * dy, down = -dy;
            dx_[k] = dx;
            plane_.base[k] = double(base);
            plane_.dx[k] = double(dx);
            plane_.dy[k] = double(down);
        }
    }

    // 12.12 per pixel to the right.
    int64_t Dx(int k) const { return dx_[k]; }

    // The values at memory pixel (x, y).
    void At(double x, double y, GLSpanStart& s) const
    {
        const GLPair ex = GLPair{} + x, ey = GLPair{} + y;
        const GLPair rg = PlanePair(plane_, kR, ex, ey), ba = PlanePair(plane_, kB, ex, ey);
        const GLPairI rgi = GL_TruncPair(rg), bai = GL_TruncPair(ba);
        s.r = rgi[0], s.g = rgi[1], s.b = bai[0], s.a = bai[1];
    }

private:
    Planes plane_;                     // kR .. kA over memory pixels (12.12)
    int64_t dx_[4];
};

// The clip window in board pixels.
struct BoardClip {
    int64_t x0, y0, x1, y1;
    explicit BoardClip(const GLDrawContext& dc)
        : x0(int64_t(dc.clip_x0) * dc.scale), y0(int64_t(dc.clip_y0) * dc.scale), x1(int64_t(dc.clip_x1) * dc.scale),
          y1(int64_t(dc.clip_y1) * dc.scale)
    {
    }
};

// Positions in 1/16 board pixel: the register values (rows flipped under the
// lower-left origin) times the scale.
bool BoardPosition(const GLDrawContext& dc, const GLVertexIn& v, int32_t& x, int32_t& y)
{
    if (!Snap(v.x, x) || !Snap(v.y, y)) return false;
    if (dc.flip_y) y = dc.flip_y16 - y;
    x *= dc.scale;
    y *= dc.scale;
    return true;
}

void DrawTriangle(const GLDrawContext& dc, GLSpanFn span, const GLVertexIn v[3], const GLRows& rows)
{
    // Every thread sees every triangle; the first one counts it.
    const bool counts = rows.index == 0;
    if (counts) gl_counters.tris_in.fetch_add(1, std::memory_order_relaxed);
    int32_t X[3], Y[3];
    for (int i = 0; i < 3; ++i)
        if (!Snap(v[i].x, X[i]) || !Snap(v[i].y, Y[i])) return;

    const int64_t area = int64_t(X[0] - X[1]) * (Y[1] - Y[2]) - int64_t(X[1] - X[2]) * (Y[0] - Y[1]);
    if (area == 0) return;
    if (dc.cull_mode == GR_CULL_NEGATIVE && area < 0) return;
    if (dc.cull_mode == GR_CULL_POSITIVE && area > 0) return;
    if (counts) gl_counters.tris_drawn.fetch_add(1, std::memory_order_relaxed);
    for (int i = 0; i < 3; ++i) {
        if (dc.flip_y) Y[i] = dc.flip_y16 - Y[i];
        X[i] *= dc.scale;
        Y[i] *= dc.scale;
    }

    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int i, int j) { return Y[i] != Y[j] ? Y[i] < Y[j] : X[i] < X[j]; });
    const int top = order[0], mid = order[1], bot = order[2];
    // Positive: the middle vertex lies right of the long edge, which is then the left edge.
    const int64_t side = int64_t(X[mid] - X[top]) * (Y[bot] - Y[top]) - int64_t(Y[mid] - Y[top]) * (X[bot] - X[top]);
    if (side == 0) return;

    const BoardClip clip(dc);
    const int64_t row_begin = std::max<int64_t>(CeilDiv(int64_t(Y[top]) - 8, 16), clip.y0);
    const int64_t row_end = std::min<int64_t>(CeilDiv(int64_t(Y[bot]) - 8, 16), clip.y1);
    if (row_begin >= row_end) return;
    bool any = false;
    GL_ForOwnedRows(rows, row_begin, row_end, [&](int64_t, int64_t) { any = true; });
    if (!any) return;

    double attr[3][kAttributes];
    for (int i = 0; i < 3; ++i) ReadAttributes(dc, v[i], attr[i]);
    Planes p;
    p.x0 = X[0] / 16.0;
    p.y0 = Y[0] / 16.0;
    const double x1 = (X[1] - X[0]) / 16.0, y1 = (Y[1] - Y[0]) / 16.0;
    const double x2 = (X[2] - X[0]) / 16.0, y2 = (Y[2] - Y[0]) / 16.0;
    const double det = x1 * y2 - x2 * y1;
    for (int k = 0; k < kAttributes; ++k) {
        const double d1 = attr[1][k] - attr[0][k], d2 = attr[2][k] - attr[0][k];
        p.base[k] = attr[0][k];
        p.dx[k] = (d1 * y2 - d2 * y1) / det;
        p.dy[k] = (d2 * x1 - d1 * x2) / det;
    }
    GLGradients grad;
    SpanGradients(p, GLTexMode{dc.words.w2}.lod(), grad);
    const ColourIterators colour(p, attr, X, Y, dc.flip_y ? int64_t(dc.flip_y16) * dc.scale : 0);
    grad.drdx = colour.Dx(kR), grad.dgdx = colour.Dx(kG), grad.dbdx = colour.Dx(kB), grad.dadx = colour.Dx(kA);

    const int64_t row_mid = std::clamp<int64_t>(CeilDiv(int64_t(Y[mid]) - 8, 16), row_begin, row_end);
    const bool inside_limits = InsideLimits(attr);
    SpanBatch batch(dc, span, grad);
    // The edge walkers start at the first row of each run of owned rows: a
    // walker's state at a row is exact, however it got there.
    GL_ForOwnedRows(rows, row_begin, row_end, [&](int64_t first, int64_t end) {
        EdgeWalker long_edge(X, Y, top, bot, first);
        const auto walk = [&](EdgeWalker& short_edge, int64_t from, int64_t to) {
            for (int64_t row = from; row < to; ++row, long_edge.Step(), short_edge.Step()) {
                int64_t xl = side > 0 ? long_edge.Bound() : short_edge.Bound();
                int64_t xr = side > 0 ? short_edge.Bound() : long_edge.Bound();
                xl = std::max<int64_t>(xl, clip.x0);
                xr = std::min<int64_t>(xr, clip.x1);
                if (xl >= xr) continue;
                GLSpanStart& start = batch.Next().start;
                const double x = double(xl), y = double(row);
                if (inside_limits)
                    Evaluate<false, false>(p, x + 0.5, y + 0.5, start);
                else
                    Evaluate<true, false>(p, x + 0.5, y + 0.5, start);
                colour.At(x, y, start);
                batch.Add(row, xl, xr);
            }
        };
        const int64_t upper_end = std::min(end, row_mid);
        if (first < upper_end) {
            EdgeWalker upper(X, Y, top, mid, first);
            walk(upper, first, upper_end);
        }
        const int64_t lower_begin = std::max(first, row_mid);
        if (lower_begin < end) {
            EdgeWalker lower(X, Y, mid, bot, lower_begin);
            walk(lower, lower_begin, end);
        }
    });
}

// Rows (or columns) [first, end) limited to [lo, hi).
void ClipRange(int64_t& first, int64_t& end, int64_t lo, int64_t hi)
{
    first = std::max(first, lo);
    end = std::min(end, hi);
}

void DrawLine(const GLDrawContext& dc, GLSpanFn span, const GLVertexIn& a, const GLVertexIn& b, const GLRows& rows)
{
    int32_t xa, ya, xb, yb;
    if (!BoardPosition(dc, a, xa, ya) || !BoardPosition(dc, b, xb, yb)) return;
    const int64_t scale = dc.scale;
    const BoardClip clip(dc);
    const bool xmajor = std::abs(xb - xa) >= std::abs(yb - ya);
    const int64_t major_a = xmajor ? xa : ya, major_b = xmajor ? xb : yb;
    const int64_t minor_a = xmajor ? ya : xa, minor_b = xmajor ? yb : xb;
    const int64_t first = FloorDiv(major_a, 16), last = FloorDiv(major_b, 16);
    if (first == last) return;
    const int64_t step = last > first ? 1 : -1;

    double va[kAttributes], vb[kAttributes];
    ReadAttributes(dc, a, va);
    ReadAttributes(dc, b, vb);
    const double length = std::abs(double(major_b - major_a)) / 16.0;
    GLGradients grad;
    grad.lodbase = LodBase((vb[kSow] - va[kSow]) / length, (vb[kTow] - va[kTow]) / length, 0.0, 0.0);

    // With every attribute the same at both ends (2D lines of one colour),
    // the pixels of an x-major line that follow each other on one row are
    // drawn as one span: the same pixels with the same values, and no block
    // of pixels read back right after the previous pixel's block was written.
    bool constant = true;
    for (int k = 0; k < kAttributes; ++k) constant = constant && va[k] == vb[k];
    const bool runs = xmajor && constant;
    // The pending run: [run_x0, run_x1) of the line's rows from run_y.
    int64_t run_y = 0, run_x0 = 0, run_x1 = 0;
    GLSpanStart run_start;

    // The line is scale pixels thick across its major direction: an x-major
    // line's pixel is a column of scale pixels, a y-major line's a row.
    Planes p;   // a one-pixel span needs only its start values
    SpanBatch batch(dc, span, grad);
    const auto emit_rows = [&](int64_t y, int64_t x0, int64_t x1, const GLSpanStart& start) {
        int64_t r0 = y, r1 = y + scale;
        ClipRange(r0, r1, clip.y0, clip.y1);
        for (int64_t r = r0; r < r1; ++r) {
            if (!rows.Owns(r)) continue;
            batch.Next().start = start;
            batch.Add(r, x0, x1);
        }
    };
    const auto flush = [&] {
        if (run_x0 < run_x1) emit_rows(run_y, run_x0, run_x1, run_start);
        run_x0 = run_x1 = 0;
    };
    const double centre_shift = double(scale - 1) * 0.5;
    for (int64_t m = first; m != last; m += step) {
        const double t = double(m * 16 + 8 - major_a) / double(major_b - major_a);
        const double minor = double(minor_a) + t * double(minor_b - minor_a);
        const int64_t n = int64_t(std::floor(minor / 16.0 - centre_shift));
        if (xmajor) {
            if (m < clip.x0 || m >= clip.x1) continue;
            if (n + scale <= clip.y0 || n >= clip.y1) continue;
            // A line's rows only grow or only shrink: leaving out a pixel of
            // rows another thread owns changes no run on this thread's rows.
            bool owned = false;
            for (int64_t r = n; r < n + scale && !owned; ++r) owned = rows.Owns(r);
            if (!owned) continue;
        } else {
            if (m < clip.y0 || m >= clip.y1 || !rows.Owns(m)) continue;
            if (n + scale <= clip.x0 || n >= clip.x1) continue;
        }
        if (runs) {
            if (run_x0 < run_x1 && n == run_y && (m == run_x1 || m + 1 == run_x0)) {
                run_x0 = std::min(run_x0, m);
                run_x1 = std::max(run_x1, m + 1);
                continue;
            }
            flush();
        }
        for (int k = 0; k < kAttributes; ++k) p.base[k] = va[k] + t * (vb[k] - va[k]);
        GLSpanStart start;
        Evaluate(p, 0.0, 0.0, start);
        if (runs) {
            run_y = n, run_x0 = m, run_x1 = m + 1, run_start = start;
            continue;
        }
        if (xmajor) {
            emit_rows(n, m, m + 1, start);
        } else {
            int64_t c0 = n, c1 = n + scale;
            ClipRange(c0, c1, clip.x0, clip.x1);
            batch.Next().start = start;
            batch.Add(m, c0, c1);
        }
    }
    if (runs) flush();
}

// The pixel that holds the point, from the point's register values; at a
// scale above 1 the block of that pixel.
void DrawPoint(const GLDrawContext& dc, GLSpanFn span, const GLVertexIn& pt, const GLRows& rows)
{
    int32_t px, py;
    if (!Snap(pt.x, px) || !Snap(pt.y, py)) return;
    if (dc.flip_y) py = dc.flip_y16 - 1 - py;
    const int64_t s = dc.scale;
    int64_t x0 = FloorDiv(px, 16) * s, x1 = x0 + s, y0 = FloorDiv(py, 16) * s, y1 = y0 + s;
    const BoardClip clip(dc);
    ClipRange(x0, x1, clip.x0, clip.x1);
    ClipRange(y0, y1, clip.y0, clip.y1);
    if (x0 >= x1) return;
    Planes p;
    ReadAttributes(dc, pt, p.base);
    GLSpanStart start;
    Evaluate(p, 0.0, 0.0, start);
    GLGradients grad;
    SpanBatch batch(dc, span, grad);
    for (int64_t y = y0; y < y1; ++y) {
        if (!rows.Owns(y)) continue;
        batch.Next().start = start;
        batch.Add(y, x0, x1);
    }
}

} // namespace

GLVertexIn GL_VertexIn(const GrVertex& v)
{
    return {v.x, v.y, v.r, v.g, v.b, v.a, v.ooz, v.oow, v.tmuvtx[0].oow, v.tmuvtx[0].sow, v.tmuvtx[0].tow};
}

void GL_SetupTriangle(const GLDrawContext& dc, GLSpanFn span, const GLVertexIn v[3], const GLRows& rows)
{
    DrawTriangle(dc, span, v, rows);
}

void GL_SetupLine(const GLDrawContext& dc, GLSpanFn span, const GLVertexIn& a, const GLVertexIn& b,
                  const GLRows& rows)
{
    DrawLine(dc, span, a, b, rows);
}

void GL_SetupPoint(const GLDrawContext& dc, GLSpanFn span, const GLVertexIn& p, const GLRows& rows)
{
    DrawPoint(dc, span, p, rows);
}

void GL_ClearRows(const GLDrawContext& dc, const GLClear& clear, const GLRows& rows)
{
    const int32_t x0 = dc.clip_x0 * dc.scale, x1 = dc.clip_x1 * dc.scale;
    GL_ForOwnedRows(rows, int64_t(dc.clip_y0) * dc.scale, int64_t(dc.clip_y1) * dc.scale, [&](int64_t first, int64_t end) {
        for (int64_t y = first; y < end; ++y) {
            uint16_t* row = dc.colour + size_t(y) * size_t(dc.row_pixels);
            const uint16_t* p = clear.pattern[y & 3];
            // Four pixels of the row's pattern as one word, aligned to x % 4 = 0.
            uint64_t word;
            std::memcpy(&word, p, sizeof(word));
            int32_t x = GLPixelOps{dc.words.w1}.no_colour_write() ? x1 : x0;   // grColorMask can turn colour off
            for (; x < x1 && (x & 3) != 0; ++x) row[x] = p[x & 3];
            for (; x + 4 <= x1; x += 4) std::memcpy(row + x, &word, sizeof(word));
            for (; x < x1; ++x) row[x] = p[x & 3];
            if (clear.depth_too) {
                uint16_t* depth_row = dc.aux + size_t(y) * size_t(dc.row_pixels);
                std::fill(depth_row + x0, depth_row + x1, clear.depth);
            }
        }
    });
}
