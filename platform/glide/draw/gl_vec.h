// draw/gl_vec.h: the value types of a span routine's block, one lane per pixel of
// GL_BLOCK, as GCC vector types: whatever the processor, each operation on a
// block is one expression that the compiler maps onto its widest vectors
// (one 8-lane AVX2 operation, or two 4-lane SSE or WebAssembly ones).
//
// Conventions: a mask is a GLVI whose lanes are -1 (true) or 0 (false), as
// vector comparisons give them. The stage functions of gl_pixel.h and
// draw/gl_texel.h are templates over int32_t (one pixel) and GLVI (a block);
// GL_Pick and GL_True let the same text serve both.
#pragma once

#include "base/gl_limits.h"

#include <cstdint>
#include <cstring>

#ifdef __AVX2__
#include <immintrin.h>
#elif defined(__SSE2__)
// Without AVX2 a block is two SSE registers, and where GCC's code for the
// vector types would go one lane at a time (a ?: on a mask, the lanes of a
// block built from memory) the stages say what to do with each half.
#include <emmintrin.h>
#ifdef __SSE4_1__
#include <smmintrin.h>
#endif
#define GL_SSE2_HALVES 1
#elif defined(__wasm_simd128__)
// WebAssembly's vectors hold half a block too. Clang keeps a block's
// arithmetic as two 4-lane operations, but a mask of 8 lanes (a comparison,
// a ?: on one) it holds as 8 lanes of 16 bits and widens again one lane at
// a time: the stages compare and select half a block at a time instead.
#include <wasm_simd128.h>
#define GL_WASM_HALVES 1
#endif

// Internal linkage: the span routines are built twice, for two instruction
// sets, in two files; each must use its own copy of these functions.
namespace {

#define GL_INLINE inline __attribute__((always_inline))

typedef int32_t GLVI __attribute__((vector_size(4 * GL_BLOCK)));
typedef uint32_t GLVU __attribute__((vector_size(4 * GL_BLOCK)));
typedef float GLVF __attribute__((vector_size(4 * GL_BLOCK)));
typedef uint16_t GLVH __attribute__((vector_size(2 * GL_BLOCK)));
typedef uint16_t GLVW __attribute__((vector_size(4 * GL_BLOCK)));   // two 16-bit lanes per pixel
typedef uint64_t GLVQ __attribute__((vector_size(4 * GL_BLOCK)));   // one 64-bit lane per two pixels

static_assert(GL_BLOCK == 8, "the lane constants below list 8 lanes");
constexpr GLVI GL_LANE = {0, 1, 2, 3, 4, 5, 6, 7};

// A block's values from memory and back (any alignment).
GL_INLINE GLVI GL_LoadI(const int32_t* p)
{
    GLVI v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
GL_INLINE GLVI GL_Splat(int32_t v) { return GLVI{} + v; }

#ifdef GL_SSE2_HALVES
typedef __m128i GLHalfI;   // half a block of GLVI or GLVU lanes
typedef __m128 GLHalfF;    // half a block of GLVF lanes
#elif defined(GL_WASM_HALVES)
typedef v128_t GLHalfI;
typedef v128_t GLHalfF;
#endif

#if defined(GL_SSE2_HALVES) || defined(GL_WASM_HALVES)
// Lanes 0..3 and 4..7 of a block, and a block of two halves. Copies of the
// bytes: GCC keeps them in the registers (a shuffle of the vector types
// goes one lane at a time through memory in the 32-bit build).
template <class Half, class Block> GL_INLINE Half GL_HalfAt(const Block& v, int half)
{
    Half h;
    std::memcpy(&h, reinterpret_cast<const char*>(&v) + 16 * half, sizeof h);
    return h;
}
GL_INLINE GLHalfI GL_Low(GLVI v) { return GL_HalfAt<GLHalfI>(v, 0); }
GL_INLINE GLHalfI GL_High(GLVI v) { return GL_HalfAt<GLHalfI>(v, 1); }
GL_INLINE GLHalfF GL_Low(GLVF v) { return GL_HalfAt<GLHalfF>(v, 0); }
GL_INLINE GLHalfF GL_High(GLVF v) { return GL_HalfAt<GLHalfF>(v, 1); }
GL_INLINE GLVI GL_Join(GLHalfI low, GLHalfI high)
{
    GLVI v;
    std::memcpy(&v, &low, sizeof low);
    std::memcpy(reinterpret_cast<char*>(&v) + sizeof low, &high, sizeof high);
    return v;
}

// f applied to each half of a and b.
template <class F> GL_INLINE GLVI GL_PerHalf(GLVI a, GLVI b, F f)
{
    return GL_Join(f(GL_Low(a), GL_Low(b)), f(GL_High(a), GL_High(b)));
}

// The lanes of a where m is set, else those of b, in one half.
GL_INLINE GLHalfI GL_Select4(GLHalfI m, GLHalfI a, GLHalfI b)
{
#ifdef GL_SSE2_HALVES
    return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b));
#else
    return wasm_v128_bitselect(a, b, m);
#endif
}
#endif

GL_INLINE GLVI GL_Load16(const uint16_t* p)
{
#ifdef __AVX2__
    return (GLVI)_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
#elif defined(GL_WASM_HALVES)
    return GL_Join(wasm_u32x4_load16x4(p), wasm_u32x4_load16x4(p + 4));
#else
    GLVH h;
    std::memcpy(&h, p, sizeof h);
    return __builtin_convertvector(h, GLVI);
#endif
}
// Every lane must lie in 0..0xFFFF.
GL_INLINE void GL_Store16(uint16_t* p, GLVI v)
{
#ifdef __AVX2__
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32((__m256i)v, (__m256i)v), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(packed));
#elif defined(GL_WASM_HALVES)
    // The narrowing saturates, which leaves lanes in 0..0xFFFF as they are.
    wasm_v128_store(p, wasm_u16x8_narrow_i32x4(GL_Low(v), GL_High(v)));
#else
    const GLVH h = __builtin_convertvector(v, GLVH);
    std::memcpy(p, &h, sizeof h);
#endif
}

// The lanes of a where the mask is set, else those of b. In SSE registers
// GCC turns a ?: whose mask it cannot see being a comparison into one lane
// at a time; the lanes of a mask are all ones or all zeros, so selecting by
// bits gives the same lanes.
GL_INLINE int32_t GL_Pick(bool m, int32_t a, int32_t b) { return m ? a : b; }
GL_INLINE GLVI GL_Pick(GLVI m, GLVI a, GLVI b)
{
#if defined(GL_SSE2_HALVES) || defined(GL_WASM_HALVES)
    return GL_Join(GL_Select4(GL_Low(m), GL_Low(a), GL_Low(b)), GL_Select4(GL_High(m), GL_High(a), GL_High(b)));
#else
    return m ? a : b;
#endif
}
GL_INLINE GLVU GL_Pick(GLVI m, GLVU a, GLVU b) { return (GLVU)GL_Pick(m, (GLVI)a, (GLVI)b); }
GL_INLINE GLVF GL_Pick(GLVI m, GLVF a, GLVF b)
{
#if defined(GL_SSE2_HALVES) || defined(GL_WASM_HALVES)
    return (GLVF)GL_Pick(m, (GLVI)a, (GLVI)b);
#else
    return m ? a : b;
#endif
}

// A mask of one truth value, in the type of comparisons of T.
template <class T> struct GLMaskOf;
template <> struct GLMaskOf<int32_t> {
    using type = bool;
    static GL_INLINE bool All(bool b) { return b; }
};
template <> struct GLMaskOf<GLVI> {
    using type = GLVI;
    static GL_INLINE GLVI All(bool b) { return GLVI{} - int32_t(b); }
};
template <class T> GL_INLINE typename GLMaskOf<T>::type GL_True(bool b) { return GLMaskOf<T>::All(b); }

// A constant in the type T.
template <class T> GL_INLINE T GL_Const(int32_t v) { return T{} + v; }

// The smallest and the largest lane.
GL_INLINE GLVI GL_Min(GLVI a, GLVI b)
{
#ifdef __AVX2__
    return (GLVI)_mm256_min_epi32((__m256i)a, (__m256i)b);
#elif defined(__SSE4_1__)
    return GL_PerHalf(a, b, [](__m128i x, __m128i y) { return _mm_min_epi32(x, y); });
#elif defined(GL_SSE2_HALVES)
    return GL_PerHalf(a, b, [](__m128i x, __m128i y) { return GL_Select4(_mm_cmplt_epi32(x, y), x, y); });
#elif defined(GL_WASM_HALVES)
    return GL_PerHalf(a, b, [](v128_t x, v128_t y) { return wasm_i32x4_min(x, y); });
#else
    return GL_Pick(a < b, a, b);
#endif
}
GL_INLINE GLVI GL_Max(GLVI a, GLVI b)
{
#ifdef __AVX2__
    return (GLVI)_mm256_max_epi32((__m256i)a, (__m256i)b);
#elif defined(__SSE4_1__)
    return GL_PerHalf(a, b, [](__m128i x, __m128i y) { return _mm_max_epi32(x, y); });
#elif defined(GL_SSE2_HALVES)
    return GL_PerHalf(a, b, [](__m128i x, __m128i y) { return GL_Select4(_mm_cmpgt_epi32(x, y), x, y); });
#elif defined(GL_WASM_HALVES)
    return GL_PerHalf(a, b, [](v128_t x, v128_t y) { return wasm_i32x4_max(x, y); });
#else
    return GL_Pick(a > b, a, b);
#endif
}

GL_INLINE GLVI GL_Clamp(GLVI v, int32_t lo, int32_t hi)
{
#ifdef __AVX2__
    return (GLVI)_mm256_min_epi32(_mm256_max_epi32((__m256i)v, _mm256_set1_epi32(lo)), _mm256_set1_epi32(hi));
#elif defined(GL_SSE2_HALVES) || defined(GL_WASM_HALVES)
    return GL_Min(GL_Max(v, GL_Splat(lo)), GL_Splat(hi));
#else
    v = v < lo ? GL_Splat(lo) : v;
    return v > hi ? GL_Splat(hi) : v;
#endif
}

// Comparisons of lanes as masks (of one value: a bool). GCC splits the
// arithmetic of a block into halves where the registers hold half a block,
// but compares it one lane at a time (and Clang for WebAssembly widens a
// mask of 8 lanes one lane at a time): without AVX2 these compare each half
// in one instruction.
#ifdef GL_SSE2_HALVES
GL_INLINE GLVI GL_Lt(GLVI a, GLVI b) { return GL_PerHalf(a, b, [](__m128i x, __m128i y) { return _mm_cmplt_epi32(x, y); }); }
GL_INLINE GLVI GL_Gt(GLVI a, GLVI b) { return GL_PerHalf(a, b, [](__m128i x, __m128i y) { return _mm_cmpgt_epi32(x, y); }); }
GL_INLINE GLVI GL_Eq(GLVI a, GLVI b) { return GL_PerHalf(a, b, [](__m128i x, __m128i y) { return _mm_cmpeq_epi32(x, y); }); }
GL_INLINE GLVI GL_Lt(GLVF a, GLVF b)
{
    return GL_Join(_mm_castps_si128(_mm_cmplt_ps(GL_Low(a), GL_Low(b))), _mm_castps_si128(_mm_cmplt_ps(GL_High(a), GL_High(b))));
}
GL_INLINE GLVI GL_Gt(GLVF a, GLVF b) { return GL_Lt(b, a); }
#elif defined(GL_WASM_HALVES)
GL_INLINE GLVI GL_Lt(GLVI a, GLVI b) { return GL_PerHalf(a, b, [](v128_t x, v128_t y) { return wasm_i32x4_lt(x, y); }); }
GL_INLINE GLVI GL_Gt(GLVI a, GLVI b) { return GL_PerHalf(a, b, [](v128_t x, v128_t y) { return wasm_i32x4_gt(x, y); }); }
GL_INLINE GLVI GL_Eq(GLVI a, GLVI b) { return GL_PerHalf(a, b, [](v128_t x, v128_t y) { return wasm_i32x4_eq(x, y); }); }
GL_INLINE GLVI GL_Lt(GLVF a, GLVF b)
{
    return GL_Join(wasm_f32x4_lt(GL_Low(a), GL_Low(b)), wasm_f32x4_lt(GL_High(a), GL_High(b)));
}
GL_INLINE GLVI GL_Gt(GLVF a, GLVF b) { return GL_Lt(b, a); }
#else
GL_INLINE GLVI GL_Lt(GLVI a, GLVI b) { return a < b; }
GL_INLINE GLVI GL_Gt(GLVI a, GLVI b) { return a > b; }
GL_INLINE GLVI GL_Eq(GLVI a, GLVI b) { return a == b; }
GL_INLINE GLVI GL_Lt(GLVF a, GLVF b) { return a < b; }
GL_INLINE GLVI GL_Gt(GLVF a, GLVF b) { return a > b; }
#endif
GL_INLINE GLVI GL_Le(GLVI a, GLVI b) { return ~GL_Gt(a, b); }
GL_INLINE GLVI GL_Ge(GLVI a, GLVI b) { return ~GL_Lt(a, b); }
GL_INLINE GLVI GL_Ne(GLVI a, GLVI b) { return ~GL_Eq(a, b); }
GL_INLINE GLVI GL_Eq(GLVU a, GLVU b) { return GL_Eq((GLVI)a, (GLVI)b); }
// Unsigned: the order of the lanes with their top bits flipped, as signed.
GL_INLINE GLVI GL_Ge(GLVU a, GLVU b) { return GL_Ge((GLVI)(a ^ 0x80000000u), (GLVI)(b ^ 0x80000000u)); }
GL_INLINE bool GL_Lt(int32_t a, int32_t b) { return a < b; }
GL_INLINE bool GL_Gt(int32_t a, int32_t b) { return a > b; }
GL_INLINE bool GL_Eq(int32_t a, int32_t b) { return a == b; }
GL_INLINE bool GL_Le(int32_t a, int32_t b) { return a <= b; }
GL_INLINE bool GL_Ge(int32_t a, int32_t b) { return a >= b; }
GL_INLINE bool GL_Ne(int32_t a, int32_t b) { return a != b; }

// Bits of each float lane, and floats from bits.
GL_INLINE GLVU GL_FloatBits(GLVF f)
{
    GLVU u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// base[index] for each lane (the indices must be inside the array): one
// gather instruction where the file is compiled for AVX2.
GL_INLINE GLVI GL_Gather(const int32_t* base, GLVI index)
{
#ifdef __AVX2__
    return (GLVI)_mm256_i32gather_epi32(reinterpret_cast<const int*>(base), (__m256i)index, 4);
#else
    // The indices through memory, the block from scalar loads.
    int32_t at[GL_BLOCK];
    std::memcpy(at, &index, sizeof at);
    return GLVI{base[at[0]], base[at[1]], base[at[2]], base[at[3]], base[at[4]], base[at[5]], base[at[6]], base[at[7]]};
#endif
}
GL_INLINE GLVU GL_Gather(const uint32_t* base, GLVI index)
{
    return (GLVU)GL_Gather(reinterpret_cast<const int32_t*>(base), index);
}

GL_INLINE int32_t GL_MinLane(GLVI v)
{
    v = GL_Min(v, __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3));
    v = GL_Min(v, __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5));
    const int32_t a = v[0], b = v[1];
    return a < b ? a : b;
}
GL_INLINE int32_t GL_MaxLane(GLVI v)
{
    v = GL_Max(v, __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3));
    v = GL_Max(v, __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5));
    const int32_t a = v[0], b = v[1];
    return a > b ? a : b;
}

// True when every lane of the mask is set.
GL_INLINE bool GL_All(GLVI m)
{
#ifdef __AVX2__
    return _mm256_movemask_ps((__m256)m) == 0xFF;
#elif defined(GL_SSE2_HALVES)
    return (_mm_movemask_ps(_mm_castsi128_ps(GL_Low(m))) & _mm_movemask_ps(_mm_castsi128_ps(GL_High(m)))) == 0xF;
#elif defined(GL_WASM_HALVES)
    return wasm_i32x4_all_true(wasm_v128_and(GL_Low(m), GL_High(m)));
#else
    int32_t all = -1;
    for (int i = 0; i < GL_BLOCK; ++i) all &= m[i];
    return all != 0;
#endif
}


} // namespace
