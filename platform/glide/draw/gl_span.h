// draw/gl_span.h: the span routine, the board's whole pixel pipeline for one run of
// pixels on one row. Included by gl_spanselect.cpp and gl_spanwide.cpp, which
// instantiate it for the basic instruction set and for AVX2.
//
// GL_SpanRoutine<W0, W1, W2> draws spans, each pixels x0 <= x < x1 of a row. Each template
// word is a normalised state word (gl_state.h) or GL_LIVE, in which case the
// word is read from the drawing context. With constant words the
// compiler removes every stage and branch the state does not use; with all
// three live the same body is the generic routine.
//
// Per pixel, in this order: depth test (value computed, biased, compared;
// written last), texture fetch, chroma key on the colour unit's "other"
// input, colour and alpha combine, alpha test, fog, blend with the
// destination, dither to RGB 5-6-5, colour write (unless grColorMask turned
// it off), depth write. The pixels that enter, fail each test and are
// written are counted (gl_stats.h), in lane sums per block added up once
// per batch of spans.
//
// The pixels are processed in blocks of GL_BLOCK, stage by stage over the
// block (plain loops of fixed length over small arrays that the compiler
// turns into straight vector code when the words are constant); a pixel that
// fails a test is marked dead and nothing is written for it. The last block
// of a span is processed whole, its pixels past the span end dead: they read
// the frame buffer past the span (memory follows every row, gl_board.h) and write back
// what they read. Attribute values of pixel k of the span are
// start + k * gradient: oow, s/w and t/w as floats, colours as 12.12 fixed
// point (gradients limited to +-1024 colour units per pixel), ooz as 20.12.
//
// Preconditions (not checked): the span lies inside the clip window and the
// screen; dc was built by GL_PrepareDraw for the current state; when the depth
// mode is on, dc.aux is not null.
#pragma once

#include "gl_draw.h"
#include "gl_pixel.h"
#include "gl_stats.h"
#include "gl_texel.h"
#include "gl_vec.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Internal linkage: gl_spanselect.cpp and gl_spanwide.cpp build these
// routines for two instruction sets.
namespace {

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

// Pixel counts of a batch of spans, as negated lane sums of the pass masks
// (a passing lane is -1).
struct GLPixelTally {
    GLVI chroma_fail{}, z_fail{}, a_fail{}, out{};
    uint32_t in_scalar = 0, out_scalar = 0;   // counted per span where no lane sums are needed

    GL_INLINE void Add(const GLPixelTally& t)
    {
        chroma_fail += t.chroma_fail, z_fail += t.z_fail, a_fail += t.a_fail, out += t.out;
        in_scalar += t.in_scalar, out_scalar += t.out_scalar;
    }

    static uint32_t Sum(GLVI v)
    {
        int32_t s = 0;
        for (int i = 0; i < GL_BLOCK; ++i) s -= v[i];
        return uint32_t(s);
    }
    GLPixelCounts Counts() const
    {
        return {in_scalar, Sum(chroma_fail), Sum(z_fail), Sum(a_fail), Sum(out) + out_scalar};
    }
};

template <uint32_t W0, uint32_t W1, uint32_t W2>
GL_INLINE void GL_SpanBody(const GLDrawContext& dc, const GLGradients& gradients, const GLSpanStart& start, int y,
                           int x0, int x1, GLPixelTally& span_tally)
{
    // Local copies of the span's values and of the context's scalars: the
    // frame-buffer stores of every block could otherwise alias them, and
    // each block would read them again and redo what is computed from them.
    const GLGradients gr = gradients;
    const GLSpanStart st = start;
    const int32_t lod_large = dc.lod_large, lod_small = dc.lod_small, lod_bias = dc.lod_bias;
    const int32_t depth_bias = dc.depth_bias, alpha_ref = dc.alpha_ref;
    const uint32_t chroma_rgb = dc.chroma_rgb;
    const GLVI const_r = GL_Splat(dc.const_r), const_g = GL_Splat(dc.const_g), const_b = GL_Splat(dc.const_b);
    const GLVI const_a = GL_Splat(dc.const_a);
    const GLVI step_r = GL_BlockStep(gr.drdx) * GL_LANE, step_g = GL_BlockStep(gr.dgdx) * GL_LANE;
    const GLVI step_b = GL_BlockStep(gr.dbdx) * GL_LANE, step_a = GL_BlockStep(gr.dadx) * GL_LANE;
    // Without a source every level is one texel at index 0 (and a spare one after it).
    static const uint32_t no_texels[2] = {0, 0};
    const uint32_t* const texels = dc.texels ? dc.texels : no_texels;

    const GLColorPath cp{W0 == GL_LIVE ? dc.words.w0 : W0};
    const GLPixelOps po{W1 == GL_LIVE ? dc.words.w1 : W1};
    const GLTexMode tm{W2 == GL_LIVE ? dc.words.w2 : W2};

    // The counts of this span, kept in registers (the frame-buffer stores
    // could alias a tally in memory). Without a test every pixel in is out.
    GLPixelTally tally;
    const bool tests = po.depth_mode() != GR_DEPTHBUFFER_DISABLE || po.chroma() || po.alpha_function() != GR_CMP_ALWAYS;
    tally.in_scalar = uint32_t(x1 - x0);
    if (!tests) tally.out_scalar = uint32_t(x1 - x0);

    uint16_t* const crow = dc.colour + size_t(y) * size_t(dc.row_pixels);
    uint16_t* const zrow = dc.aux ? dc.aux + size_t(y) * size_t(dc.row_pixels) : nullptr;
    const int32_t lod_min8 = lod_large << 8;
    const uint32_t dither = po.dither();

    // Per-pixel patterns of this row by position in a block (blocks start at
    // x0 plus multiples of GL_BLOCK, so the phase is x0's).
    const GLVI dither_pattern = GL_LoadI(dc.patterns->dither[dither == GR_DITHER_4x4][y & 3][x0 & 3]);
    const GLVI lod_pattern = GL_LoadI(dc.patterns->lod[tm.mipmap() == GR_MIPMAP_NEAREST_DITHER][y & 3][x0 & 3]);
    const GLVI zero{};

    for (int bx = x0; bx < x1; bx += GL_BLOCK) {
        const int n = std::min(GL_BLOCK, x1 - bx);
        const int k0 = bx - x0;
        uint16_t* const cblock = crow + bx;
        uint16_t* const zblock = zrow ? zrow + bx : nullptr;
        const GLVF kf = __builtin_convertvector(GL_LANE + k0, GLVF);

        GLVI live = GL_LANE < n;   // set while the pixel passes every test so far
        const GLVF oow = st.oow + gr.doowdx * kf;

        // Depth: computed and tested now, written after every other stage passed.
        GLVI depth{}, stored_depth{};
        if (po.needs_depth()) {
            const uint32_t mode = po.depth_mode();
            const bool zbuffer = mode == GR_DEPTHBUFFER_ZBUFFER || mode == GR_DEPTHBUFFER_ZBUFFER_COMPARE_TO_BIAS;
            const bool to_bias = mode >= GR_DEPTHBUFFER_ZBUFFER_COMPARE_TO_BIAS;
            if (zbuffer) {
                for (int i = 0; i < GL_BLOCK; ++i) depth[i] = GL_Clamp64((st.z + gr.dzdx * (k0 + i)) >> 12, 0, 0xFFFF);
            } else {
                depth = GL_WDepth(oow);
            }
            if (mode != GR_DEPTHBUFFER_DISABLE && !to_bias) depth = GL_Clamp(depth + depth_bias, 0, 0xFFFF);
            if (mode != GR_DEPTHBUFFER_DISABLE) {
                stored_depth = GL_Load16(zblock);
                const GLVI incoming = to_bias ? GL_Splat(depth_bias & 0xFFFF) : depth;
                const GLVI passed = live & GL_Compare(po.depth_function(), incoming, stored_depth);
                tally.z_fail += live & ~passed;
                live = passed;
            }
        }

        // Iterated colour and alpha.
        const GLVI ir = GL_Clamp((GL_BlockStart(st.r, gr.drdx, k0) + step_r) >> 12, 0, 255);
        const GLVI ig = GL_Clamp((GL_BlockStart(st.g, gr.dgdx, k0) + step_g) >> 12, 0, 255);
        const GLVI ib = GL_Clamp((GL_BlockStart(st.b, gr.dbdx, k0) + step_b) >> 12, 0, 255);
        const GLVI ia = GL_Clamp((GL_BlockStart(st.a, gr.dadx, k0) + step_a) >> 12, 0, 255);

        // Texture.
        GLVU texel{};
        if (cp.texture() != 0) {
            const GLVF oowc = oow > GL_MIN_OOW ? oow : GLVF{} + GL_MIN_OOW;
            const GLVF w = 1.0f / oowc;
            const GLVI s16 = GL_TexCoord((st.sow + gr.dsowdx * kf) * w);
            const GLVI t16 = GL_TexCoord((st.tow + gr.dtowdx * kf) * w);
            GLVI lod = GL_Splat(lod_large), magnified{}, lod_fraction{}, l{};
            if (tm.lod()) {
                l = gr.lodbase + lod_bias + GL_Log2W(GL_FloatBits(oowc));
                magnified = l < lod_min8;
                if (tm.mipmap() != GR_MIPMAP_DISABLE) lod = GL_Clamp((l + lod_pattern) >> 8, lod_large, lod_small);
                lod_fraction = l & 0xFF;
            }
            // Texel indices and fractions for every pixel, dead ones included
            // (their indices stay inside the level and their colour is never
            // written).
            // Nearly every block lies on one level or two neighbouring ones
            // (dead lanes take lane 0's level, which is always live or was).
            lod = GL_Pick(live, lod, GL_Splat(lod[0]));
            const int32_t low = GL_MinLane(lod);
            const GLTexelQuads q = GL_MaxLane(lod) <= low + 1
                                       ? GL_QuadIndices<true>(tm, dc, s16, t16, lod, magnified, low)
                                       : GL_QuadIndices<false>(tm, dc, s16, t16, lod, magnified, low);
            texel = GL_Filter(texels, q);
            if (cp.texture() == 2) texel = GL_TexCombine(dc, texel, lod_fraction, l);
        }

        // Combine, alpha test, fog, blend, dither and write.
        const GLVI ta = (GLVI)(texel >> 24), tr = (GLVI)((texel >> 16) & 255), tg = (GLVI)((texel >> 8) & 255),
                   tb = (GLVI)(texel & 255);
        const GLVI dep = po.needs_depth() ? depth : zero;
        GLVI orr, og, ob;
        switch (cp.cc_other()) {
        case GR_COMBINE_OTHER_ITERATED: orr = ir, og = ig, ob = ib; break;
        case GR_COMBINE_OTHER_TEXTURE: orr = tr, og = tg, ob = tb; break;
        default: orr = const_r, og = const_g, ob = const_b; break;
        }
        GLVI lr, lg, lb;
        switch (cp.cc_local()) {
        case GR_COMBINE_LOCAL_ITERATED: lr = ir, lg = ig, lb = ib; break;
        case GR_COMBINE_LOCAL_CONSTANT: lr = const_r, lg = const_g, lb = const_b; break;
        default: lr = lg = lb = dep >> 8; break;
        }
        if (cp.local_by_texture_alpha()) {
            // grAlphaControlsITRGBLighting: bit 7 of the texel's alpha picks
            // the constant colour, else the iterated one.
            const GLVI constant = (ta & 0x80) != 0;
            lr = GL_Pick(constant, const_r, ir), lg = GL_Pick(constant, const_g, ig), lb = GL_Pick(constant, const_b, ib);
        }
        GLVI aother;
        switch (cp.ac_other()) {
        case GR_COMBINE_OTHER_ITERATED: aother = ia; break;
        case GR_COMBINE_OTHER_TEXTURE: aother = ta; break;
        default: aother = const_a; break;
        }
        GLVI alocal;
        switch (cp.ac_local()) {
        case GR_COMBINE_LOCAL_ITERATED: alocal = ia; break;
        case GR_COMBINE_LOCAL_CONSTANT: alocal = const_a; break;
        default: alocal = dep >> 8; break;
        }

        // Chroma key on the colour unit's other input, all 24 bits.
        if (po.chroma()) {
            const GLVI passed = live & ((orr << 16 | og << 8 | ob) != int32_t(chroma_rgb));
            tally.chroma_fail += live & ~passed;
            live = passed;
        }

        // Colour and alpha combine. The level-of-detail fraction belongs to
        // the texture unit: it reads 0 here.
        const uint32_t cf = cp.cc_function(), cfac = cp.cc_factor();
        const GLVI fr = GL_CombineFactor(cfac, lr, aother, alocal, ta, zero);
        const GLVI fg = GL_CombineFactor(cfac, lg, aother, alocal, ta, zero);
        const GLVI fb = GL_CombineFactor(cfac, lb, aother, alocal, ta, zero);
        GLVI cr = GL_CombineChannel(cf, orr, lr, alocal, fr, cp.cc_invert());
        GLVI cg = GL_CombineChannel(cf, og, lg, alocal, fg, cp.cc_invert());
        GLVI cb = GL_CombineChannel(cf, ob, lb, alocal, fb, cp.cc_invert());
        const GLVI fa = GL_CombineFactor(cp.ac_factor(), alocal, aother, alocal, ta, zero);
        const GLVI ca = GL_CombineChannel(cp.ac_function(), aother, alocal, alocal, fa, cp.ac_invert());

        // Alpha test.
        if (po.alpha_function() != GR_CMP_ALWAYS) {
            const GLVI passed = live & GL_Compare(po.alpha_function(), ca, GL_Splat(alpha_ref));
            tally.a_fail += live & ~passed;
            live = passed;
        }
        if (tests) tally.out += live;

        // Fog.
        const GLVI pr = cr, pg = cg, pb = cb;
        const uint32_t fog_mode = po.fog_mode();
        if (fog_mode != GR_FOG_DISABLE) {
            GLVI f;
            if (fog_mode == GR_FOG_WITH_ITERATED_ALPHA) {
                f = ia;
            } else if (fog_mode == GR_FOG_WITH_TABLE) {
                const GLVI wd = GL_WDepth(oow);
                for (int i = 0; i < GL_BLOCK; ++i) {
                    const int32_t e = wd[i] >> 10;
                    f[i] = dc.fog_table[e] + ((dc.fog_delta[e] * ((wd[i] >> 2) & 0xFF)) >> 8);
                }
                f = GL_Clamp(f, 0, 255);
            } else {
                f = dep >> 8;
            }
            cr = GL_FogChannel(cr, dc.fog_r, f + 1, po.fog_flags());
            cg = GL_FogChannel(cg, dc.fog_g, f + 1, po.fog_flags());
            cb = GL_FogChannel(cb, dc.fog_b, f + 1, po.fog_flags());
        }

        // Blend with the destination; with alpha planes the aux buffer holds
        // the destination alpha (low 8 bits) and receives the blended alpha.
        const GLVI old = GL_Load16(cblock);
        GLVI dst_alpha = GL_Splat(GL_DST_ALPHA), stored_alpha{};
        if (po.alpha_planes()) {
            stored_alpha = GL_Load16(zblock);
            dst_alpha = stored_alpha & 0xFF;
        }
        if (po.blending()) {
            GLVI dr, dgr, db;
            GL_Expand565(old, dr, dgr, db);
            cr = GL_BlendChannel(po.blend_sf(), po.blend_df(), cr, dr, ca, pr, dst_alpha);
            cg = GL_BlendChannel(po.blend_sf(), po.blend_df(), cg, dgr, ca, pg, dst_alpha);
            cb = GL_BlendChannel(po.blend_sf(), po.blend_df(), cb, db, ca, pb, dst_alpha);
        }
        if (po.alpha_planes()) {
            // The alpha blend factors are ONE or ZERO on this card (grAlphaBlendFunction).
            const GLVI a = (po.alpha_sf_one() ? ca : zero) + (po.alpha_df_one() ? dst_alpha : zero);
            GL_Store16(zblock, GL_Pick(live, GL_Min(a, GL_Splat(255)), stored_alpha));
        }

        // Dither and write; dead pixels write back what was there.
        const GLVI pixel = GL_Dither5(cr, dither_pattern, dither) << 11 | GL_Dither6(cg, dither_pattern, dither) << 5 |
                           GL_Dither5(cb, dither_pattern, dither);
        if (!po.no_colour_write()) GL_Store16(cblock, GL_Pick(live, pixel, old));
        if (po.depth_write()) {
            if (po.depth_mode() == GR_DEPTHBUFFER_DISABLE) stored_depth = GL_Load16(zblock);
            GL_Store16(zblock, GL_Pick(live, depth, stored_depth));
        }
    }
    span_tally.Add(tally);
}

// The span routine of one set of words, for the instruction set this file is
// compiled for: the spans of one primitive, one after another. The
// frame-buffer lines of the span two ahead are fetched while one is drawn.
template <uint32_t W0, uint32_t W1, uint32_t W2>
void GL_SpanRoutine(const GLDrawContext& dc, const GLGradients& gr, const GLSpan* spans, int count)
{
    GLPixelTally tally;
    for (int i = 0; i < count; ++i) {
        if (i + 2 < count) {
            const GLSpan& ahead = spans[i + 2];
            const size_t row = size_t(ahead.y) * size_t(dc.row_pixels);
            __builtin_prefetch(dc.colour + row + ahead.x0, 1);
            __builtin_prefetch(dc.colour + row + ahead.x1 - 1, 1);
            if (dc.aux) {
                __builtin_prefetch(dc.aux + row + ahead.x0, 1);
                __builtin_prefetch(dc.aux + row + ahead.x1 - 1, 1);
            }
        }
        const GLSpan& s = spans[i];
        GL_SpanBody<W0, W1, W2>(dc, gr, s.start, s.y, s.x0, s.x1, tally);
    }
    tally.Counts().AddTo(gl_counters);
}

} // namespace
