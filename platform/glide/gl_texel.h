// gl_texel.h: texel fetch of TMU 0 for the span routine: level-of-detail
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

#include "gl_board.h"
#include "gl_pixel.h"

#include <cstdint>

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
// and the top 8 bits m of its mantissa: log2(1 + m/256) is taken as
// m + 92 m (256 - m) / 65536 (in 1/256, within 2.5/256 of the true value).
GL_INLINE int32_t GL_Log2W(uint32_t oow_bits)
{
    const int32_t exponent = int32_t(oow_bits >> 23) - 127;
    const int32_t m = int32_t((oow_bits >> 15) & 0xFFu);
    return -(exponent * 256 + m + ((92 * m * (256 - m)) >> 16));
}

GL_INLINE int32_t GL_WrapClamp(int32_t i, int32_t size, bool clamp)
{
    if (!clamp) return i & (size - 1);
    return i < 0 ? 0 : (i >= size ? size - 1 : i);
}

// Weighted sum of four A8R8G8B8 texels; fx, fy in 0..15 (weights sum to 256,
// so no channel carries into the next).
GL_INLINE uint32_t GL_Bilinear(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t fx, uint32_t fy)
{
    const uint32_t w00 = (16 - fx) * (16 - fy), w10 = fx * (16 - fy), w01 = (16 - fx) * fy, w11 = fx * fy;
    const uint32_t rb = (t00 & 0xFF00FFu) * w00 + (t10 & 0xFF00FFu) * w10 + (t01 & 0xFF00FFu) * w01 +
                        (t11 & 0xFF00FFu) * w11;
    const uint32_t ag = ((t00 >> 8) & 0xFF00FFu) * w00 + ((t10 >> 8) & 0xFF00FFu) * w10 +
                        ((t01 >> 8) & 0xFF00FFu) * w01 + ((t11 >> 8) & 0xFF00FFu) * w11;
    return ((rb >> 8) & 0xFF00FFu) | (ag & 0xFF00FF00u);
}

// Where the texels that filtering weights for the point (s16, t16) on level
// lod of the decoded source are: the indices (into dc.texels) of the four
// around it and the 4-bit fractions between them for bilinear filtering, or
// four times the index of the one containing it with fractions 0 (so that
// GL_Bilinear returns it unchanged) for point sampling. Every index lies
// inside the level, whatever the coordinates. Branch-free, so that a block of
// pixels computes its indices in vector code.
struct GLTexelQuad {
    uint32_t i00, i10, i01, i11;
    uint32_t fx, fy;
};

GL_INLINE GLTexelQuad GL_QuadIndex(GLTexMode tm, const GLDrawContext& dc, int32_t s16, int32_t t16, int32_t lod,
                                   bool bilinear)
{
    const int32_t width = dc.level_width[lod], height = dc.level_height[lod];
    const uint32_t wshift = uint32_t(dc.level_wshift[lod]);
    const uint32_t base = uint32_t(dc.level_offset[lod]);
    const int32_t s = s16 >> lod, t = t16 >> lod;
    const int32_t sc = bilinear ? s - 8 : s, tc = bilinear ? t - 8 : t;
    const int32_t step = bilinear ? 1 : 0;
    const uint32_t x0 = uint32_t(GL_WrapClamp(sc >> 4, width, tm.clamp_s()));
    const uint32_t x1 = uint32_t(GL_WrapClamp((sc >> 4) + step, width, tm.clamp_s()));
    const uint32_t row0 = base + (uint32_t(GL_WrapClamp(tc >> 4, height, tm.clamp_t())) << wshift);
    const uint32_t row1 = base + (uint32_t(GL_WrapClamp((tc >> 4) + step, height, tm.clamp_t())) << wshift);
    const uint32_t fx = bilinear ? uint32_t(sc & 15) : 0, fy = bilinear ? uint32_t(tc & 15) : 0;
    return {row0 + x0, row0 + x1, row1 + x0, row1 + x1, fx, fy};
}

// The quads of the n pixels of a block, as arrays. With UniformLod every pixel
// is on level lod[0] (the caller checked), so the level's facts are read once
// instead of per pixel.
struct GLTexelQuads {
    uint32_t i00[GL_BLOCK], i10[GL_BLOCK], i01[GL_BLOCK], i11[GL_BLOCK], fx[GL_BLOCK], fy[GL_BLOCK];
};

template <bool UniformLod>
GL_INLINE void GL_QuadIndices(GLTexMode tm, const GLDrawContext& dc, int n, const int32_t* s16, const int32_t* t16,
                              const int32_t* lod, const int32_t* magnified, GLTexelQuads& out)
{
    const bool one_filter = tm.min_bilinear() == tm.mag_bilinear();
    const int32_t lod0 = lod[0];
    for (int i = 0; i < n; ++i) {
        const bool bilinear = one_filter ? tm.min_bilinear() : (magnified[i] ? tm.mag_bilinear() : tm.min_bilinear());
        const GLTexelQuad q = GL_QuadIndex(tm, dc, s16[i], t16[i], UniformLod ? lod0 : lod[i], bilinear);
        out.i00[i] = q.i00, out.i10[i] = q.i10, out.i01[i] = q.i01, out.i11[i] = q.i11, out.fx[i] = q.fx,
        out.fy[i] = q.fy;
    }
}

// TMU 0's combine unit on its own texel: local = the texel, other = 0 (no
// upstream unit). Detail factor reads 0.
GL_INLINE uint32_t GL_TexCombine(const GLDrawContext& dc, uint32_t texel, int32_t lod_fraction)
{
    const int32_t a = int32_t(texel >> 24), r = int32_t((texel >> 16) & 255), g = int32_t((texel >> 8) & 255),
                  b = int32_t(texel & 255);
    const uint32_t rf = GL_StoredFunction(dc.tc_rgb_function), af = GL_StoredFunction(dc.tc_alpha_function);
    const uint32_t rfac = uint32_t(dc.tc_rgb_factor), afac = uint32_t(dc.tc_alpha_factor);
    const bool ri = dc.tc_rgb_invert != 0, ai = dc.tc_alpha_invert != 0;
    const int32_t fr = GL_CombineFactor(rfac, r, 0, a, 0, lod_fraction);
    const int32_t fg = GL_CombineFactor(rfac, g, 0, a, 0, lod_fraction);
    const int32_t fb = GL_CombineFactor(rfac, b, 0, a, 0, lod_fraction);
    const int32_t fa = GL_CombineFactor(afac, a, 0, a, 0, lod_fraction);
    const uint32_t cr = uint32_t(GL_CombineChannel(rf, 0, r, a, fr, ri));
    const uint32_t cg = uint32_t(GL_CombineChannel(rf, 0, g, a, fg, ri));
    const uint32_t cb = uint32_t(GL_CombineChannel(rf, 0, b, a, fb, ri));
    const uint32_t ca = uint32_t(GL_CombineChannel(af, 0, a, a, fa, ai));
    return ca << 24 | cr << 16 | cg << 8 | cb;
}
