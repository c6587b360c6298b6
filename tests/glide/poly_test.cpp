// Polygons and antialiased primitives: fans of the board's triangles,
// planar culling, and edges whose coverage is alpha the program blends with.
#include "glide_test.h"

#include <array>

using namespace glide_test;

namespace {

class Polygons : public GlideTest {
protected:
    void SetUp() override
    {
        GlideTest::SetUp();
        guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
        grBufferClear(0, 0, 0);
    }
};

std::array<GrVertex, 5> Pentagon()
{
    // Colours planar over the screen (red = x, green = y), so every fan of
    // the pentagon gives the same colours.
    const float xy[5][2] = {{100, 40}, {180, 90}, {150, 190}, {60, 180}, {30, 100}};
    std::array<GrVertex, 5> p;
    for (size_t i = 0; i < 5; ++i) p[i] = Vertex(xy[i][0], xy[i][1], xy[i][0], xy[i][1], 0);
    return p;
}

TEST_F(Polygons, PolygonsAreFansOfTriangles)
{
    const auto p = Pentagon();
    for (int i = 1; i + 1 < 5; ++i) Triangle(p[0], p[size_t(i)], p[size_t(i) + 1]);
    const std::vector<uint16_t> fan = Screen();
    grBufferClear(0, 0, 0);
    grDrawPolygonVertexList(5, p.data());
    EXPECT_EQ(fan, Screen());
    grBufferClear(0, 0, 0);
    // Through an index list, in a different order of the same vertices.
    const std::array<GrVertex, 5> shuffled = {p[3], p[0], p[4], p[1], p[2]};
    const int order[5] = {1, 3, 4, 0, 2};
    grDrawPolygon(5, order, shuffled.data());
    EXPECT_EQ(fan, Screen());
    grBufferClear(0, 0, 0);
    grDrawPlanarPolygonVertexList(5, p.data());
    EXPECT_EQ(fan, Screen());
}

TEST_F(Polygons, PlanarPolygonsAreCulledByTheirFirstTriangleOnly)
{
    // A bow tie: the first fan triangle is clockwise, the second not.
    const std::array<GrVertex, 4> bow = {Vertex(10, 10), Vertex(100, 10), Vertex(10, 100), Vertex(100, 100)};
    grCullMode(GR_CULL_NEGATIVE);
    grDrawPolygonVertexList(4, bow.data());
    const int each = 640 * 480 - CountEqual(0);
    grBufferClear(0, 0, 0);
    grDrawPlanarPolygonVertexList(4, bow.data());
    EXPECT_GT(640 * 480 - CountEqual(0), each);   // both halves drawn
    grBufferClear(0, 0, 0);
    grCullMode(GR_CULL_POSITIVE);
    grDrawPlanarPolygonVertexList(4, bow.data());
    EXPECT_EQ(CountEqual(0), 640 * 480);          // nothing drawn
}

TEST_F(Polygons, ClippedPolygonsStayInsideTheWindow)
{
    grClipWindow(50, 50, 120, 130);
    const auto p = Pentagon();
    guDrawPolygonVertexListWithClip(5, p.data());
    const std::vector<uint16_t> clipped = Screen();
    grClipWindow(0, 0, 640, 480);
    grBufferClear(0, 0, 0);
    grDrawPolygonVertexList(5, p.data());
    const std::vector<uint16_t> whole = Screen();
    int lit = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint16_t c = clipped[size_t(y) * 640 + size_t(x)];
            if (c == 0) continue;
            ++lit;
            EXPECT_TRUE(x >= 50 && x < 120 && y >= 50 && y < 130) << x << ", " << y;
            // Colours within a step of the unclipped polygon's.
            const Rgb a = Decode565(c), b = Decode565(whole[size_t(y) * 640 + size_t(x)]);
            EXPECT_NEAR(a.r, b.r, 9);
            EXPECT_NEAR(a.g, b.g, 9);
        }
    EXPECT_GT(lit, 3000);
}

class Antialiasing : public Polygons {
protected:
    void SetUp() override
    {
        Polygons::SetUp();
        guAlphaSource(GR_ALPHASOURCE_ITERATED_ALPHA);
        grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO);
    }
    // Red values along row y from x0 to x1 on a black screen.
    static std::vector<int> Reds(int y, int x0, int x1)
    {
        std::vector<int> out;
        for (int x = x0; x < x1; ++x) out.push_back(Decode565(Pixel(x, y)).r);
        return out;
    }
};

TEST_F(Antialiasing, EdgesHaveIntermediateAlphaThatBlends)
{
    // A steep left edge from (100.5, 10) to (60.5, 200): y-major, the fringe
    // runs one pixel to the left of it.
    const GrVertex a = Vertex(100.5f, 10, 255, 0, 0), b = Vertex(300, 200, 255, 0, 0), c = Vertex(60.5f, 200, 255, 0, 0);
    grAADrawTriangle(&a, &b, &c, FXFALSE, FXFALSE, FXTRUE);
    int partial = 0;
    for (int y = 20; y < 190; ++y) {
        const std::vector<int> reds = Reds(y, 50, 110);
        // Dark outside, full inside, and between them values between.
        EXPECT_EQ(reds.front(), 0) << y;
        EXPECT_EQ(reds.back(), 255) << y;
        for (size_t i = 1; i < reds.size(); ++i) EXPECT_GE(reds[i], reds[i - 1]) << y;   // rises across the edge
        for (int r : reds) partial += r > 10 && r < 245;
    }
    EXPECT_GT(partial, 100);
    // Without the flag the edge is hard.
    grBufferClear(0, 0, 0);
    grAADrawTriangle(&a, &b, &c, FXFALSE, FXFALSE, FXFALSE);
    int soft = 0;
    for (int y = 20; y < 190; ++y)
        for (int r : Reds(y, 50, 110)) soft += r > 10 && r < 245;
    EXPECT_EQ(soft, 0);
}

TEST_F(Antialiasing, TheFringeBlendsOverWhatIsThere)
{
    grBufferClear(0x0000FF, 0, 0);   // blue
    const GrVertex a = Vertex(100.5f, 10, 255, 0, 0), b = Vertex(300, 200, 255, 0, 0), c = Vertex(60.5f, 200, 255, 0, 0);
    grAADrawTriangle(&a, &b, &c, FXFALSE, FXFALSE, FXTRUE);
    int mixed = 0;
    for (int y = 20; y < 190; ++y)
        for (int x = 55; x < 105; ++x) {
            const Rgb p = Decode565(Pixel(x, y));
            mixed += p.r > 20 && p.b > 20;
        }
    EXPECT_GT(mixed, 50);
    EXPECT_EQ(Decode565(Pixel(50, 100)).b, 255);
}

TEST_F(Antialiasing, FrontToBackDrawingSaturatesOnTheAlphaPlanes)
{
    // The front-to-back form: alpha planes in the aux buffer (no depth
    // buffering), blend (ALPHA_SATURATE, ONE) with alpha summed (ONE, ONE).
    grColorMask(FXTRUE, FXTRUE);
    grBufferClear(0, 0, 0);
    grAlphaBlendFunction(GR_BLEND_ALPHA_SATURATE, GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ONE);
    const GrVertex a = Vertex(100.5f, 10, 255, 0, 0), b = Vertex(300, 200, 255, 0, 0), c = Vertex(60.5f, 200, 255, 0, 0);
    grAADrawTriangle(&a, &b, &c, FXFALSE, FXFALSE, FXTRUE);
    EXPECT_EQ(Decode565(Pixel(200, 150)).r, 255);
    EXPECT_EQ(Depth(200, 150) & 0xFF, 255);   // full coverage recorded
    // A second, green triangle behind it adds only where coverage is left.
    const GrVertex d = Vertex(0, 0, 0, 255, 0), e = Vertex(400, 0, 0, 255, 0), f = Vertex(0, 400, 0, 255, 0);
    Triangle(d, e, f);
    EXPECT_EQ(Decode565(Pixel(200, 150)).g, 0);        // covered: nothing added
    EXPECT_EQ(Decode565(Pixel(20, 20)).g, 255);        // free: drawn in full
    int shared = 0;   // the fringe: partly red, partly green
    for (int y = 20; y < 190; ++y)
        for (int x = 55; x < 105; ++x) {
            const Rgb p = Decode565(Pixel(x, y));
            shared += p.r > 20 && p.g > 20;
        }
    EXPECT_GT(shared, 50);
    // The clear writes the alpha planes.
    grBufferClear(0, 0x40, 0);
    EXPECT_EQ(Depth(200, 150), 0x40);
}

TEST_F(Antialiasing, PointsAndLinesFadeToTheirEdges)
{
    const GrVertex pt = Vertex(200, 200, 255, 0, 0);
    grAADrawPoint(&pt);
    const int centre = Decode565(Pixel(199, 199)).r + Decode565(Pixel(200, 200)).r;
    EXPECT_GT(centre, 0);
    EXPECT_EQ(Pixel(202, 200), 0);
    EXPECT_EQ(Pixel(197, 200), 0);

    const GrVertex l0 = Vertex(20, 300.5f, 0, 255, 0), l1 = Vertex(300, 330.5f, 0, 255, 0);
    grAADrawLine(&l0, &l1);
    // Across the line at one column: a peak that falls to nothing two pixels away.
    const int x = 160, on = int(300.5f + (330.5f - 300.5f) * (160 - 20) / 280.0f);
    int peak = 0;
    for (int y = on - 3; y <= on + 3; ++y) peak = std::max(peak, Decode565(Pixel(x, y)).g);
    EXPECT_GT(peak, 120);
    EXPECT_EQ(Pixel(x, on - 3), 0);
    EXPECT_EQ(Pixel(x, on + 3), 0);
}

TEST_F(Antialiasing, PolygonsAntialiasTheirOutlineOnly)
{
    const auto p = Pentagon();
    std::array<GrVertex, 5> red = p;
    for (GrVertex& v : red) v.r = 255, v.g = v.b = 0;
    grAADrawPolygonVertexList(5, red.data());
    // Inside, on the inner fan edges, everything is solid.
    for (int y = 80; y < 150; ++y)
        for (int x = 80; x < 130; ++x) ASSERT_EQ(Decode565(Pixel(x, y)).r, 255) << x << ", " << y;
    // The outline has partial coverage somewhere along it.
    int partial = 0;
    for (uint16_t px : Screen()) partial += Decode565(px).r > 10 && Decode565(px).r < 245;
    EXPECT_GT(partial, 50);
    // A clipped antialiased triangle stays in the window.
    grBufferClear(0, 0, 0);
    grClipWindow(0, 0, 120, 480);
    guAADrawTriangleWithClip(&red[0], &red[1], &red[2]);
    for (int y = 0; y < 480; ++y) ASSERT_EQ(Pixel(125, y), 0);
}

} // namespace
