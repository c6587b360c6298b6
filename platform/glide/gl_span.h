// gl_span.h: the span routine, the board's whole pixel pipeline for one run of
// pixels on one row. Included only by gl_spanselect.cpp, which instantiates it.
//
// GL_SpanRoutine<W0, W1, W2> draws pixels x0 <= x < x1 of row y. Each template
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
// Preconditions (not checked): the span lies inside the clip window and the
// screen; dc was built by GL_PrepareDraw for the current state; when the depth
// mode is on, dc.aux is not null.
#pragma once

#include "gl_board.h"
#include "gl_pixel.h"
#include "gl_texel.h"

#include <cstddef>
#include <cstdint>

GL_INLINE int32_t GL_IteratedChannel(int64_t v) { return GL_Clamp64(v >> 12, 0, 255); }

template <uint32_t W0, uint32_t W1, uint32_t W2>
void GL_SpanRoutine(const GLDrawContext& dc, const GLGradients& gr, const GLSpanStart& st, int y, int x0, int x1)
{
    const GLColorPath cp{W0 == GL_LIVE ? dc.words.w0 : W0};
    const GLPixelOps po{W1 == GL_LIVE ? dc.words.w1 : W1};
    const GLTexMode tm{W2 == GL_LIVE ? dc.words.w2 : W2};

    uint16_t* const crow = dc.colour + size_t(y) * GL_ROW_PIXELS;
    uint16_t* const zrow = dc.aux ? dc.aux + size_t(y) * GL_ROW_PIXELS : nullptr;
    const uint8_t(*const drb)[256] = dc.dither_rb[y & 3];
    const uint8_t(*const dg)[256] = dc.dither_g[y & 3];
    const uint8_t* const bayer = dc.bayer4[y & 3];
    const int32_t lod_min8 = dc.lod_large << 8;

    int64_t r = st.r, g = st.g, b = st.b, a = st.a, z = st.z;
    float oow = st.oow, sow = st.sow, tow = st.tow;

    for (int x = x0; x < x1; ++x, r += gr.drdx, g += gr.dgdx, b += gr.dbdx, a += gr.dadx, z += gr.dzdx,
             oow += gr.doowdx, sow += gr.dsowdx, tow += gr.dtowdx) {
        // Depth: computed and tested now, written after every other stage passed.
        int32_t depth = 0;
        if (po.needs_depth()) {
            const uint32_t mode = po.depth_mode();
            const bool zbuffer = mode == GR_DEPTHBUFFER_ZBUFFER || mode == GR_DEPTHBUFFER_ZBUFFER_COMPARE_TO_BIAS;
            depth = zbuffer ? GL_Clamp64(z >> 12, 0, 0xFFFF) : int32_t(GL_WDepth(oow));
            if (mode != GR_DEPTHBUFFER_DISABLE) {
                const bool to_bias = mode >= GR_DEPTHBUFFER_ZBUFFER_COMPARE_TO_BIAS;
                if (!to_bias) depth = GL_Clamp(depth + dc.depth_bias, 0, 0xFFFF);
                const int32_t incoming = to_bias ? (dc.depth_bias & 0xFFFF) : depth;
                if (!GL_Compare(po.depth_function(), incoming, zrow[x])) continue;
            }
        }

        const int32_t ir = GL_IteratedChannel(r), ig = GL_IteratedChannel(g), ib = GL_IteratedChannel(b),
                      ia = GL_IteratedChannel(a);

        // Texture.
        uint32_t texel = 0;
        int32_t lod_fraction = 0;
        if (cp.texture() != 0) {
            const float oowc = oow > GL_MIN_OOW ? oow : GL_MIN_OOW;
            const float w = 1.0f / oowc;
            const int32_t s16 = GL_TexCoord(sow * w), t16 = GL_TexCoord(tow * w);
            int32_t lod = dc.lod_large;
            bool bilinear = tm.min_bilinear();
            if (tm.lod()) {
                const int32_t l = gr.lodbase + dc.lod_bias + GL_Log2W(oowc, dc.log2_fraction);
                bilinear = l < lod_min8 ? tm.mag_bilinear() : tm.min_bilinear();
                if (tm.mipmap() != GR_MIPMAP_DISABLE) {
                    const int32_t rounded = l + (tm.mipmap() == GR_MIPMAP_NEAREST_DITHER ? bayer[x & 3] * 16 + 8 : 128);
                    lod = GL_Clamp(rounded >> 8, dc.lod_large, dc.lod_small);
                }
                lod_fraction = l & 0xFF;
            }
            texel = GL_FetchTexel(tm, dc, s16, t16, lod, bilinear);
            if (cp.texture() == 2) texel = GL_TexCombine(dc, texel, lod_fraction);
        }
        const int32_t ta = int32_t(texel >> 24), tr = int32_t((texel >> 16) & 255), tg = int32_t((texel >> 8) & 255),
                      tb = int32_t(texel & 255);

        // Combine inputs.
        int32_t orr, og, ob;
        switch (cp.cc_other()) {
        case GR_COMBINE_OTHER_ITERATED: orr = ir, og = ig, ob = ib; break;
        case GR_COMBINE_OTHER_TEXTURE: orr = tr, og = tg, ob = tb; break;
        default: orr = dc.const_r, og = dc.const_g, ob = dc.const_b; break;
        }
        int32_t lr, lg, lb;
        switch (cp.cc_local()) {
        case GR_COMBINE_LOCAL_ITERATED: lr = ir, lg = ig, lb = ib; break;
        case GR_COMBINE_LOCAL_CONSTANT: lr = dc.const_r, lg = dc.const_g, lb = dc.const_b; break;
        default: lr = lg = lb = depth >> 8; break;
        }
        int32_t aother;
        switch (cp.ac_other()) {
        case GR_COMBINE_OTHER_ITERATED: aother = ia; break;
        case GR_COMBINE_OTHER_TEXTURE: aother = ta; break;
        default: aother = dc.const_a; break;
        }
        int32_t alocal;
        switch (cp.ac_local()) {
        case GR_COMBINE_LOCAL_ITERATED: alocal = ia; break;
        case GR_COMBINE_LOCAL_CONSTANT: alocal = dc.const_a; break;
        default: alocal = depth >> 8; break;
        }

        // Chroma key on the colour unit's other input, all 24 bits.
        if (po.chroma() && (uint32_t(orr) << 16 | uint32_t(og) << 8 | uint32_t(ob)) == dc.chroma_rgb) continue;

        // Colour and alpha combine.
        const uint32_t cf = cp.cc_function(), cfac = cp.cc_factor();
        // The level-of-detail fraction belongs to the texture unit: it reads 0 here.
        const int32_t fr = GL_CombineFactor(cfac, lr, aother, alocal, ta, 0);
        const int32_t fg = GL_CombineFactor(cfac, lg, aother, alocal, ta, 0);
        const int32_t fb = GL_CombineFactor(cfac, lb, aother, alocal, ta, 0);
        int32_t cr = GL_CombineChannel(cf, orr, lr, alocal, fr, cp.cc_invert());
        int32_t cg = GL_CombineChannel(cf, og, lg, alocal, fg, cp.cc_invert());
        int32_t cb = GL_CombineChannel(cf, ob, lb, alocal, fb, cp.cc_invert());
        const int32_t fa = GL_CombineFactor(cp.ac_factor(), alocal, aother, alocal, ta, 0);
        const int32_t ca = GL_CombineChannel(cp.ac_function(), aother, alocal, alocal, fa, cp.ac_invert());

        // Alpha test.
        if (po.alpha_function() != GR_CMP_ALWAYS && !GL_Compare(po.alpha_function(), ca, dc.alpha_ref)) continue;

        // Fog.
        const int32_t pr = cr, pg = cg, pb = cb;
        if (po.fog_mode() != GR_FOG_DISABLE) {
            int32_t f;
            if (po.fog_mode() == GR_FOG_WITH_ITERATED_ALPHA) {
                f = ia;
            } else if (po.fog_mode() == GR_FOG_WITH_TABLE) {
                const uint32_t wd = GL_WDepth(oow), i = wd >> 10;
                f = GL_Clamp(dc.fog_table[i] + ((dc.fog_delta[i] * int32_t((wd >> 2) & 0xFFu)) >> 8), 0, 255);
            } else {
                f = depth >> 8;
            }
            cr = GL_FogChannel(cr, dc.fog_r, f + 1, po.fog_flags());
            cg = GL_FogChannel(cg, dc.fog_g, f + 1, po.fog_flags());
            cb = GL_FogChannel(cb, dc.fog_b, f + 1, po.fog_flags());
        }

        // Blend with the destination.
        if (po.blending()) {
            int32_t dr, dgr, db;
            GL_Expand565(crow[x], dr, dgr, db);
            cr = GL_BlendChannel(po.blend_sf(), po.blend_df(), cr, dr, ca, pr);
            cg = GL_BlendChannel(po.blend_sf(), po.blend_df(), cg, dgr, ca, pg);
            cb = GL_BlendChannel(po.blend_sf(), po.blend_df(), cb, db, ca, pb);
        }

        // Dither and write.
        const uint8_t* const rb_row = drb[x & 3];
        crow[x] = uint16_t(uint32_t(rb_row[cr]) << 11 | uint32_t(dg[x & 3][cg]) << 5 | uint32_t(rb_row[cb]));
        if (po.depth_write()) zrow[x] = uint16_t(depth);
    }
}
