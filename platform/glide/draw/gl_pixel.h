// draw/gl_pixel.h: the per-pixel stages of the board that do not touch texture
// memory: depth encoding and comparison, the combine units, fog and blending
// arithmetic. Inline, used by the span routine (draw/gl_span.h) and the clear.
// Each stage is a template over one pixel (int32_t) or a block (GLVI,
// gl_vec.h): the same arithmetic, lane by lane.
//
// Formats:
//   iterated colour and alpha: 12.12 fixed point, taken as the integer part
//   clamped to 0..255;
//   z (ooz): 20.12 fixed point, depth = integer part clamped to 0..0xFFFF;
//   w depth: a 16-bit floating value of w = 1/oow, 4-bit exponent (the leading
//   zeros of oow's 32 fraction bits) over the inverted 12 bits that follow the
//   leading one, plus one: w <= 1 gives 0, w = 2^k gives k << 12, oow below
//   2^-16 gives 0xFFFF. It grows with distance.
//   combine factors: 0..255 meaning (f + 1) / 256; blend factors 0..256
//   meaning f / 256.
#pragma once

#include "base/gl_state.h"
#include "gl_vec.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

// Internal linkage: the span routines are built twice, for two instruction
// sets, in two files; each must use its own copy of these functions.
namespace {

// The stage functions below are the body of every span routine; they are
// inlined (GL_INLINE) so that constant state words fold them away.

GL_INLINE int32_t GL_Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

GL_INLINE int32_t GL_Clamp64(int64_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : int32_t(v));
}

// The 16-bit w-buffer values of a block of pixels with these oow (any
// floats, NaN included): oow >= 1, negative, infinite or NaN give 0 (nearest),
// oow below 2^-16 gives 0xFFFF (farthest).
GL_INLINE GLVI GL_WDepth(GLVF oow)
{
    const GLVU bits = GL_FloatBits(oow);
    const GLVU leading_zeros = 126u - (bits >> 23);
    const GLVU mantissa = (bits >> 11) & 0xFFFu;
    const GLVU w = leading_zeros << 12 | (mantissa ^ 0xFFFu);
    // Below 2^-16 there are 16 or more leading zeros, so w + 1 is over 0xFFFF
    // and the minimum gives the farthest value too.
    const GLVI d = GL_Min((GLVI)w + 1, GL_Splat(0xFFFF));
    return GL_Pick(GL_Ge(bits, GLVU{} + 0x3F800000u), GLVI{}, d);
}

template <class T>
GL_INLINE typename GLMaskOf<T>::type GL_Compare(uint32_t function, T incoming, T stored)
{
    switch (function) {
    case GR_CMP_NEVER: return GL_True<T>(false);
    case GR_CMP_LESS: return GL_Lt(incoming, stored);
    case GR_CMP_EQUAL: return GL_Eq(incoming, stored);
    case GR_CMP_LEQUAL: return GL_Le(incoming, stored);
    case GR_CMP_GREATER: return GL_Gt(incoming, stored);
    case GR_CMP_NOTEQUAL: return GL_Ne(incoming, stored);
    case GR_CMP_GEQUAL: return GL_Ge(incoming, stored);
    default: return GL_True<T>(true);
    }
}

// A combine factor 0..255 from its GR_COMBINE_FACTOR_* code; codes 8 and up
// are "one minus" the factor of the code minus 8.
template <class T>
GL_INLINE T GL_CombineFactor(uint32_t code, T local, T other_alpha, T local_alpha, T texture_alpha, T lod_fraction)
{
    T f = GL_Const<T>(0);
    switch (code & 7u) {
    case GR_COMBINE_FACTOR_LOCAL: f = local; break;
    case GR_COMBINE_FACTOR_OTHER_ALPHA: f = other_alpha; break;
    case GR_COMBINE_FACTOR_LOCAL_ALPHA: f = local_alpha; break;
    case GR_COMBINE_FACTOR_TEXTURE_ALPHA: f = texture_alpha; break;
    case GR_COMBINE_FACTOR_LOD_FRACTION: f = lod_fraction; break;
    default: break;
    }
    return (code & 8u) ? 255 - f : f;
}

// One channel of a combine unit: (other or 0) minus (local or 0), scaled by
// (factor + 1) / 256, plus nothing, local or local alpha, clamped, inverted.
// function uses the stored numbering (0..10).
//
// Every input lies in 0..255. So without the subtraction the product is at
// most 255 * 256 (a 16-bit multiply of a block gives it exactly), and
// without an addition as well the result needs no clamp.
template <class T>
GL_INLINE T GL_ScaleChannel(T v, T factor_plus_one, bool signed_value)
{
    if constexpr (std::is_same_v<T, GLVI>)
        if (!signed_value) return (GLVI)((GLVW)v * (GLVW)factor_plus_one);
    return v * factor_plus_one;
}

template <class T>
GL_INLINE T GL_CombineChannel(uint32_t function, T other, T local, T local_alpha, T factor, bool invert)
{
    T v = GL_FnUsesOther(function) ? other : GL_Const<T>(0);
    if (GL_FnSubtractsLocal(function)) v -= local;
    v = GL_ScaleChannel(v, factor + 1, GL_FnSubtractsLocal(function)) >> 8;
    const bool adds = GL_FnAddsLocal(function) || GL_FnAddsLocalAlpha(function);
    if (GL_FnAddsLocal(function))
        v += local;
    else if (GL_FnAddsLocalAlpha(function))
        v += local_alpha;
    if (adds || GL_FnSubtractsLocal(function)) v = GL_Clamp(v, 0, 255);
    return invert ? 255 - v : v;
}

// Frame-buffer blend factor 0..256. Destination alpha is the alpha plane's
// value where the aux buffer holds alpha (grColorMask), else 255.
constexpr int32_t GL_DST_ALPHA = 255;

template <class T>
GL_INLINE T GL_BlendSourceFactor(uint32_t code, T src_alpha, T dst, T dst_alpha)
{
    switch (code) {
    case GR_BLEND_ZERO: return GL_Const<T>(0);
    case GR_BLEND_SRC_ALPHA: return src_alpha + 1;
    case GR_BLEND_DST_COLOR: return dst + 1;
    case GR_BLEND_DST_ALPHA: return dst_alpha + 1;
    case GR_BLEND_ONE: return GL_Const<T>(256);
    case GR_BLEND_ONE_MINUS_SRC_ALPHA: return 256 - src_alpha;
    case GR_BLEND_ONE_MINUS_DST_COLOR: return 256 - dst;
    case GR_BLEND_ONE_MINUS_DST_ALPHA: return 256 - dst_alpha;
    case GR_BLEND_ALPHA_SATURATE: return GL_Pick(GL_Lt(src_alpha, 256 - dst_alpha), src_alpha, 256 - dst_alpha) + 1;
    default: return GL_Const<T>(0);
    }
}

template <class T>
GL_INLINE T GL_BlendDestFactor(uint32_t code, T src_alpha, T src, T prefog, T dst_alpha)
{
    switch (code) {
    case GR_BLEND_ZERO: return GL_Const<T>(0);
    case GR_BLEND_SRC_ALPHA: return src_alpha + 1;
    case GR_BLEND_SRC_COLOR: return src + 1;
    case GR_BLEND_DST_ALPHA: return dst_alpha + 1;
    case GR_BLEND_ONE: return GL_Const<T>(256);
    case GR_BLEND_ONE_MINUS_SRC_ALPHA: return 256 - src_alpha;
    case GR_BLEND_ONE_MINUS_SRC_COLOR: return 256 - src;
    case GR_BLEND_ONE_MINUS_DST_ALPHA: return 256 - dst_alpha;
    case GR_BLEND_PREFOG_COLOR: return prefog + 1;
    default: return GL_Const<T>(0);
    }
}

template <class T>
GL_INLINE T GL_BlendChannel(uint32_t sf, uint32_t df, T src, T dst, T src_alpha, T prefog, T dst_alpha)
{
    const T v = src * GL_BlendSourceFactor(sf, src_alpha, dst, dst_alpha) +
                dst * GL_BlendDestFactor(df, src_alpha, src, prefog, dst_alpha);
    return GL_Clamp(v >> 8, 0, 255);
}

// Fog of one channel: c + (fog - c) * f / 256 with f = fog factor + 1 (1..256);
// MULT2 drops the incoming colour, ADD2 the fog colour.
template <class T>
GL_INLINE T GL_FogChannel(T c, int32_t fog, T f, uint32_t flags)
{
    T v = GL_Const<T>((flags & 2u) ? 0 : fog);
    if (!(flags & 1u)) v -= c;
    v = (v * f) >> 8;
    return GL_Clamp((flags & 1u) ? v : c + v, 0, 255);
}

// A channel of 8 bits reduced to 5 (red, blue) or 6 (green) bits with the
// ordered dither: d is the Bayer matrix value 0..15 of the pixel. The formula
// maps 0 to 0 and 255 to the top value and spreads the remainder over the 16
// matrix positions. Without dithering the value is truncated.
template <class T>
GL_INLINE T GL_Dither5(T v, T d, uint32_t mode)
{
    return mode == GR_DITHER_DISABLE ? v >> 3 : (2 * v - (v >> 4) + (v >> 7) + d) >> 4;
}
template <class T>
GL_INLINE T GL_Dither6(T v, T d, uint32_t mode)
{
    return mode == GR_DITHER_DISABLE ? v >> 2 : (4 * v - (v >> 4) + (v >> 6) + d) >> 4;
}

// RGB 5-6-5 widened to 8 bits per channel by bit replication.
template <class T>
GL_INLINE void GL_Expand565(T p, T& r, T& g, T& b)
{
    const T r5 = p >> 11, g6 = (p >> 5) & 63, b5 = p & 31;
    r = r5 << 3 | r5 >> 2;
    g = g6 << 2 | g6 >> 4;
    b = b5 << 3 | b5 >> 2;
}

} // namespace
