// Vertex coordinates as the card's 12.4 vertex registers take them: the snap
// bias, truncation to 1/16 pixel and coordinates read modulo 4096 pixels.
#include "glide_test.h"

#include <cmath>

using namespace glide_test;

namespace {

constexpr float kSnapBias = float(3 << 18);

class Vertices : public GlideTest {
protected:
    void SetUp() override
    {
        GlideTest::SetUp();
        guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
    }

    // The back buffer after one white triangle.
    static std::vector<uint16_t> Drawn(const GrVertex& a, const GrVertex& b, const GrVertex& c)
    {
        grBufferClear(0, 0, 0);
        grDrawTriangle(&a, &b, &c);
        return Screen();
    }
};

GrVertex Offset(GrVertex v, float dx, float dy)
{
    v.x += dx;
    v.y += dy;
    return v;
}

float Round16(float v) { return std::nearbyint(v * 16.0f) / 16.0f; }

TEST_F(Vertices, SnapBiasedTrianglesCoverExactlyThePixelsOfThePlainOnes)
{
    // Plain coordinates on the 1/16 grid, and arbitrary ones whose plain form
    // is what the biased addition rounds them to.
    struct Case {
        float ax, ay, bx, by, cx, cy;
    } cases[] = {
        {10.0f, 10.0f, 300.5f, 40.25f, 120.0625f, 400.75f},
        {0.3f, 0.7f, 639.9f, 1.1f, 320.45f, 479.6f},
        {-50.2f, -20.7f, 700.3f, 90.1f, 100.7f, 520.9f},   // partly off the screen
        {600.0f, 470.0f, 639.95f, 479.95f, 610.33f, 479.99f},
    };
    for (const Case& c : cases) {
        const GrVertex a = Vertex(Round16(c.ax), Round16(c.ay)), b = Vertex(Round16(c.bx), Round16(c.by)),
                       d = Vertex(Round16(c.cx), Round16(c.cy));
        const std::vector<uint16_t> plain = Drawn(a, b, d);
        const std::vector<uint16_t> biased =
            Drawn(Offset(Vertex(c.ax, c.ay), kSnapBias, kSnapBias), Offset(Vertex(c.bx, c.by), kSnapBias, kSnapBias),
                  Offset(Vertex(c.cx, c.cy), kSnapBias, kSnapBias));
        int lit = 0;
        for (uint16_t p : plain) lit += p != 0;
        EXPECT_GT(lit, 100) << c.ax;
        EXPECT_EQ(plain, biased) << c.ax;
    }
}

TEST_F(Vertices, BiasedLinesAndPointsLandOnThePlainPixels)
{
    const GrVertex a = Vertex(10.5f, 20.5f), b = Vertex(200.5f, 90.5f);
    grBufferClear(0, 0, 0);
    grDrawLine(&a, &b);
    grDrawPoint(&a);
    const std::vector<uint16_t> plain = Screen();
    const GrVertex ab = Offset(a, kSnapBias, kSnapBias), bb = Offset(b, kSnapBias, kSnapBias);
    grBufferClear(0, 0, 0);
    grDrawLine(&ab, &bb);
    grDrawPoint(&ab);
    EXPECT_EQ(plain, Screen());
    EXPECT_NE(Pixel(10, 20), 0);
}

TEST_F(Vertices, CoordinatesAreTruncatedToSixteenthsAndReadModulo4096)
{
    // Truncated toward zero: 10.06 is the register value 10.0625 - 1/16 = 10.
    const GrVertex a = Vertex(10.0f, 10.0f), b = Vertex(20.0f, 10.0f), c = Vertex(10.0f, 20.0f);
    const std::vector<uint16_t> base = Drawn(a, b, c);
    EXPECT_EQ(base, Drawn(Vertex(10.06f, 10.06f), Vertex(20.06f, 10.06f), Vertex(10.06f, 20.06f)));
    // 4096 pixels further the registers hold the same values.
    EXPECT_EQ(base, Drawn(Offset(a, 4096, -4096), Offset(b, 4096, -4096), Offset(c, 4096, -4096)));
}

} // namespace
