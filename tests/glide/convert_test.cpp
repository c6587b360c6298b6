// The set-up's conversions of doubles to integers (base/gl_convert.h): the
// SSE2 way the 32-bit build takes gives what the C++ conversions give, over
// its whole range, at the edges where rounding turns (halves, integers and
// their neighbours) and at random magnitudes; past it the conversions still
// give the C++ results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "../../platform/glide/base/gl_convert.h"

namespace {

// Values around every power of two up to 2^51, at the integers, the halves
// and one unit in the last place on either side of them, both signs.
std::vector<double> EdgeValues()
{
    std::vector<double> out = {0.0, -0.0, 0.49999999999999994, -0.49999999999999994, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5};
    for (int e = 0; e <= 51; ++e) {
        const double p = std::ldexp(1.0, e);
        for (double base : {p, p - 0.5, p + 0.5, p - 1.0, p + 1.0}) {
            if (!(base < std::ldexp(1.0, 51))) continue;
            for (double v : {base, std::nextafter(base, 0.0), std::nextafter(base, 1e300)}) {
                if (!(v < std::ldexp(1.0, 51))) continue;
                out.push_back(v);
                out.push_back(-v);
            }
        }
    }
    return out;
}

std::vector<double> RandomValues()
{
    std::mt19937_64 gen(20270103);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> exponent(-8, 50);
    std::vector<double> out;
    for (int i = 0; i < 200000; ++i) {
        const double v = std::ldexp(1.0 + unit(gen), exponent(gen));
        out.push_back(i % 2 ? v : -v);
    }
    return out;
}

void CheckAll(const std::vector<double>& values)
{
    for (size_t i = 0; i < values.size(); i += 2) {
        const double a = values[i], b = i + 1 < values.size() ? values[i + 1] : 0.0;
#ifdef __SSE2__
        ASSERT_TRUE(gl_convert::InRange(GLPair{a, b})) << std::hexfloat << a << " " << b;
        const GLPairI t = gl_convert::ByMagicTrunc(GLPair{a, b});
        const GLPairI f = gl_convert::ByMagicFloor(GLPair{a, b});
        ASSERT_EQ(t[0], int64_t(a)) << std::hexfloat << a;
        ASSERT_EQ(t[1], int64_t(b)) << std::hexfloat << b;
        ASSERT_EQ(f[0], int64_t(std::floor(a))) << std::hexfloat << a;
        ASSERT_EQ(f[1], int64_t(std::floor(b))) << std::hexfloat << b;
#endif
        // What the build uses, whichever way it takes.
        ASSERT_EQ(GL_TruncToInt64(a), int64_t(a)) << std::hexfloat << a;
        ASSERT_EQ(GL_FloorToInt64(a), int64_t(std::floor(a))) << std::hexfloat << a;
        ASSERT_EQ(GL_TruncPair(GLPair{a, b})[1], int64_t(b)) << std::hexfloat << b;
        if (std::fabs(a) < 2147483647.0) {
            ASSERT_EQ(GL_RoundToInt32(a), int32_t(std::lround(a))) << std::hexfloat << a;
        }
    }
}

TEST(Convert, EdgesOfRoundingMatchTheLanguagesConversions) { CheckAll(EdgeValues()); }

TEST(Convert, RandomMagnitudesMatchTheLanguagesConversions) { CheckAll(RandomValues()); }

TEST(Convert, ValuesPastTheFastRangeAreConvertedToo)
{
    for (int e = 51; e < 63; ++e) {
        for (double v : {std::ldexp(1.0, e), std::ldexp(1.0, e) + std::ldexp(1.0, e - 51), std::ldexp(1.5, e)}) {
            for (double d : {v, -v}) {
#ifdef __SSE2__
                ASSERT_FALSE(gl_convert::InRange(GLPair{0.5, d})) << std::hexfloat << d;
#endif
                ASSERT_EQ(GL_TruncToInt64(d), int64_t(d)) << std::hexfloat << d;
                ASSERT_EQ(GL_FloorToInt64(d), int64_t(std::floor(d))) << std::hexfloat << d;
                ASSERT_EQ(GL_TruncPair(GLPair{0.5, d})[0], 0) << std::hexfloat << d;
                ASSERT_EQ(GL_TruncPair(GLPair{0.5, d})[1], int64_t(d)) << std::hexfloat << d;
            }
        }
    }
}

} // namespace
