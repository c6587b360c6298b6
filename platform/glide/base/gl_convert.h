// base/gl_convert.h: doubles to integers, truncated, floored or rounded, as the
// set-up converts them for every span (attribute starts in fixed point, edge
// quotients) and every triangle (its level of detail). A 64-bit build has
// one instruction for the 64-bit conversions. A 32-bit x86 build has none
// in SSE2, and the compiler goes through the x87 unit with two loads of its
// control word per value, which costs more than the rest of a span's set-up:
// there the integer is taken from the low bits of d + 1.5 * 2^52 instead, in
// SSE2 registers (gl_convert::ByMagic*, built everywhere so that tests
// compare them with the C++ conversions). Both ways give exactly what the
// C++ conversion and std::floor give for |d| < 2^51; larger values, NaN and
// infinities are the caller's to keep out.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#define GL_CONVERT_INLINE inline __attribute__((always_inline))

// Two doubles, and two 64-bit integers, in one SSE2 register.
typedef double GLPair __attribute__((vector_size(16)));
typedef int64_t GLPairI __attribute__((vector_size(16)));

namespace gl_convert {

constexpr double kMagic = 6755399441055744.0;   // 1.5 * 2^52: its sums with |d| < 2^51 have ulp 1

// The integer nearest to each lane (ties to even), as a double and as an integer.
GL_CONVERT_INLINE GLPair Nearest(GLPair v, GLPairI& n)
{
    const GLPair s = v + kMagic;
    const GLPair magic = GLPair{} + kMagic;
    GLPairI bits, magic_bits;
    std::memcpy(&bits, &s, sizeof bits);
    std::memcpy(&magic_bits, &magic, sizeof magic_bits);
    n = bits - magic_bits;
    return s - kMagic;
}

// Each lane truncated toward zero.
GL_CONVERT_INLINE GLPairI ByMagicTrunc(GLPair v)
{
    GLPairI n;
    const GLPair r = Nearest(v, n);
    // Rounded away from zero: one step back toward it (a true mask lane is -1).
    return n + ((v >= 0.0) & (r > v)) - ((v < 0.0) & (r < v));
}

// Each lane floored.
GL_CONVERT_INLINE GLPairI ByMagicFloor(GLPair v)
{
    GLPairI n;
    const GLPair r = Nearest(v, n);
    return n + (r > v);
}

} // namespace gl_convert

#if defined(__i386__) && defined(__SSE2_MATH__)
#define GL_CONVERT_BY_MAGIC 1
#endif

// Each lane truncated toward zero.
GL_CONVERT_INLINE GLPairI GL_TruncPair(GLPair v)
{
#ifdef GL_CONVERT_BY_MAGIC
    return gl_convert::ByMagicTrunc(v);
#else
    return GLPairI{int64_t(v[0]), int64_t(v[1])};
#endif
}

GL_CONVERT_INLINE int64_t GL_TruncToInt64(double d)
{
#ifdef GL_CONVERT_BY_MAGIC
    return gl_convert::ByMagicTrunc(GLPair{d, 0.0})[0];
#else
    return int64_t(d);
#endif
}

// The largest integer at most d.
GL_CONVERT_INLINE int64_t GL_FloorToInt64(double d)
{
#ifdef GL_CONVERT_BY_MAGIC
    return gl_convert::ByMagicFloor(GLPair{d, 0.0})[0];
#else
    return int64_t(std::floor(d));
#endif
}

// d rounded to the nearest integer, halves away from zero, as std::lround
// gives it (|d| < 2^31), without a call into the C library.
GL_CONVERT_INLINE int32_t GL_RoundToInt32(double d)
{
    const int32_t t = int32_t(d);       // toward zero
    const double f = d - double(t);     // exact
    return t + int32_t(f >= 0.5) - int32_t(f <= -0.5);
}
