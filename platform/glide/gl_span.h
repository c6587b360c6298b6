// gl_span.h: the span routine, the board's whole pixel pipeline for one run of
// pixels on one row. Included only by gl_spanselect.cpp, which instantiates it.
//
// GL_SpanRoutine<W0, W1, W2> draws pixels x0 <= x < x1 of row y (and
// GL_SpanRoutineWide, the same body for processors with AVX2). Each template
// word is a normalised state word (gl_state.h) or GL_LIVE, in which case the
// word is read from the drawing context once per span. With constant words the
// compiler removes every stage and branch the state does not use; with all
// three live the same body is the generic routine.
//
// Per pixel, in this order: depth test (value computed, biased, compared;
// written last), texture fetch, chroma key on the colour unit's "other"
// input, colour and alpha combine, alpha test, fog, blend with the
// destination, dither to RGB 5-6-5, colour write, depth write.
//
// The pixels are processed in blocks of GL_BLOCK, stage by stage over the
// block (plain loops over small arrays that the compiler turns into vector
// code when the words are constant); a pixel that fails a test is marked dead
// and nothing is written for it. Attribute values of pixel k of the span are
// start + k * gradient: oow, s/w and t/w as floats, colours as 12.12 fixed
// point (gradients limited to +-1024 colour units per pixel), ooz as 20.12.
//
// Preconditions (not checked): the span lies inside the clip window and the
// screen; dc was built by GL_PrepareDraw for the current state; when the depth
// mode is on, dc.aux is not null.
#pragma once

#include "gl_board.h"
#include "gl_pixel.h"
#include "gl_texel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Iterated colour k pixels into a span (12.12) and its step, limited so that a
// block of GL_BLOCK steps stays inside 32 bits: start within +-2^29, step
// within +-2^22 (1024 colour units per pixel).
GL_INLINE int32_t GL_BlockStart(int64_t start, int64_t step, int k)
{
    const int64_t v = start + step * k;
    return int32_t(v < -(int64_t(1) << 29) ? -(int64_t(1) << 29) : (v > (int64_t(1) << 29) ? (int64_t(1) << 29) : v));
}
GL_INLINE int32_t GL_BlockStep(int64_t step)
{
    constexpr int64_t limit = int64_t(1) << 22;
    return int32_t(step < -limit ? -limit : (step > limit ? limit : step));
}

template <uint32_t W0, uint32_t W1, uint32_t W2>
GL_INLINE void GL_SpanBody(const GLDrawContext& dc, const GLGradients& gr, const GLSpanStart& st, int y, int x0, int x1)
{
    const GLColorPath cp{W0 == GL_LIVE ? dc.words.w0 : W0};
    const GLPixelOps po{W1 == GL_LIVE ? dc.words.w1 : W1};
    const GLTexMode tm{W2 == GL_LIVE ? dc.words.w2 : W2};

    uint16_t* const crow = dc.colour + size_t(y) * GL_ROW_PIXELS;
    uint16_t* const zrow = dc.aux ? dc.aux + size_t(y) * GL_ROW_PIXELS : nullptr;
    const int32_t lod_min8 = dc.lod_large << 8;
    const uint32_t dither = po.dither();

    // Per-pixel patterns of this row by position in a block (blocks start at
    // x0 plus multiples of GL_BLOCK, so the phase is x0's).
    const int32_t* const dither_pattern = dc.patterns->dither[dither == GR_DITHER_4x4][y & 3][x0 & 3];
    const int32_t* const lod_pattern = dc.patterns->lod[tm.mipmap() == GR_MIPMAP_NEAREST_DITHER][y & 3][x0 & 3];

    for (int bx = x0; bx < x1; bx += GL_BLOCK) {
        const int n = std::min(GL_BLOCK, x1 - bx);
        const int k0 = bx - x0;
        uint16_t* __restrict const cblock = crow + bx;
        uint16_t* __restrict const zblock = zrow ? zrow + bx : nullptr;

        int32_t live[GL_BLOCK];   // 1 while the pixel passes every test so far
        float oow[GL_BLOCK];
        int32_t depth[GL_BLOCK];
        for (int i = 0; i < n; ++i) {
            live[i] = 1;
            oow[i] = st.oow + gr.doowdx * float(k0 + i);
        }

        // Depth: computed and tested now, written after every other stage passed.
        if (po.needs_depth()) {
            const uint32_t mode = po.depth_mode();
            const bool zbuffer = mode == GR_DEPTHBUFFER_ZBUFFER || mode == GR_DEPTHBUFFER_ZBUFFER_COMPARE_TO_BIAS;
            const bool to_bias = mode >= GR_DEPTHBUFFER_ZBUFFER_COMPARE_TO_BIAS;
            for (int i = 0; i < n; ++i) {
                int32_t d = zbuffer ? GL_Clamp64((st.z + gr.dzdx * (k0 + i)) >> 12, 0, 0xFFFF) : int32_t(GL_WDepth(oow[i]));
                if (mode != GR_DEPTHBUFFER_DISABLE && !to_bias) d = GL_Clamp(d + dc.depth_bias, 0, 0xFFFF);
                depth[i] = d;
            }
            if (mode != GR_DEPTHBUFFER_DISABLE) {
                const uint32_t fn = po.depth_function();
                for (int i = 0; i < n; ++i) {
                    const int32_t incoming = to_bias ? (dc.depth_bias & 0xFFFF) : depth[i];
                    live[i] = GL_Compare(fn, incoming, zblock[i]) ? 1 : 0;
                }
            }
        }

        // Iterated colour and alpha.
        int32_t ir[GL_BLOCK], ig[GL_BLOCK], ib[GL_BLOCK], ia[GL_BLOCK];
        {
            const int32_t r0 = GL_BlockStart(st.r, gr.drdx, k0), dr = GL_BlockStep(gr.drdx);
            const int32_t g0 = GL_BlockStart(st.g, gr.dgdx, k0), dg = GL_BlockStep(gr.dgdx);
            const int32_t b0 = GL_BlockStart(st.b, gr.dbdx, k0), db = GL_BlockStep(gr.dbdx);
            const int32_t a0 = GL_BlockStart(st.a, gr.dadx, k0), da = GL_BlockStep(gr.dadx);
            int32_t r = r0, g = g0, b = b0, a = a0;
            for (int i = 0; i < n; ++i, r += dr, g += dg, b += db, a += da) {
                ir[i] = GL_Clamp(r >> 12, 0, 255);
                ig[i] = GL_Clamp(g >> 12, 0, 255);
                ib[i] = GL_Clamp(b >> 12, 0, 255);
                ia[i] = GL_Clamp(a >> 12, 0, 255);
            }
        }

        // Texture.
        uint32_t texel[GL_BLOCK];
        if (cp.texture() != 0) {
            int32_t s16[GL_BLOCK], t16[GL_BLOCK], lod[GL_BLOCK], lod_fraction[GL_BLOCK], magnified[GL_BLOCK];
            uint32_t oow_bits[GL_BLOCK];
            for (int i = 0; i < n; ++i) {
                const float oowc = oow[i] > GL_MIN_OOW ? oow[i] : GL_MIN_OOW;
                const float w = 1.0f / oowc;
                s16[i] = GL_TexCoord((st.sow + gr.dsowdx * float(k0 + i)) * w);
                t16[i] = GL_TexCoord((st.tow + gr.dtowdx * float(k0 + i)) * w);
                oow_bits[i] = GL_FloatBits(oowc);
            }
            for (int i = 0; i < n; ++i) {
                lod[i] = dc.lod_large;
                magnified[i] = 0;
                lod_fraction[i] = 0;
                if (tm.lod()) {
                    const int32_t l = gr.lodbase + dc.lod_bias + GL_Log2W(oow_bits[i]);
                    magnified[i] = l < lod_min8 ? 1 : 0;
                    if (tm.mipmap() != GR_MIPMAP_DISABLE)
                        lod[i] = GL_Clamp((l + lod_pattern[i]) >> 8, dc.lod_large, dc.lod_small);
                    lod_fraction[i] = l & 0xFF;
                }
            }
            // Texel indices and fractions for every pixel, dead ones included
            // (their indices stay inside the level and their colour is never
            // written): vector code. Only the four reads per pixel are
            // scattered. Without a source every level is one texel at index 0.
            static const uint32_t no_texels[1] = {0};
            const uint32_t* const texels = dc.texels ? dc.texels : no_texels;
            // Most blocks lie on one level: their level facts are read once.
            int32_t lod_differs = 0;
            for (int i = 1; i < n; ++i) lod_differs |= lod[i] ^ lod[0];
            GLTexelQuads qi;
            if (lod_differs == 0)
                GL_QuadIndices<true>(tm, dc, n, s16, t16, lod, magnified, qi);
            else
                GL_QuadIndices<false>(tm, dc, n, s16, t16, lod, magnified, qi);
            uint32_t q00[GL_BLOCK], q10[GL_BLOCK], q01[GL_BLOCK], q11[GL_BLOCK];
            const uint32_t* const fx = qi.fx;
            const uint32_t* const fy = qi.fy;
            for (int i = 0; i < n; ++i) {
                q00[i] = texels[qi.i00[i]], q10[i] = texels[qi.i10[i]];
                q01[i] = texels[qi.i01[i]], q11[i] = texels[qi.i11[i]];
            }
            for (int i = 0; i < n; ++i) texel[i] = GL_Bilinear(q00[i], q10[i], q01[i], q11[i], fx[i], fy[i]);
            if (cp.texture() == 2)
                for (int i = 0; i < n; ++i) texel[i] = GL_TexCombine(dc, texel[i], lod_fraction[i]);
        }

        // Combine, alpha test, fog, blend, dither and write.
        const uint32_t fog_mode = po.fog_mode();
        for (int i = 0; i < n; ++i) {
            const uint32_t t = cp.texture() != 0 ? texel[i] : 0;
            const int32_t ta = int32_t(t >> 24), tr = int32_t((t >> 16) & 255), tg = int32_t((t >> 8) & 255),
                          tb = int32_t(t & 255);
            const int32_t dep = po.needs_depth() ? depth[i] : 0;
            int32_t orr, og, ob;
            switch (cp.cc_other()) {
            case GR_COMBINE_OTHER_ITERATED: orr = ir[i], og = ig[i], ob = ib[i]; break;
            case GR_COMBINE_OTHER_TEXTURE: orr = tr, og = tg, ob = tb; break;
            default: orr = dc.const_r, og = dc.const_g, ob = dc.const_b; break;
            }
            int32_t lr, lg, lb;
            switch (cp.cc_local()) {
            case GR_COMBINE_LOCAL_ITERATED: lr = ir[i], lg = ig[i], lb = ib[i]; break;
            case GR_COMBINE_LOCAL_CONSTANT: lr = dc.const_r, lg = dc.const_g, lb = dc.const_b; break;
            default: lr = lg = lb = dep >> 8; break;
            }
            int32_t aother;
            switch (cp.ac_other()) {
            case GR_COMBINE_OTHER_ITERATED: aother = ia[i]; break;
            case GR_COMBINE_OTHER_TEXTURE: aother = ta; break;
            default: aother = dc.const_a; break;
            }
            int32_t alocal;
            switch (cp.ac_local()) {
            case GR_COMBINE_LOCAL_ITERATED: alocal = ia[i]; break;
            case GR_COMBINE_LOCAL_CONSTANT: alocal = dc.const_a; break;
            default: alocal = dep >> 8; break;
            }
            int32_t alive = live[i];

            // Chroma key on the colour unit's other input, all 24 bits.
            if (po.chroma()) alive &= (uint32_t(orr) << 16 | uint32_t(og) << 8 | uint32_t(ob)) != dc.chroma_rgb ? 1 : 0;

            // Colour and alpha combine. The level-of-detail fraction belongs to
            // the texture unit: it reads 0 here.
            const uint32_t cf = cp.cc_function(), cfac = cp.cc_factor();
            const int32_t fr = GL_CombineFactor(cfac, lr, aother, alocal, ta, 0);
            const int32_t fg = GL_CombineFactor(cfac, lg, aother, alocal, ta, 0);
            const int32_t fb = GL_CombineFactor(cfac, lb, aother, alocal, ta, 0);
            int32_t cr = GL_CombineChannel(cf, orr, lr, alocal, fr, cp.cc_invert());
            int32_t cg = GL_CombineChannel(cf, og, lg, alocal, fg, cp.cc_invert());
            int32_t cb = GL_CombineChannel(cf, ob, lb, alocal, fb, cp.cc_invert());
            const int32_t fa = GL_CombineFactor(cp.ac_factor(), alocal, aother, alocal, ta, 0);
            const int32_t ca = GL_CombineChannel(cp.ac_function(), aother, alocal, alocal, fa, cp.ac_invert());

            // Alpha test.
            if (po.alpha_function() != GR_CMP_ALWAYS) alive &= GL_Compare(po.alpha_function(), ca, dc.alpha_ref) ? 1 : 0;

            // Fog.
            const int32_t pr = cr, pg = cg, pb = cb;
            if (fog_mode != GR_FOG_DISABLE) {
                int32_t f;
                if (fog_mode == GR_FOG_WITH_ITERATED_ALPHA) {
                    f = ia[i];
                } else if (fog_mode == GR_FOG_WITH_TABLE) {
                    const uint32_t wd = GL_WDepth(oow[i]), e = wd >> 10;
                    f = GL_Clamp(dc.fog_table[e] + ((dc.fog_delta[e] * int32_t((wd >> 2) & 0xFFu)) >> 8), 0, 255);
                } else {
                    f = dep >> 8;
                }
                cr = GL_FogChannel(cr, dc.fog_r, f + 1, po.fog_flags());
                cg = GL_FogChannel(cg, dc.fog_g, f + 1, po.fog_flags());
                cb = GL_FogChannel(cb, dc.fog_b, f + 1, po.fog_flags());
            }

            // Blend with the destination.
            const uint16_t old = cblock[i];
            if (po.blending()) {
                int32_t dr, dgr, db;
                GL_Expand565(old, dr, dgr, db);
                cr = GL_BlendChannel(po.blend_sf(), po.blend_df(), cr, dr, ca, pr);
                cg = GL_BlendChannel(po.blend_sf(), po.blend_df(), cg, dgr, ca, pg);
                cb = GL_BlendChannel(po.blend_sf(), po.blend_df(), cb, db, ca, pb);
            }

            // Dither and write.
            const int32_t d = dither_pattern[i];
            const uint16_t pixel = uint16_t(GL_Dither5(cr, d, dither) << 11 | GL_Dither6(cg, d, dither) << 5 |
                                            GL_Dither5(cb, d, dither));
            // Dead pixels write back what was there (a mask, not a branch, so
            // the loop stays straight-line code).
            const uint16_t keep = uint16_t(alive - 1);
            cblock[i] = uint16_t((pixel & ~keep) | (old & keep));
            if (po.depth_write()) {
                const uint16_t stored = zblock[i];
                zblock[i] = uint16_t((uint16_t(depth[i]) & ~keep) | (stored & keep));
            }
        }
    }
}

// The span routine for the basic instruction set of the build.
template <uint32_t W0, uint32_t W1, uint32_t W2>
void GL_SpanRoutine(const GLDrawContext& dc, const GLGradients& gr, const GLSpanStart& st, int y, int x0, int x1)
{
    GL_SpanBody<W0, W1, W2>(dc, gr, st, y, x0, x1);
}

// The same routine built for x86-64 processors with AVX2 (8-wide vectors),
// chosen at run time where the processor has them.
#if defined(__x86_64__) && defined(__GNUC__)
#define GL_WIDE_SPANS 1
template <uint32_t W0, uint32_t W1, uint32_t W2>
__attribute__((target("avx2,bmi,bmi2,lzcnt,popcnt,sse4.2"))) void
GL_SpanRoutineWide(const GLDrawContext& dc, const GLGradients& gr, const GLSpanStart& st, int y, int x0, int x1)
{
    GL_SpanBody<W0, W1, W2>(dc, gr, st, y, x0, x1);
}
#endif
