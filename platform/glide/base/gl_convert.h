// base/gl_convert.h: doubles to integers, truncated, floored or rounded, as the
// set-up converts them for every span (attribute starts in fixed point, edge
// quotients) and every triangle (its level of detail). A 64-bit build has
// one instruction for the 64-bit conversions. A 32-bit x86 build has none
// in SSE2, and the compiler goes through the x87 unit with two loads of its
// control word per value, which costs more than the rest of a span's set-up:
// there the integer is taken from the low bits of d + 1.5 * 2^52 instead, in
// SSE2 registers (gl_convert::ByMagic*, built wherever there is SSE2 so that
// tests compare them with the C++ conversions), for |d| < 2^51 (larger values take
// the x87 way). Both ways give exactly what the C++ conversion and
// std::floor give, for every value they convert.
#pragma once

#include <cmath>
#include <cstdint>

#define GL_CONVERT_INLINE inline __attribute__((always_inline))

// Two doubles, and two 64-bit integers, in one SSE2 register.
typedef double GLPair __attribute__((vector_size(16)));
typedef int64_t GLPairI __attribute__((vector_size(16)));

#ifdef __SSE2__
#include <emmintrin.h>

namespace gl_convert {

constexpr double kMagic = 6755399441055744.0;   // 1.5 * 2^52: its sums with |d| < 2^51 have ulp 1

// Integral lanes (|v| < 2^51) as 64-bit integers: the low bits of v + kMagic.
GL_CONVERT_INLINE __m128i Integers(__m128d v)
{
    const __m128d magic = _mm_set1_pd(kMagic);
    return _mm_sub_epi64(_mm_castpd_si128(_mm_add_pd(v, magic)), _mm_castpd_si128(magic));
}

// Each lane floored (|v| < 2^51): the nearest integer (ties to even), one
// less where that lies above.
GL_CONVERT_INLINE __m128d Floor(__m128d v)
{
    const __m128d magic = _mm_set1_pd(kMagic);
    const __m128d nearest = _mm_sub_pd(_mm_add_pd(v, magic), magic);
    return _mm_sub_pd(nearest, _mm_and_pd(_mm_cmpgt_pd(nearest, v), _mm_set1_pd(1.0)));
}

// Each lane truncated toward zero (|v| < 2^51): the magnitude floored, the sign put back.
GL_CONVERT_INLINE GLPairI ByMagicTrunc(GLPair v)
{
    const __m128d x = (__m128d)v, sign = _mm_set1_pd(-0.0);
    const __m128d t = _mm_or_pd(Floor(_mm_andnot_pd(sign, x)), _mm_and_pd(x, sign));
    return (GLPairI)Integers(t);
}

// Each lane floored (|v| < 2^51).
GL_CONVERT_INLINE GLPairI ByMagicFloor(GLPair v)
{
    return (GLPairI)Integers(Floor((__m128d)v));
}

// Whether both lanes lie inside the range of the conversions above (NaN does not).
GL_CONVERT_INLINE bool InRange(GLPair v)
{
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), (__m128d)v);
    return _mm_movemask_pd(_mm_cmplt_pd(magnitude, _mm_set1_pd(2251799813685248.0))) == 3;   // 2^51
}

} // namespace gl_convert
#endif

#if defined(__i386__) && defined(__SSE2_MATH__)
#define GL_CONVERT_BY_MAGIC 1
#endif

// Each lane truncated toward zero, as the C++ conversion does it (any value
// it converts; the set-up's are nearly always below 2^51, the others take
// the slow way).
GL_CONVERT_INLINE GLPairI GL_TruncPair(GLPair v)
{
#ifdef GL_CONVERT_BY_MAGIC
    if (__builtin_expect(gl_convert::InRange(v), 1)) return gl_convert::ByMagicTrunc(v);
#endif
    return GLPairI{int64_t(v[0]), int64_t(v[1])};
}

GL_CONVERT_INLINE int64_t GL_TruncToInt64(double d)
{
    return GL_TruncPair(GLPair{d, 0.0})[0];
}

// The largest integer at most d, as std::floor and the conversion give it.
GL_CONVERT_INLINE int64_t GL_FloorToInt64(double d)
{
#ifdef GL_CONVERT_BY_MAGIC
    const GLPair v{d, 0.0};
    if (__builtin_expect(gl_convert::InRange(v), 1)) return gl_convert::ByMagicFloor(v)[0];
#endif
    return int64_t(std::floor(d));
}

// d rounded to the nearest integer, halves away from zero, as std::lround
// gives it (|d| < 2^31), without a call into the C library.
GL_CONVERT_INLINE int32_t GL_RoundToInt32(double d)
{
    const int32_t t = int32_t(d);       // toward zero
    const double f = d - double(t);     // exact
    return t + int32_t(f >= 0.5) - int32_t(f <= -0.5);
}
