// Gouraud colour and alpha as the card iterates them: every pixel of a table
// of triangles against a small reference of the card's arithmetic, written
// here from its four steps:
//   1. the library's gradients per x and per y, rounded to single precision,
//      and the start at vertex A (the first vertex in y order, the left one
//      of two at one height), each truncated toward zero to 12.12; vertex
//      positions truncated to 12.4;
//   2. the start moved to the centre of A's pixel: + ((dx dPdX + dy dPdY) >> 4)
//      with dx, dy A's offsets to that centre in 1/16 pixel;
//   3. a pixel's iterator: start + (row - A's row) dPdY + (column - A's
//      column) dPdX, in integers;
//   4. the 8-bit value: the integer part, clamped to 0..255.
// At a board scale K the positions are K times larger (a card with a K
// times larger screen). Alpha is read exactly from the alpha planes (the
// aux buffer takes the alpha while depth buffering is off); red, green and
// blue through the undithered RGB 5-6-5 write.
#include "glide_test.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <vector>

namespace {

using namespace glide_test;

// The reference: the card's iterators of one triangle at one board scale.
class CardIterators {
public:
    CardIterators(const GrVertex v[3], int scale)
    {
        int64_t x[3], y[3];
        for (int i = 0; i < 3; ++i) {
            x[i] = Register(v[i].x) * scale;
            y[i] = Register(v[i].y) * scale;
        }
        int a = 0;
        for (int i = 1; i < 3; ++i)
            if (y[i] < y[a] || (y[i] == y[a] && x[i] < x[a])) a = i;
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        // Gradients of the plane through the three vertices, in long double,
        // then as the library writes them: single-precision floats.
        const long double xb = (x[b] - x[a]) / 16.0L, yb = (y[b] - y[a]) / 16.0L;
        const long double xc = (x[c] - x[a]) / 16.0L, yc = (y[c] - y[a]) / 16.0L;
        const long double det = xb * yc - xc * yb;
        column_ = x[a] >> 4;   // floor: arithmetic shift
        row_ = y[a] >> 4;
        const int64_t ox = column_ * 16 + 8 - x[a], oy = row_ * 16 + 8 - y[a];
        for (int k = 0; k < 4; ++k) {
            const long double pa = Channel(v[a], k), db = Channel(v[b], k) - pa, dc = Channel(v[c], k) - pa;
            const float gx = float((db * yc - dc * yb) / det), gy = float((dc * xb - db * xc) / det);
            dx_[k] = int64_t(std::trunc(double(gx) * 4096.0));
            dy_[k] = int64_t(std::trunc(double(gy) * 4096.0));
            start_[k] = int64_t(std::trunc(double(Channel(v[a], k)) * 4096.0)) + ((ox * dx_[k] + oy * dy_[k]) >> 4);
        }
    }

    // Channel k (red, green, blue, alpha) of board pixel (px, py), 0..255.
    int Value(int k, int64_t px, int64_t py) const
    {
        const int64_t it = start_[k] + (py - row_) * dy_[k] + (px - column_) * dx_[k];
        return int(std::clamp<int64_t>(it >> 12, 0, 255));
    }

private:
    // A coordinate as the card's 12.4 vertex register holds it: truncated to
    // 1/16 pixel, the low 16 bits as a signed value.
    static int64_t Register(float f)
    {
        const int64_t t = int64_t(std::trunc(double(f) * 16.0));
        return int64_t(int16_t(uint16_t(uint64_t(t) & 0xFFFF)));
    }
    static float Channel(const GrVertex& v, int k) { return k == 0 ? v.r : k == 1 ? v.g : k == 2 ? v.b : v.a; }

    int64_t start_[4], dx_[4], dy_[4];
    int64_t column_, row_;
};

struct Case {
    const char* name;
    GrVertex v[3];
};

GrVertex V(float x, float y, float r, float g, float b, float a) { return Vertex(x, y, r, g, b, a); }

const Case kCases[] = {
    {"large", {V(12.3f, 8.7f, 250, 10, 40, 5), V(620.9f, 40.2f, 5, 240, 128, 250), V(200.4f, 470.6f, 128, 60, 250, 128)}},
    {"large, other winding", {V(12.3f, 8.7f, 250, 10, 40, 5), V(200.4f, 470.6f, 128, 60, 250, 128),
                              V(620.9f, 40.2f, 5, 240, 128, 250)}},
    {"thin sliver", {V(10.1f, 100.05f, 0, 255, 30, 200), V(630.2f, 101.9f, 255, 0, 220, 20),
                     V(300.7f, 102.3f, 128, 128, 128, 128)}},
    {"thin and tall", {V(300.2f, 3.1f, 17, 200, 99, 1), V(302.9f, 476.4f, 240, 3, 180, 254),
                       V(301.1f, 250.5f, 100, 100, 5, 77)}},
    {"left-pointing", {V(400.5f, 50.25f, 200, 30, 90, 60), V(400.5f, 350.75f, 20, 220, 10, 190),
                       V(60.125f, 210.0f, 120, 120, 250, 250)}},
    {"right-pointing", {V(100.0f, 60.0f, 0.5f, 254.5f, 3, 252), V(100.0f, 300.0f, 254.9f, 0.1f, 252, 3),
                        V(520.6f, 180.3f, 128, 128, 0, 255)}},
    {"flat top", {V(50.0f, 40.0f, 255, 255, 0, 0), V(350.0f, 40.0f, 0, 0, 255, 255), V(200.0f, 240.0f, 128, 64, 32, 16)}},
    {"flat bottom", {V(200.0f, 40.0f, 1, 2, 3, 4), V(350.0f, 300.0f, 254, 253, 252, 251), V(50.0f, 300.0f, 127, 3, 250, 1)}},
    {"sub-pixel", {V(100.3f, 100.2f, 10, 200, 30, 40), V(101.1f, 100.4f, 250, 20, 230, 240), V(100.6f, 101.3f, 128, 128, 128, 128)}},
    {"a few pixels", {V(40.9f, 40.1f, 0, 255, 0, 255), V(44.2f, 41.0f, 255, 0, 255, 0), V(41.5f, 45.7f, 128, 200, 60, 99)}},
    {"near 0, falling", {V(20.0f, 20.0f, 0.9f, 0.2f, 1.5f, 0.0f), V(600.0f, 30.0f, 0.0f, 0.0f, 0.0f, 0.6f),
                         V(310.0f, 460.0f, 0.3f, 2.0f, 0.0f, 1.2f)}},
    {"near 255, rising", {V(20.0f, 20.0f, 254.2f, 255.0f, 253.7f, 255.0f), V(600.0f, 30.0f, 255.0f, 254.9f, 255.0f, 254.1f),
                          V(310.0f, 460.0f, 254.6f, 253.2f, 255.0f, 254.99f)}},
    {"negative coordinates", {V(-40.7f, -30.2f, 255, 0, 128, 64), V(300.3f, -10.9f, 0, 255, 64, 128),
                              V(100.1f, 200.8f, 128, 128, 255, 255)}},
    {"snapped", {V(786432.0f + 30.0f, 786432.0f + 30.0f, 30, 60, 90, 120), V(786432.0f + 330.5f, 786432.0f + 90.25f, 220, 190, 160, 130),
                 V(786432.0f + 130.75f, 786432.0f + 330.0f, 5, 250, 5, 250)}},
};

class ColourIterator : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        OpenScaledScreen(GetParam());
        guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
        guAlphaSource(GR_ALPHASOURCE_ITERATED_ALPHA);
        grDepthBufferMode(GR_DEPTHBUFFER_DISABLE);
        grColorMask(FXTRUE, FXTRUE);   // the aux buffer takes the alpha
    }
    void TearDown() override
    {
        grGlideShutdown();
        GH_ResetConfig();
    }

    int K() const { return GetParam(); }
    size_t Width() const { return size_t(640 * K()); }

    std::vector<uint16_t> Full(int buffer) const
    {
        std::vector<uint16_t> out(Width() * size_t(480 * K()));
        EXPECT_EQ(GH_CopyBufferFull(buffer, out.data(), int(Width())), 1);
        return out;
    }
};

TEST_P(ColourIterator, EveryPixelIsTheCardsValue)
{
    for (const Case& t : kCases) {
        // The pixels the triangle covers: drawn white on black.
        grBufferClear(0, 0, 0);
        GrVertex white[3];
        for (int i = 0; i < 3; ++i) white[i] = Vertex(t.v[i].x, t.v[i].y);
        grDrawTriangle(&white[0], &white[1], &white[2]);
        const std::vector<uint16_t> covered = Full(1);

        grBufferClear(0, 0, 0);
        grDrawTriangle(&t.v[0], &t.v[1], &t.v[2]);
        const std::vector<uint16_t> colour = Full(1), alpha = Full(2);

        const CardIterators card(t.v, K());
        int pixels = 0, wrong = 0;
        std::ostringstream first;
        for (size_t i = 0; i < covered.size(); ++i) {
            if (covered[i] == 0) continue;
            ++pixels;
            const int64_t x = int64_t(i % Width()), y = int64_t(i / Width());
            const int r = card.Value(0, x, y), g = card.Value(1, x, y), b = card.Value(2, x, y), a = card.Value(3, x, y);
            if (alpha[i] == a && colour[i] == Truncate565(r, g, b)) continue;
            if (wrong++ < 3)
                first << " (" << x << ", " << y << "): alpha " << alpha[i] << " expected " << a << ", colour 0x"
                      << std::hex << colour[i] << " expected 0x" << Truncate565(r, g, b) << std::dec << ";";
        }
        EXPECT_GT(pixels, 0) << t.name;
        EXPECT_EQ(wrong, 0) << t.name << " at scale " << K() << ": " << wrong << " of " << pixels
                            << " pixels differ, first" << first.str();
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, ColourIterator, ::testing::Values(1, 2, 3));

} // namespace
