// draw/gl_texel.h: texel fetch of TMU 0 for the span routine: level-of-detail
// arithmetic, coordinate wrap and clamp, point and bilinear sampling, and the
// texture unit's combine. Reads the decoded copy of the texture source
// (gl_texcache.h, A8R8G8B8 texels) through the drawing context; never writes.
//
// Coordinates: s and t arrive as signed integers in 1/16 texel of the
// 256-texel level (the longer side of a texture spans 0..256, the shorter
// proportionally less). At level L the texel coordinate is s >> L. Point
// sampling takes the texel containing the point; bilinear sampling takes the
// four texels around it relative to texel centres, weighted with 4-bit
// fractions. Wrap masks the texel index with the level size (a power of two);
// clamp limits it to 0..size-1, each sample on its own.
//
// Level of detail: 8.8 fixed point; lod = lodbase (per triangle, log2 of the
// largest gradient of s/w, t/w per pixel) + log2(w) + bias. Nearest mipmapping
// rounds it; MIPMAP_NEAREST_DITHER adds the 4 x 4 Bayer value / 16 + 1/32
// instead of 1/2. The magnification filter applies while the unrounded lod is
// below the largest level.
#pragma once

#include "gl_draw.h"
#include "gl_pixel.h"

#include <cstdint>

// Internal linkage: the span routines are built twice, for two instruction
// sets, in two files; each must use its own copy of these functions.
namespace {

// Smallest oow the texture path divides by; smaller, NaN or negative values use it.
constexpr float GL_MIN_OOW = 1.0f / 1099511627776.0f;   // 2^-40

// floor(v * 16) for a texture coordinate, limited to +-2^28 (NaN gives -2^28).
GL_INLINE GLVI GL_TexCoord(GLVF v)
{
#ifdef __AVX2__
    // max returns its second operand for NaN, as the comparisons below do.
    __m256 f = _mm256_mul_ps((__m256)v, _mm256_set1_ps(16.0f));
    f = _mm256_min_ps(_mm256_max_ps(f, _mm256_set1_ps(-268435456.0f)), _mm256_set1_ps(268435456.0f));
    return (GLVI)_mm256_cvttps_epi32(_mm256_floor_ps(f));
#elif defined(GL_SSE2_HALVES)
    // The same steps as below, half a block at a time (max and min return
    // their second operand for NaN, as the comparisons do).
    auto half = [](__m128 x) {
        __m128 f = _mm_mul_ps(x, _mm_set1_ps(16.0f));
        f = _mm_min_ps(_mm_max_ps(f, _mm_set1_ps(-268435456.0f)), _mm_set1_ps(268435456.0f));
        const __m128i i = _mm_cvttps_epi32(f);
        return _mm_add_epi32(i, _mm_castps_si128(_mm_cmplt_ps(f, _mm_cvtepi32_ps(i))));
    };
    return GL_Join(half(GL_Low(v)), half(GL_High(v)));
#elif defined(GL_WASM_HALVES)
    // pmax(l, f) is l < f ? f : l and pmin(h, f) is f < h ? f : h: NaN gives
    // the lower limit, as the comparisons below do.
    auto half = [](v128_t x) {
        v128_t f = wasm_f32x4_mul(x, wasm_f32x4_splat(16.0f));
        f = wasm_f32x4_pmin(wasm_f32x4_splat(268435456.0f), wasm_f32x4_pmax(wasm_f32x4_splat(-268435456.0f), f));
        const v128_t i = wasm_i32x4_trunc_sat_f32x4(f);
        return wasm_i32x4_add(i, wasm_f32x4_lt(f, wasm_f32x4_convert_i32x4(i)));
    };
    return GL_Join(half(GL_Low(v)), half(GL_High(v)));
#else
    GLVF f = v * 16.0f;
    f = f > -268435456.0f ? f : GLVF{} - 268435456.0f;
    f = f < 268435456.0f ? f : GLVF{} + 268435456.0f;
    const GLVI i = __builtin_convertvector(f, GLVI);
    return i + (f < __builtin_convertvector(i, GLVF));   // the mask is -1 where truncation rounded up
#endif
}

// 8.8 log2(1 / oow) for a positive normal or infinite oow, from its exponent
// and the top 8 bits m of its mantissa: log2(1 + m/256) is taken as
// m + 92 m (256 - m) / 65536 (in 1/256, within 2.5/256 of the true value).
GL_INLINE GLVI GL_Log2W(GLVU oow_bits)
{
    const GLVU exponent = (oow_bits >> 23) - 127;
    const GLVU m = (oow_bits >> 15) & 0xFFu;
    // 92 (256 - m) is at most 23552 and m at most 255: one multiply-add of
    // 16-bit lanes gives m * 92 (256 - m) exactly.
#ifdef __AVX2__
    const GLVI product = (GLVI)_mm256_madd_epi16((__m256i)m, (__m256i)(92 * (256 - m)));
#else
    const GLVI product = 92 * (GLVI)((GLVW)m * (GLVW)(256 - m));
#endif
    return -((GLVI)exponent * 256 + (GLVI)m + (product >> 16));
}

template <class T>
GL_INLINE T GL_WrapClamp(T i, T size, bool clamp)
{
    if (!clamp) return i & (size - 1);
    return GL_Pick(GL_Lt(i, GL_Const<T>(0)), GL_Const<T>(0), GL_Pick(GL_Ge(i, size), size - 1, i));
}

// Weighted sums of four A8R8G8B8 texels per lane; fx, fy in 0..15. The
// weights sum to 256, so every channel's sum fits 16 bits: the sums are taken
// in 16-bit lanes, two channels of a pixel per 32-bit lane.
GL_INLINE GLVU GL_Bilinear(GLVU t00, GLVU t10, GLVU t01, GLVU t11, GLVU fx, GLVU fy)
{
    const GLVW x = (GLVW)(fx | fx << 16), y = (GLVW)(fy | fy << 16);
    const GLVW w00 = (16 - x) * (16 - y), w10 = x * (16 - y), w01 = (16 - x) * y, w11 = x * y;
    auto low = [](GLVU t) { return (GLVW)(t & 0xFF00FFu); };
    auto high = [](GLVU t) { return (GLVW)t >> 8; };   // the same as (t >> 8) & 0xFF00FF
    const GLVW rb = low(t00) * w00 + low(t10) * w10 + low(t01) * w01 + low(t11) * w11;
    const GLVW ag = high(t00) * w00 + high(t10) * w10 + high(t01) * w01 + high(t11) * w11;
    return (GLVU)(rb >> 8) | ((GLVU)ag & 0xFF00FF00u);
}

// The texels at index and index + 1 of each lane, read as one 64-bit pair
// (the decoded source has a spare texel after its last, gl_texcache.h).
GL_INLINE void GL_TexelPairs(const uint32_t* texels, GLVI index, GLVU& first, GLVU& second)
{
    // The indices go through memory: scalar loads of them are cheaper than
    // taking lanes out of a vector register.
    uint32_t at[GL_BLOCK];
    std::memcpy(at, &index, sizeof at);
#ifdef GL_SSE2_HALVES
    // Two pairs per register, built in registers (a block written to memory
    // in 64-bit pieces and read back whole waits for the stores), then one
    // shuffle of two registers gives four first and four second texels.
    auto pairs = [&](int lane) {
        const __m128i p = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels + at[lane]));
        const __m128i q = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels + at[lane + 1]));
        return _mm_castsi128_ps(_mm_unpacklo_epi64(p, q));
    };
    const __m128 p01 = pairs(0), p23 = pairs(2), p45 = pairs(4), p67 = pairs(6);
    first = (GLVU)GL_Join(_mm_castps_si128(_mm_shuffle_ps(p01, p23, 0x88)),
                          _mm_castps_si128(_mm_shuffle_ps(p45, p67, 0x88)));
    second = (GLVU)GL_Join(_mm_castps_si128(_mm_shuffle_ps(p01, p23, 0xDD)),
                           _mm_castps_si128(_mm_shuffle_ps(p45, p67, 0xDD)));
#else
    auto pair = [&](int lane) {
        uint64_t p;
        std::memcpy(&p, texels + at[lane], sizeof p);
        return p;
    };
    GLVQ a, b;
#ifdef __AVX2__
    // Pairs of lanes 0, 1, 4, 5 in a and 2, 3, 6, 7 in b: then one in-lane
    // shuffle of the two gives each texel of the pairs in lane order.
    a = GLVQ{pair(0), pair(1), pair(4), pair(5)};
    b = GLVQ{pair(2), pair(3), pair(6), pair(7)};
    first = (GLVU)_mm256_shuffle_ps((__m256)a, (__m256)b, 0x88);
    second = (GLVU)_mm256_shuffle_ps((__m256)a, (__m256)b, 0xDD);
#else
    a = GLVQ{pair(0), pair(1), pair(2), pair(3)};
    b = GLVQ{pair(4), pair(5), pair(6), pair(7)};
    const GLVU ua = (GLVU)a, ub = (GLVU)b;
    first = __builtin_shufflevector(ua, ub, 0, 2, 4, 6, 8, 10, 12, 14);
    second = __builtin_shufflevector(ua, ub, 1, 3, 5, 7, 9, 11, 13, 15);
#endif
#endif
}

// The filtered texels of a block. Where every lane's right-hand texels are
// the ones after its left-hand ones in memory (or weigh nothing), each row of
// two is one read.
// Where the texels that filtering weights for the points (s16, t16) of a
// block on level lod of the decoded source are: the indices (into dc.texels)
// of the four around each point and the 4-bit fractions between them for
// bilinear filtering, or four times the index of the one containing it with
// fractions 0 (so that GL_Bilinear returns it unchanged) for point sampling.
// Every index lies inside the level, whatever the coordinates.
//
// With TwoLevels every lane is on level low or low + 1 (the caller checked;
// a dithered level of detail mixes two neighbouring levels in most blocks):
// the facts of both levels are read once and chosen per lane. Otherwise each
// lane reads its level's facts.
struct GLTexelQuads {
    GLVI i00, i10, i01, i11;
    GLVU fx, fy;
};

template <bool TwoLevels>
GL_INLINE GLTexelQuads GL_QuadIndices(GLTexMode tm, const GLDrawContext& dc, GLVI s16, GLVI t16, GLVI lod,
                                      GLVI magnified, int32_t low)
{
    GLVI width, height, base, s, t;
    GLVI upper{};   // TwoLevels: the lanes on level low + 1
    int32_t high = low;
    if constexpr (TwoLevels) {
        high = low < 8 ? low + 1 : 8;
        upper = GL_Gt(lod, GL_Splat(low));
        width = GL_Pick(upper, GL_Splat(dc.level_width[high]), GL_Splat(dc.level_width[low]));
        height = GL_Pick(upper, GL_Splat(dc.level_height[high]), GL_Splat(dc.level_height[low]));
        base = GL_Pick(upper, GL_Splat(dc.level_offset[high]), GL_Splat(dc.level_offset[low]));
#ifdef __AVX2__
        s = s16 >> lod, t = t16 >> lod;   // one instruction per vector with AVX2
#else
        s = GL_Pick(upper, s16 >> high, s16 >> low), t = GL_Pick(upper, t16 >> high, t16 >> low);
#endif
    } else {
        width = GL_Gather(dc.level_width, lod), height = GL_Gather(dc.level_height, lod);
        base = GL_Gather(dc.level_offset, lod);
        s = s16 >> lod, t = t16 >> lod;
    }
    // Bilinear lanes: every one when both filters agree, else by magnification.
    GLVI bilinear;
    if (tm.min_bilinear() == tm.mag_bilinear())
        bilinear = GL_True<GLVI>(tm.min_bilinear());
    else
        bilinear = GL_Pick(magnified, GL_True<GLVI>(tm.mag_bilinear()), GL_True<GLVI>(tm.min_bilinear()));
    const GLVI sc = s + (bilinear & -8), tc = t + (bilinear & -8);
    const GLVI step = bilinear & 1;
    const GLVI x0 = GL_WrapClamp(sc >> 4, width, tm.clamp_s());
    const GLVI x1 = GL_WrapClamp((sc >> 4) + step, width, tm.clamp_s());
    const GLVI y0 = GL_WrapClamp(tc >> 4, height, tm.clamp_t()), y1 = GL_WrapClamp((tc >> 4) + step, height, tm.clamp_t());
    GLVI row0, row1;
    if constexpr (TwoLevels) {
        const int32_t shift_low = dc.level_wshift[low], shift_high = dc.level_wshift[high];
#ifdef __AVX2__
        const GLVI shift = GL_Pick(upper, GL_Splat(shift_high), GL_Splat(shift_low));
        row0 = base + (y0 << shift), row1 = base + (y1 << shift);
#else
        row0 = base + GL_Pick(upper, y0 << shift_high, y0 << shift_low);
        row1 = base + GL_Pick(upper, y1 << shift_high, y1 << shift_low);
#endif
    } else {
        const GLVI wshift = GL_Gather(dc.level_wshift, lod);
        row0 = base + (y0 << wshift), row1 = base + (y1 << wshift);
    }
    return {row0 + x0, row0 + x1, row1 + x0, row1 + x1, (GLVU)(sc & 15 & bilinear), (GLVU)(tc & 15 & bilinear)};
}

GL_INLINE GLVU GL_Filter(const uint32_t* texels, const GLTexelQuads& q)
{
    const GLVI unweighted = GL_Eq(q.fx, GLVU{});
    const GLVI pairs = (GL_Eq(q.i10, q.i00 + 1) | unweighted) & (GL_Eq(q.i11, q.i01 + 1) | unweighted);
    GLVU t00, t10, t01, t11;
    if (GL_All(pairs)) {
        GL_TexelPairs(texels, q.i00, t00, t10);
        GL_TexelPairs(texels, q.i01, t01, t11);
    } else {
        t00 = GL_Gather(texels, q.i00), t10 = GL_Gather(texels, q.i10);
        t01 = GL_Gather(texels, q.i01), t11 = GL_Gather(texels, q.i11);
    }
    return GL_Bilinear(t00, t10, t01, t11, q.fx, q.fy);
}

// TMU 0's combine unit on its own texel: local = the texel, other = 0 (no
// upstream unit). The factor code 4 is the detail factor here (the texture
// alpha in the colour unit): ((bias - lod) << scale) >> 8 with lod and bias
// in 1/256 level, limited to 0 .. detail maximum (grTexDetailControl).
GL_INLINE GLVU GL_TexCombine(const GLDrawContext& dc, GLVU texel, GLVI lod_fraction, GLVI lod)
{
    const GLVI a = (GLVI)(texel >> 24), r = (GLVI)((texel >> 16) & 255), g = (GLVI)((texel >> 8) & 255),
               b = (GLVI)(texel & 255);
    const GLVI zero{};
    const uint32_t rf = GL_StoredFunction(dc.tc_rgb_function), af = GL_StoredFunction(dc.tc_alpha_function);
    const uint32_t rfac = uint32_t(dc.tc_rgb_factor), afac = uint32_t(dc.tc_alpha_factor);
    const bool ri = dc.tc_rgb_invert != 0, ai = dc.tc_alpha_invert != 0;
    const GLVI detail = GL_Clamp(((dc.detail_bias - lod) << dc.detail_scale) >> 8, 0, dc.detail_max);
    const GLVI fr = GL_CombineFactor(rfac, r, zero, a, detail, lod_fraction);
    const GLVI fg = GL_CombineFactor(rfac, g, zero, a, detail, lod_fraction);
    const GLVI fb = GL_CombineFactor(rfac, b, zero, a, detail, lod_fraction);
    const GLVI fa = GL_CombineFactor(afac, a, zero, a, detail, lod_fraction);
    const GLVU cr = (GLVU)GL_CombineChannel(rf, zero, r, a, fr, ri);
    const GLVU cg = (GLVU)GL_CombineChannel(rf, zero, g, a, fg, ri);
    const GLVU cb = (GLVU)GL_CombineChannel(rf, zero, b, a, fb, ri);
    const GLVU ca = (GLVU)GL_CombineChannel(af, zero, a, a, fa, ai);
    return ca << 24 | cr << 16 | cg << 8 | cb;
}

} // namespace
