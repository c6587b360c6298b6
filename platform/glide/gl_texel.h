// gl_texel.h: texel fetch of TMU 0 for the span routine: level-of-detail
// choice, coordinate wrap and clamp, point and bilinear sampling and the
// decoding of every texel format into expanded texels (gl_tables.h). Reads texture memory through
// the drawing context's level table; never writes anything.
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
//
// Texel layouts (bit fields widened by bit replication):
//   0 RGB 3-3-2, 1 YIQ 4-2-2 (NCC), 2 A8 (A = R = G = B), 3 I8, 4 AI 4-4,
//   5 P8 (palette), 8 ARGB 8-3-3-2, 9 AYIQ 8-4-2-2, 10 RGB 5-6-5, 11 ARGB
//   1-5-5-5, 12 ARGB 4-4-4-4, 13 AI 8-8, 14 AP 8-8. 16-bit texels are stored in
//   the host's byte order.
#pragma once

#include "gl_board.h"
#include "gl_pixel.h"

#include <cstdint>
#include <cstring>

// Smallest oow the texture path divides by; smaller, NaN or negative values use it.
constexpr float GL_MIN_OOW = 1.0f / 1099511627776.0f;   // 2^-40

// floor(v * 16) for a texture coordinate, limited to +-2^28 (NaN gives -2^28).
GL_INLINE int32_t GL_TexCoord(float v)
{
    float f = v * 16.0f;
    f = f > -268435456.0f ? f : -268435456.0f;
    f = f < 268435456.0f ? f : 268435456.0f;
    const int32_t i = int32_t(f);   // exact above 2^24, where every float is an integer
    return i - (f < float(i) ? 1 : 0);
}

// 8.8 log2(1 / oow) for a positive normal or infinite oow, from its exponent
// and the top 8 bits of its mantissa.
GL_INLINE int32_t GL_Log2W(uint32_t oow_bits, const int16_t* log2_fraction)
{
    const int32_t exponent = int32_t(oow_bits >> 23) - 127;
    return -(exponent * 256 + log2_fraction[(oow_bits >> 15) & 0xFFu]);
}

// The expanded texel (gl_tables.h) at index of a level.
GL_INLINE uint64_t GL_DecodeTexel(uint32_t format, const uint8_t* texels, uint32_t index, const GLDrawContext& dc)
{
    if (format < GR_TEXFMT_16BIT) return dc.lut_low[texels[index]] | dc.alpha_or;
    uint16_t t;
    std::memcpy(&t, texels + 2 * size_t(index), 2);
    return dc.lut_high[t >> 8] | dc.lut_low[t & 0xFFu];
}

GL_INLINE int32_t GL_WrapClamp(int32_t i, int32_t size, bool clamp)
{
    if (!clamp) return i & (size - 1);
    return i < 0 ? 0 : (i >= size ? size - 1 : i);
}

// Weighted sum of four expanded texels; fx, fy in 0..15. The weights sum to
// 256, so no lane can carry into the next.
GL_INLINE uint64_t GL_Bilinear(uint64_t t00, uint64_t t10, uint64_t t01, uint64_t t11, uint32_t fx, uint32_t fy)
{
    const uint64_t w00 = (16 - fx) * (16 - fy), w10 = fx * (16 - fy), w01 = (16 - fx) * fy, w11 = fx * fy;
    return ((t00 * w00 + t10 * w10 + t01 * w01 + t11 * w11) >> 8) & 0x00FF00FF00FF00FFull;
}

// The filtered texel at (s16, t16) on level lod.
GL_INLINE uint64_t GL_FetchTexel(GLTexMode tm, const GLDrawContext& dc, int32_t s16, int32_t t16, int32_t lod,
                              bool bilinear)
{
    const GLTexLevel& level = dc.level[lod];
    const uint32_t format = tm.format();
    const int32_t s = s16 >> lod, t = t16 >> lod;
    if (!bilinear) {
        const int32_t x = GL_WrapClamp(s >> 4, level.width, tm.clamp_s());
        const int32_t y = GL_WrapClamp(t >> 4, level.height, tm.clamp_t());
        return GL_DecodeTexel(format, level.texels, uint32_t(y << level.wshift) + uint32_t(x), dc);
    }
    const int32_t sc = s - 8, tc = t - 8;
    const int32_t x0 = GL_WrapClamp(sc >> 4, level.width, tm.clamp_s());
    const int32_t x1 = GL_WrapClamp((sc >> 4) + 1, level.width, tm.clamp_s());
    const int32_t y0 = GL_WrapClamp(tc >> 4, level.height, tm.clamp_t());
    const int32_t y1 = GL_WrapClamp((tc >> 4) + 1, level.height, tm.clamp_t());
    const uint32_t row0 = uint32_t(y0 << level.wshift), row1 = uint32_t(y1 << level.wshift);
    const uint64_t t00 = GL_DecodeTexel(format, level.texels, row0 + uint32_t(x0), dc);
    const uint64_t t10 = GL_DecodeTexel(format, level.texels, row0 + uint32_t(x1), dc);
    const uint64_t t01 = GL_DecodeTexel(format, level.texels, row1 + uint32_t(x0), dc);
    const uint64_t t11 = GL_DecodeTexel(format, level.texels, row1 + uint32_t(x1), dc);
    return GL_Bilinear(t00, t10, t01, t11, uint32_t(sc & 15), uint32_t(tc & 15));
}

// TMU 0's combine unit on its own texel: local = the texel, other = 0 (no
// upstream unit). Detail factor reads 0.
GL_INLINE uint64_t GL_TexCombine(const GLDrawContext& dc, uint64_t texel, int32_t lod_fraction)
{
    const int32_t a = int32_t(texel >> 48 & 255), r = int32_t(texel >> 16 & 255), g = int32_t(texel >> 32 & 255),
                  b = int32_t(texel & 255);
    const uint32_t rf = GL_StoredFunction(dc.tc_rgb_function), af = GL_StoredFunction(dc.tc_alpha_function);
    const uint32_t rfac = uint32_t(dc.tc_rgb_factor), afac = uint32_t(dc.tc_alpha_factor);
    const bool ri = dc.tc_rgb_invert != 0, ai = dc.tc_alpha_invert != 0;
    const int32_t fr = GL_CombineFactor(rfac, r, 0, a, 0, lod_fraction);
    const int32_t fg = GL_CombineFactor(rfac, g, 0, a, 0, lod_fraction);
    const int32_t fb = GL_CombineFactor(rfac, b, 0, a, 0, lod_fraction);
    const int32_t fa = GL_CombineFactor(afac, a, 0, a, 0, lod_fraction);
    const uint64_t cr = uint64_t(GL_CombineChannel(rf, 0, r, a, fr, ri));
    const uint64_t cg = uint64_t(GL_CombineChannel(rf, 0, g, a, fg, ri));
    const uint64_t cb = uint64_t(GL_CombineChannel(rf, 0, b, a, fb, ri));
    const uint64_t ca = uint64_t(GL_CombineChannel(af, 0, a, a, fa, ai));
    return ca << 48 | cg << 32 | cr << 16 | cb;
}
