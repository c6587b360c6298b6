// Rasterisation of the software Glide board: which pixels triangles, lines and
// points cover (fill rule, zero area, clip window, culling, clipping) and how
// colour is iterated across them.
#include "glide_test.h"

#include <cmath>
#include <random>

namespace {

using namespace glide_test;

// Every pixel drawn adds 1 to the red 5-bit field: constant colour red 8, blend ONE + ONE.
void CountingState()
{
    // The constant colour's red byte is 8, and 8 >> 3 = 1 in the 5-bit field, so vertex colours
    // play no part in the count.
    guColorCombineFunction(GR_COLORCOMBINE_CCRGB);
    grConstantColorValue(0x00080000);
    // Source and destination are both taken whole, so hits add up: a pixel drawn twice holds red
    // 2. The screen has to be black beforehand, or old red would be counted as hits.
    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO);
}

// Red is the top five bits of a 5-6-5 pixel, so 0x0800 gives 1 and 0x1000 gives 2.
int Hits(uint16_t p) { return p >> 11; }

class Raster : public GlideTest {};

TEST_F(Raster, MeshCoversEveryPixelExactlyOnce)
{
    // A jittered grid mesh over the whole screen: every pixel lies in exactly
    // one triangle, so every pixel must be hit exactly once.
    std::mt19937 rng(1234);
    // The grid cells are 40 x 40 pixels. Relative to a cell's undisturbed corner, x + y there
    // reaches at most 19.4, while the two adjacent corners keep at least 40 - 19.4 = 20.6. Each
    // cell therefore stays convex and may be split along either diagonal; a jitter of 10 or more
    // would break this.
    std::uniform_real_distribution<float> jitter(-9.7f, 9.7f);
    constexpr int nx = 17, ny = 13;
    float px[ny][nx], py[ny][nx];
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            px[j][i] = 640.0f * i / (nx - 1);
            py[j][i] = 480.0f * j / (ny - 1);
            // Vertices on the border only slide along it. Their x stays 0 or 640 and their y 0 or
            // 480, so the mesh still fills the screen exactly.
            if (i > 0 && i < nx - 1) px[j][i] += jitter(rng);
            if (j > 0 && j < ny - 1) py[j][i] += jitter(rng);
        }
    }
    ClearBlack();
    CountingState();
    int flip = 0;
    for (int j = 0; j + 1 < ny; ++j) {
        for (int i = 0; i + 1 < nx; ++i) {
            // The corners run round the cell: a top left, b top right, c bottom right, d bottom
            // left.
            const GrVertex a = Vertex(px[j][i], py[j][i]), b = Vertex(px[j][i + 1], py[j][i + 1]);
            const GrVertex c = Vertex(px[j + 1][i + 1], py[j + 1][i + 1]), d = Vertex(px[j + 1][i], py[j + 1][i]);
            // Alternate diagonals and vertex orders.
            if (++flip & 1) {
                // This cell is split along a-c, the next along b-d. All four calls wind the same
                // way round, so two triangles sharing an edge walk it in opposite directions, and
                // the fill rule must give its pixels to just one of them.
                Triangle(a, b, c);
                Triangle(c, d, a);
            } else {
                Triangle(b, d, a);
                Triangle(b, c, d);
            }
        }
    }
    const std::vector<uint16_t> screen = Screen();
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const int hits = Hits(screen[size_t(y) * 640 + size_t(x)]);
            // Every wrong pixel is counted, but only the first ten are printed.
            if (hits != 1 && wrong++ < 10) ADD_FAILURE() << "pixel (" << x << ", " << y << ") drawn " << hits << " times";
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(Raster, RandomFansShareEdgesWithoutGapsOrOverlap)
{
    // Fans around random centres: the union is a convex polygon; pixels inside
    // are hit once, none twice.
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> pos(150.0f, 490.0f), radius(20.0f, 140.0f);
    for (int fan = 0; fan < 20; ++fan) {
        ClearBlack();
        CountingState();
        // The centre's y lies between 105 and 343, so a fan with a radius near 140 can reach past
        // the top or bottom of the screen; x always stays between 10 and 630.
        const float cx = pos(rng), cy = pos(rng) * 0.7f, r = radius(rng);
        constexpr int n = 11;
        for (int k = 0; k < n; ++k) {
            // A triangle's second angle is computed by the same expression as the next one's
            // first, so their shared corner is identical. The last corner comes from a full turn
            // instead of 0 and matches the first only up to float rounding.
            const float a0 = 6.2831853f * k / n, a1 = 6.2831853f * (k + 1) / n;
            Triangle(Vertex(cx, cy), Vertex(cx + r * std::cos(a0), cy + r * std::sin(a0)),
                     Vertex(cx + r * std::cos(a1), cy + r * std::sin(a1)));
        }
        int twice = 0, holes = 0;
        const std::vector<uint16_t> s = Screen();
        // The outermost rows and columns are skipped so that all four neighbours exist.
        for (int y = 1; y < 479; ++y) {
            for (int x = 1; x < 639; ++x) {
                const int h = Hits(s[size_t(y) * 640 + size_t(x)]);
                if (h > 1) ++twice;
                // A hole: an unlit pixel whose four neighbours are lit.
                if (h == 0 && Hits(s[size_t(y) * 640 + size_t(x - 1)]) && Hits(s[size_t(y) * 640 + size_t(x + 1)]) &&
                    Hits(s[size_t(y - 1) * 640 + size_t(x)]) && Hits(s[size_t(y + 1) * 640 + size_t(x)]))
                    ++holes;
            }
        }
        EXPECT_EQ(twice, 0) << "fan " << fan;
        EXPECT_EQ(holes, 0) << "fan " << fan;
    }
}

TEST_F(Raster, PixelCentresOnLeftAndTopEdgesAreInside)
{
    struct Case {
        float x0, y0, x1, y1;
        // Both ends of these ranges are inclusive.
        int first_x, last_x, first_y, last_y;
    } cases[] = {
        {10, 10, 20, 20, 10, 19, 10, 19},          // integer edges: centres strictly inside
        {10.5f, 10.5f, 20.5f, 20.5f, 10, 19, 10, 19}, // centres exactly on the left/top edge are in, right/bottom out
        {10.25f, 3.75f, 12.75f, 5.25f, 10, 12, 4, 4},
    };
    // A pixel belongs to the rectangle when its centre does. In the third case x from 10.25 to
    // 12.75 holds the centres 10.5, 11.5 and 12.5, so columns 10 to 12, while y from 3.75 to 5.25
    // holds only 4.5, so row 4 alone.
    for (const Case& c : cases) {
        ClearBlack();
        CountingState();
        Rect(c.x0, c.y0, c.x1, c.y1, 0, 0, 0);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 30; ++x) {
                const bool inside = x >= c.first_x && x <= c.last_x && y >= c.first_y && y <= c.last_y;
                EXPECT_EQ(Hits(Pixel(x, y)), inside ? 1 : 0)
                    << "rect (" << c.x0 << ", " << c.y0 << ")-(" << c.x1 << ", " << c.y1 << ") pixel " << x << ", " << y;
            }
        }
    }
}

TEST_F(Raster, ZeroAreaTrianglesDrawNothing)
{
    ClearBlack();
    CountingState();
    Triangle(Vertex(10, 10), Vertex(100, 100), Vertex(55, 55));           // collinear
    Triangle(Vertex(10, 10), Vertex(10, 10), Vertex(200, 30));            // repeated vertex
    // The height of 0.01 is less than half a 1/16 step (0.03125), so y = 300.01 snaps back to 300.
    Triangle(Vertex(10, 300), Vertex(300, 300), Vertex(150, 300.01f));    // collapses when snapped to 1/16
    Triangle(Vertex(5, 5), Vertex(5, 5), Vertex(5, 5));
    // One hit anywhere would leave red 1 in a pixel, so all 307200 must still be 0.
    EXPECT_EQ(CountEqual(0), 640 * 480);
}

TEST_F(Raster, NonFiniteVerticesDrawNothing)
{
    ClearBlack();
    CountingState();
    // Comparisons with NaN are false, so it can slip past a range test that stops the infinities
    // below.
    Triangle(Vertex(NAN, 10), Vertex(100, 100), Vertex(10, 200));
    Triangle(Vertex(INFINITY, 10), Vertex(100, 100), Vertex(10, 200));
    Triangle(Vertex(10, -INFINITY), Vertex(100, 100), Vertex(10, 200));
    EXPECT_EQ(CountEqual(0), 640 * 480);
}

TEST_F(Raster, ClipWindowMaximumIsExclusive)
{
    ClearBlack();
    CountingState();
    // The window is set after the clear, so everything outside it is known to be black.
    grClipWindow(100, 100, 110, 105);
    Rect(0, 0, 640, 480, 0, 0, 0);
    int lit = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (Hits(Pixel(x, y))) {
                ++lit;
                EXPECT_TRUE(x >= 100 && x < 110 && y >= 100 && y < 105) << x << ", " << y;
            }
    // Columns 100 to 109 by rows 100 to 104 make 10 x 5 pixels.
    EXPECT_EQ(lit, 50);
}

TEST_F(Raster, CullModesFollowTheSignedArea)
{
    // With y pointing down, (b - a) x (c - a) = 40 * 40 = 1600, so a, b, c has a positive area and
    // a, c, b a negative one.
    const GrVertex a = Vertex(10, 10), b = Vertex(50, 10), c = Vertex(10, 50);
    struct Case {
        GrCullMode_t mode;
        bool abc_drawn, acb_drawn;
    } cases[] = {{GR_CULL_DISABLE, true, true}, {GR_CULL_NEGATIVE, true, false}, {GR_CULL_POSITIVE, false, true}};
    for (const Case& k : cases) {
        grCullMode(k.mode);
        ClearBlack();
        CountingState();
        Triangle(a, b, c);
        EXPECT_EQ(Hits(Pixel(15, 15)) == 1, k.abc_drawn) << "mode " << k.mode;
        // Without this second clear the first triangle's hit would remain, and the pixel would
        // read 2 when culling is off.
        ClearBlack();
        Triangle(a, c, b);
        EXPECT_EQ(Hits(Pixel(15, 15)) == 1, k.acb_drawn) << "mode " << k.mode;
    }
}

TEST_F(Raster, ColourIsInterpolatedLinearlyInScreenSpace)
{
    ClearBlack();
    guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
    // Red from 0 at x = 0 to 256 at x = 256, blue constant, green from 255 at y = 0 to 0 at y = 256.
    const GrVertex v0 = Vertex(0, 0, 0, 255, 77), v1 = Vertex(256, 0, 256, 255, 77);
    // Red depends only on x and green only on y, so the two triangles lie on one colour plane and
    // their shared diagonal must not show.
    const GrVertex v2 = Vertex(256, 256, 256, 0, 77), v3 = Vertex(0, 256, 0, 0, 77);
    Triangle(v0, v1, v2);
    Triangle(v0, v2, v3);
    for (int y = 0; y < 256; y += 17) {
        for (int x = 0; x < 256; x += 13) {
            const uint16_t p = Pixel(x, y);
            // Colours are taken at pixel centres. At y = 17 green is 255 - 17.5 * 255 / 256 =
            // 237.57, so g8 is 237 and the 6-bit field should be near 59.
            const int r8 = int(std::floor(x + 0.5)), g8 = int(std::floor(255.0 - (y + 0.5) * 255.0 / 256.0));
            const int r5 = p >> 11, g6 = (p >> 5) & 63, b5 = p & 31;
            // One step of tolerance allows for values close to a truncation boundary; blue has no
            // gradient and must match exactly.
            EXPECT_LE(std::abs(r5 - (std::min(r8, 255) >> 3)), 1) << "red at " << x << ", " << y;
            EXPECT_LE(std::abs(g6 - (g8 >> 2)), 1) << "green at " << x << ", " << y;
            EXPECT_EQ(b5, 77 >> 3) << "blue at " << x << ", " << y;
        }
    }
}

TEST_F(Raster, LinesAreOnePixelWideWithoutTheirLastPixel)
{
    struct Case {
        float x0, y0, x1, y1;
        std::vector<std::pair<int, int>> pixels;
    } cases[] = {
        {10, 5, 15, 5, {{10, 5}, {11, 5}, {12, 5}, {13, 5}, {14, 5}}},
        {15, 5, 10, 5, {{15, 5}, {14, 5}, {13, 5}, {12, 5}, {11, 5}}},
        {3, 2, 3, 6, {{3, 2}, {3, 3}, {3, 4}, {3, 5}}},
        {0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {20, 20, 26, 23, {{20, 20}, {21, 20}, {22, 21}, {23, 21}, {24, 22}, {25, 22}}},
        {26, 23, 20, 20, {{26, 23}, {25, 22}, {24, 22}, {23, 21}, {22, 21}, {21, 20}}},
        {7, 7, 7, 7, {}},
    };
    // A line covers as many pixels as its longer axis spans and omits its end point. From (20, 20)
    // to (26, 23) y rises by half a pixel per column, and a tie such as 20.5 takes the smaller row
    // in both directions, so the reversed line differs only in which end it leaves out.
    for (const Case& c : cases) {
        ClearBlack();
        CountingState();
        const GrVertex a = Vertex(c.x0, c.y0), b = Vertex(c.x1, c.y1);
        grDrawLine(&a, &b);
        int lit = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) lit += Hits(Pixel(x, y));
        // The total together with one hit on each listed pixel proves that nothing else in the
        // area was lit.
        EXPECT_EQ(lit, int(c.pixels.size())) << "line (" << c.x0 << ", " << c.y0 << ")-(" << c.x1 << ", " << c.y1 << ")";
        for (auto [x, y] : c.pixels)
            EXPECT_EQ(Hits(Pixel(x, y)), 1) << "line (" << c.x0 << ", " << c.y0 << ") pixel " << x << ", " << y;
    }
}

TEST_F(Raster, LinesAndPointsStayInsideTheClipWindow)
{
    ClearBlack();
    CountingState();
    grClipWindow(10, 0, 20, 480);
    const GrVertex a = Vertex(0, 5), b = Vertex(100, 5), p = Vertex(25.5f, 9.5f), q = Vertex(12.2f, 9.9f);
    grDrawLine(&a, &b);
    grDrawPoint(&p);
    grDrawPoint(&q);
    int lit = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 640; ++x) lit += Hits(Pixel(x, y));
    // The line keeps columns 10 to 19, which is 10 pixels. The point at 25.5 is outside the
    // window, and the one at (12.2, 9.9) lights pixel (12, 9), making 11.
    EXPECT_EQ(lit, 11);
    EXPECT_EQ(Hits(Pixel(10, 5)), 1);
    EXPECT_EQ(Hits(Pixel(19, 5)), 1);
    EXPECT_EQ(Hits(Pixel(12, 9)), 1);
}

TEST_F(Raster, ClippedTrianglesMatchUnclippedOnesInsideTheWindow)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-400.0f, 1100.0f);
    int mismatched = 0, lit_total = 0;
    for (int k = 0; k < 30; ++k) {
        const GrVertex a = Vertex(coord(rng), coord(rng)), b = Vertex(coord(rng), coord(rng)),
                       c = Vertex(coord(rng), coord(rng));
        grClipWindow(40, 30, 600, 450);
        ClearBlack();
        CountingState();
        Triangle(a, b, c);
        const std::vector<uint16_t> direct = Screen();
        ClearBlack();
        // The same triangle again, now cut to the window as geometry before drawing, where the
        // first pass left the cutting to the rasteriser. The counting state is still in force.
        guDrawTriangleWithClip(&a, &b, &c);
        const std::vector<uint16_t> clipped = Screen();
        for (size_t i = 0; i < direct.size(); ++i) {
            lit_total += Hits(clipped[i]);
            // The cut triangle can become a polygon of several triangles, which must not overlap.
            EXPECT_LE(Hits(clipped[i]), 1) << "case " << k << " pixel " << i % 640 << ", " << i / 640;
            if (Hits(direct[i]) != Hits(clipped[i])) ++mismatched;
        }
    }
    // The clipped polygon's new corners are snapped to 1/16 pixel, so a pixel
    // centre within 1/32 pixel of an edge may change sides.
    EXPECT_GT(lit_total, 100000);
    // With at least 100000 lit pixels the limit is never below 50 for all 30 triangles together.
    EXPECT_LE(mismatched, lit_total / 2000);
}

TEST_F(Raster, ClippedTriangleWithVerticesBeyondTheCoordinateRange)
{
    ClearBlack();
    CountingState();
    // The long edge lies on x + y = 200000, while the screen's far corner only reaches 1120, so
    // the triangle covers the whole screen.
    const GrVertex a = Vertex(-100000, -100000), b = Vertex(300000, -100000), c = Vertex(-100000, 300000);
    guDrawTriangleWithClip(&a, &b, &c);
    EXPECT_EQ(CountEqual(Truncate565(8, 0, 0)), 640 * 480);
}

} // namespace
