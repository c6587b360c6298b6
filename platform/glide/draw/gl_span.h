// draw/gl_span.h: the span routine, the board's whole pixel pipeline for one run of
// pixels on one row. Included by gl_spanselect.cpp and gl_spanwide.cpp, which
// instantiate it for the basic instruction set and for AVX2.
//
// GL_SpanRoutine<W0, W1, W2> draws spans, each pixels x0 <= x < x1 of a row. Each template
// word is a normalised state word (gl_state.h, gl_normalise.h) or GL_LIVE, in which case the
// word is read from the drawing context. With constant words the
// compiler removes every stage and branch the state does not use; with all
// three live the same body is the generic routine.
//
// Per pixel, in this order, one stage function each (GL_SpanBody is the
// list of their calls): depth test (GL_DepthStage: value computed, biased,
// compared; written last), iterated colour (GL_IteratedStage), texture fetch
// (GL_TextureStage), selection of the combine units' inputs
// (GL_InputStage), chroma key on the colour unit's "other" input
// (GL_ChromaStage), colour and alpha combine (GL_CombineStage), alpha test,
// fog (GL_FogStage, its factor from GL_FogFactor), blend with the
// destination (GL_BlendStage) and the alpha planes (GL_AlphaPlaneWrite),
// dither to RGB 5-6-5 and colour write (GL_ColourWrite, unless grColorMask
// turned it off), depth write. The pixels that enter, fail each test and are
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

#include "base/gl_stats.h"
#include "gl_draw.h"
#include "gl_pixel.h"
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

// What a span's blocks share, computed once per span: local copies of the
// span's values and of the context's scalars (the frame-buffer stores of
// every block could otherwise alias them, and each block would read them
// again and redo what is computed from them), the block-wide steps of the
// iterated colours and the row's patterns.
struct GLSpanConsts {
    GLGradients gr;
    GLSpanStart st;
    int32_t lod_large, lod_small, lod_bias, lod_min8;
    int32_t depth_bias, alpha_ref;
    uint32_t chroma_rgb;
    GLVI const_r, const_g, const_b, const_a;
    GLVI step_r, step_g, step_b, step_a;
    const uint32_t* texels;
    uint32_t dither;
    GLVI dither_pattern, lod_pattern;
};

GL_INLINE GLSpanConsts GL_SpanSetUp(const GLDrawContext& dc, GLPixelOps po, GLTexMode tm, const GLGradients& gradients,
                                    const GLSpanStart& start, int y, int x0)
{
    // Without a source every level is one texel at index 0 (and a spare one after it).
    static const uint32_t no_texels[2] = {0, 0};
    GLSpanConsts c;
    c.gr = gradients;
    c.st = start;
    c.lod_large = dc.lod_large, c.lod_small = dc.lod_small, c.lod_bias = dc.lod_bias;
    c.lod_min8 = c.lod_large << 8;
    c.depth_bias = dc.depth_bias, c.alpha_ref = dc.alpha_ref;
    c.chroma_rgb = dc.chroma_rgb;
    c.const_r = GL_Splat(dc.const_r), c.const_g = GL_Splat(dc.const_g), c.const_b = GL_Splat(dc.const_b);
    c.const_a = GL_Splat(dc.const_a);
    c.step_r = GL_BlockStep(c.gr.drdx) * GL_LANE, c.step_g = GL_BlockStep(c.gr.dgdx) * GL_LANE;
    c.step_b = GL_BlockStep(c.gr.dbdx) * GL_LANE, c.step_a = GL_BlockStep(c.gr.dadx) * GL_LANE;
    c.texels = dc.texels ? dc.texels : no_texels;
    c.dither = po.dither();
    // Per-pixel patterns of this row by position in a block (blocks start at
    // x0 plus multiples of GL_BLOCK, so the phase is x0's).
    c.dither_pattern = GL_LoadI(dc.patterns->dither[c.dither == GR_DITHER_4x4][y & 3][x0 & 3]);
    c.lod_pattern = GL_LoadI(dc.patterns->lod[tm.mipmap() == GR_MIPMAP_NEAREST_DITHER][y & 3][x0 & 3]);
    return c;
}

// One test on the live pixels: those that fail it are counted and die.
GL_INLINE void GL_Kill(GLVI passed, GLVI& live, GLVI& fail_count)
{
    fail_count += live & ~passed;
    live = passed;
}

// Depth: the value computed (and biased) for every pixel of the block, and
// tested against the stored one; written after every other stage passed.
GL_INLINE void GL_DepthStage(GLPixelOps po, const GLSpanConsts& c, int k0, GLVF oow, const uint16_t* zblock,
                             GLVI& live, GLVI& depth, GLVI& stored_depth, GLPixelTally& tally)
{
    const uint32_t mode = po.depth_mode();
    const bool zbuffer = mode == GR_DEPTHBUFFER_ZBUFFER || mode == GR_DEPTHBUFFER_ZBUFFER_COMPARE_TO_BIAS;
    const bool to_bias = mode >= GR_DEPTHBUFFER_ZBUFFER_COMPARE_TO_BIAS;
    if (zbuffer) {
        for (int i = 0; i < GL_BLOCK; ++i) depth[i] = GL_Clamp64((c.st.z + c.gr.dzdx * (k0 + i)) >> 12, 0, 0xFFFF);
    } else {
        depth = GL_WDepth(oow);
    }
    if (mode != GR_DEPTHBUFFER_DISABLE && !to_bias) depth = GL_Clamp(depth + c.depth_bias, 0, 0xFFFF);
    if (mode != GR_DEPTHBUFFER_DISABLE) {
        stored_depth = GL_Load16(zblock);
        const GLVI incoming = to_bias ? GL_Splat(c.depth_bias & 0xFFFF) : depth;
        GL_Kill(live & GL_Compare(po.depth_function(), incoming, stored_depth), live, tally.z_fail);
    }
}

struct GLRgba {
    GLVI r, g, b, a;
};

// Iterated colour and alpha of the block, 0..255.
GL_INLINE GLRgba GL_IteratedStage(const GLSpanConsts& c, int k0)
{
    return {GL_Clamp((GL_BlockStart(c.st.r, c.gr.drdx, k0) + c.step_r) >> 12, 0, 255),
            GL_Clamp((GL_BlockStart(c.st.g, c.gr.dgdx, k0) + c.step_g) >> 12, 0, 255),
            GL_Clamp((GL_BlockStart(c.st.b, c.gr.dbdx, k0) + c.step_b) >> 12, 0, 255),
            GL_Clamp((GL_BlockStart(c.st.a, c.gr.dadx, k0) + c.step_a) >> 12, 0, 255)};
}

// Texture: the texel of every pixel, through the texture combine where the
// colour path asks for it (A8R8G8B8; zero without a texture).
GL_INLINE GLVU GL_TextureStage(GLColorPath cp, GLTexMode tm, const GLDrawContext& dc, const GLSpanConsts& c, GLVF kf,
                               GLVF oow, GLVI live)
{
    if (cp.texture() == 0) return GLVU{};
    const GLVF min_oow = GLVF{} + GL_MIN_OOW;
    const GLVF oowc = GL_Pick(GL_Gt(oow, min_oow), oow, min_oow);
    const GLVF w = 1.0f / oowc;
    const GLVI s16 = GL_TexCoord((c.st.sow + c.gr.dsowdx * kf) * w);
    const GLVI t16 = GL_TexCoord((c.st.tow + c.gr.dtowdx * kf) * w);
    GLVI lod = GL_Splat(c.lod_large), magnified{}, lod_fraction{}, l{};
    if (tm.lod()) {
        l = c.gr.lodbase + c.lod_bias + GL_Log2W(GL_FloatBits(oowc));
        magnified = GL_Lt(l, GL_Splat(c.lod_min8));
        if (tm.mipmap() != GR_MIPMAP_DISABLE) lod = GL_Clamp((l + c.lod_pattern) >> 8, c.lod_large, c.lod_small);
        lod_fraction = l & 0xFF;
    }
    // Texel indices and fractions for every pixel, dead ones included
    // (their indices stay inside the level and their colour is never
    // written).
    // Nearly every block lies on one level or two neighbouring ones
    // (dead lanes take lane 0's level, which is always live or was).
    lod = GL_Pick(live, lod, GL_Splat(lod[0]));
    const int32_t low = GL_MinLane(lod);
    const GLTexelQuads q = GL_MaxLane(lod) <= low + 1 ? GL_QuadIndices<true>(tm, dc, s16, t16, lod, magnified, low)
                                                      : GL_QuadIndices<false>(tm, dc, s16, t16, lod, magnified, low);
    GLVU texel = GL_Filter(c.texels, q);
    if (cp.texture() == 2) texel = GL_TexCombine(dc, texel, lod_fraction, l);
    return texel;
}

// The inputs of the colour and alpha combine units as the colour path
// selects them.
struct GLCombineInputs {
    GLVI other_r, other_g, other_b, local_r, local_g, local_b;
    GLVI alpha_other, alpha_local;
    GLVI texel_alpha;   // read by the factors
};

GL_INLINE GLCombineInputs GL_InputStage(GLColorPath cp, const GLSpanConsts& c, const GLRgba& it, GLVU texel, GLVI depth)
{
    GLCombineInputs in;
    const GLVI ta = (GLVI)(texel >> 24), tr = (GLVI)((texel >> 16) & 255), tg = (GLVI)((texel >> 8) & 255),
               tb = (GLVI)(texel & 255);
    in.texel_alpha = ta;
    switch (cp.cc_other()) {
    case GR_COMBINE_OTHER_ITERATED: in.other_r = it.r, in.other_g = it.g, in.other_b = it.b; break;
    case GR_COMBINE_OTHER_TEXTURE: in.other_r = tr, in.other_g = tg, in.other_b = tb; break;
    default: in.other_r = c.const_r, in.other_g = c.const_g, in.other_b = c.const_b; break;
    }
    switch (cp.cc_local()) {
    case GR_COMBINE_LOCAL_ITERATED: in.local_r = it.r, in.local_g = it.g, in.local_b = it.b; break;
    case GR_COMBINE_LOCAL_CONSTANT: in.local_r = c.const_r, in.local_g = c.const_g, in.local_b = c.const_b; break;
    default: in.local_r = in.local_g = in.local_b = depth >> 8; break;
    }
    if (cp.local_by_texture_alpha()) {
        // grAlphaControlsITRGBLighting: bit 7 of the texel's alpha picks
        // the constant colour, else the iterated one.
        const GLVI constant = GL_Ne(ta & 0x80, GLVI{});
        in.local_r = GL_Pick(constant, c.const_r, it.r), in.local_g = GL_Pick(constant, c.const_g, it.g);
        in.local_b = GL_Pick(constant, c.const_b, it.b);
    }
    switch (cp.ac_other()) {
    case GR_COMBINE_OTHER_ITERATED: in.alpha_other = it.a; break;
    case GR_COMBINE_OTHER_TEXTURE: in.alpha_other = ta; break;
    default: in.alpha_other = c.const_a; break;
    }
    switch (cp.ac_local()) {
    case GR_COMBINE_LOCAL_ITERATED: in.alpha_local = it.a; break;
    case GR_COMBINE_LOCAL_CONSTANT: in.alpha_local = c.const_a; break;
    default: in.alpha_local = depth >> 8; break;
    }
    return in;
}

// Chroma key on the colour unit's other input, all 24 bits.
GL_INLINE void GL_ChromaStage(const GLSpanConsts& c, const GLCombineInputs& in, GLVI& live, GLPixelTally& tally)
{
    const GLVI rgb = in.other_r << 16 | in.other_g << 8 | in.other_b;
    GL_Kill(live & GL_Ne(rgb, GL_Splat(int32_t(c.chroma_rgb))), live, tally.chroma_fail);
}

// Colour and alpha combine. The level-of-detail fraction belongs to the
// texture unit: it reads 0 here.
GL_INLINE GLRgba GL_CombineStage(GLColorPath cp, const GLCombineInputs& in)
{
    const GLVI zero{};
    const uint32_t cf = cp.cc_function(), cfac = cp.cc_factor();
    const GLVI ta = in.texel_alpha, aother = in.alpha_other, alocal = in.alpha_local;
    const GLVI fr = GL_CombineFactor(cfac, in.local_r, aother, alocal, ta, zero);
    const GLVI fg = GL_CombineFactor(cfac, in.local_g, aother, alocal, ta, zero);
    const GLVI fb = GL_CombineFactor(cfac, in.local_b, aother, alocal, ta, zero);
    const GLVI fa = GL_CombineFactor(cp.ac_factor(), alocal, aother, alocal, ta, zero);
    return {GL_CombineChannel(cf, in.other_r, in.local_r, alocal, fr, cp.cc_invert()),
            GL_CombineChannel(cf, in.other_g, in.local_g, alocal, fg, cp.cc_invert()),
            GL_CombineChannel(cf, in.other_b, in.local_b, alocal, fb, cp.cc_invert()),
            GL_CombineChannel(cp.ac_function(), aother, alocal, alocal, fa, cp.ac_invert())};
}

// The fog factor of each pixel, 0..255, from the source the fog mode names.
GL_INLINE GLVI GL_FogFactor(uint32_t fog_mode, const GLDrawContext& dc, GLVF oow, GLVI iterated_alpha, GLVI depth)
{
    if (fog_mode == GR_FOG_WITH_ITERATED_ALPHA) return iterated_alpha;
    if (fog_mode != GR_FOG_WITH_TABLE) return depth >> 8;
    const GLVI wd = GL_WDepth(oow);
    GLVI f;
    for (int i = 0; i < GL_BLOCK; ++i) {
        const int32_t e = wd[i] >> 10;
        f[i] = dc.fog_table[e] + ((dc.fog_delta[e] * ((wd[i] >> 2) & 0xFF)) >> 8);
    }
    return GL_Clamp(f, 0, 255);
}

// Fog: the colour moved toward the fog colour by the fog factor.
GL_INLINE void GL_FogStage(GLPixelOps po, const GLDrawContext& dc, GLVF oow, GLVI iterated_alpha, GLVI depth,
                           GLRgba& colour)
{
    const GLVI f = GL_FogFactor(po.fog_mode(), dc, oow, iterated_alpha, depth);
    colour.r = GL_FogChannel(colour.r, dc.fog_r, f + 1, po.fog_flags());
    colour.g = GL_FogChannel(colour.g, dc.fog_g, f + 1, po.fog_flags());
    colour.b = GL_FogChannel(colour.b, dc.fog_b, f + 1, po.fog_flags());
}

// Blend with the destination pixels old (5-6-5); the source alpha is the
// combined one, the destination alpha that of the alpha planes or 255.
GL_INLINE void GL_BlendStage(GLPixelOps po, GLVI old, GLVI dst_alpha, const GLRgba& unfogged, GLRgba& colour)
{
    GLVI dr, dg, db;
    GL_Expand565(old, dr, dg, db);
    colour.r = GL_BlendChannel(po.blend_sf(), po.blend_df(), colour.r, dr, colour.a, unfogged.r, dst_alpha);
    colour.g = GL_BlendChannel(po.blend_sf(), po.blend_df(), colour.g, dg, colour.a, unfogged.g, dst_alpha);
    colour.b = GL_BlendChannel(po.blend_sf(), po.blend_df(), colour.b, db, colour.a, unfogged.b, dst_alpha);
}

// The alpha planes receive the blended alpha of the live pixels. The alpha
// blend factors are ONE or ZERO on this card (grAlphaBlendFunction).
GL_INLINE void GL_AlphaPlaneWrite(GLPixelOps po, uint16_t* zblock, GLVI live, GLVI source_alpha, GLVI dst_alpha,
                                  GLVI stored_alpha)
{
    const GLVI zero{};
    const GLVI a = (po.alpha_sf_one() ? source_alpha : zero) + (po.alpha_df_one() ? dst_alpha : zero);
    GL_Store16(zblock, GL_Pick(live, GL_Min(a, GL_Splat(255)), stored_alpha));
}

// Dither to 5-6-5 and write the live pixels; dead pixels write back what
// was there.
GL_INLINE void GL_ColourWrite(const GLSpanConsts& c, uint16_t* cblock, GLVI live, const GLRgba& colour, GLVI old)
{
    const GLVI pixel = GL_Dither5(colour.r, c.dither_pattern, c.dither) << 11 |
                       GL_Dither6(colour.g, c.dither_pattern, c.dither) << 5 |
                       GL_Dither5(colour.b, c.dither_pattern, c.dither);
    GL_Store16(cblock, GL_Pick(live, pixel, old));
}

// The stages of the pipeline, in order, over the blocks of one span.
template <uint32_t W0, uint32_t W1, uint32_t W2>
GL_INLINE void GL_SpanBody(const GLDrawContext& dc, const GLGradients& gradients, const GLSpanStart& start, int y,
                           int x0, int x1, GLPixelTally& span_tally)
{
    const GLColorPath cp{W0 == GL_LIVE ? dc.words.w0 : W0};
    const GLPixelOps po{W1 == GL_LIVE ? dc.words.w1 : W1};
    const GLTexMode tm{W2 == GL_LIVE ? dc.words.w2 : W2};
    const GLSpanConsts c = GL_SpanSetUp(dc, po, tm, gradients, start, y, x0);

    // The counts of this span, kept in registers (the frame-buffer stores
    // could alias a tally in memory). Without a test every pixel in is out.
    GLPixelTally tally;
    const bool tests = po.depth_mode() != GR_DEPTHBUFFER_DISABLE || po.chroma() || po.alpha_function() != GR_CMP_ALWAYS;
    tally.in_scalar = uint32_t(x1 - x0);
    if (!tests) tally.out_scalar = uint32_t(x1 - x0);

    uint16_t* const crow = dc.colour + size_t(y) * size_t(dc.row_pixels);
    uint16_t* const zrow = dc.aux ? dc.aux + size_t(y) * size_t(dc.row_pixels) : nullptr;

    for (int bx = x0; bx < x1; bx += GL_BLOCK) {
        const int n = std::min(GL_BLOCK, x1 - bx);
        const int k0 = bx - x0;
        uint16_t* const cblock = crow + bx;
        uint16_t* const zblock = zrow ? zrow + bx : nullptr;
        const GLVF kf = __builtin_convertvector(GL_LANE + k0, GLVF);
        const GLVF oow = c.st.oow + c.gr.doowdx * kf;
        GLVI live = GL_Lt(GL_LANE, GL_Splat(n));   // set while the pixel passes every test so far

        GLVI depth{}, stored_depth{};
        if (po.needs_depth()) GL_DepthStage(po, c, k0, oow, zblock, live, depth, stored_depth, tally);
        const GLVI read_depth = po.needs_depth() ? depth : GLVI{};
        const GLRgba iterated = GL_IteratedStage(c, k0);
        const GLVU texel = GL_TextureStage(cp, tm, dc, c, kf, oow, live);
        const GLCombineInputs inputs = GL_InputStage(cp, c, iterated, texel, read_depth);
        if (po.chroma()) GL_ChromaStage(c, inputs, live, tally);
        const GLRgba combined = GL_CombineStage(cp, inputs);
        if (po.alpha_function() != GR_CMP_ALWAYS)
            GL_Kill(live & GL_Compare(po.alpha_function(), combined.a, GL_Splat(c.alpha_ref)), live, tally.a_fail);
        if (tests) tally.out += live;

        GLRgba colour = combined;
        if (po.fog_mode() != GR_FOG_DISABLE) GL_FogStage(po, dc, oow, iterated.a, read_depth, colour);
        // With alpha planes the aux buffer holds the destination alpha (low
        // 8 bits) and receives the blended alpha.
        const GLVI old = GL_Load16(cblock);
        GLVI dst_alpha = GL_Splat(GL_DST_ALPHA), stored_alpha{};
        if (po.alpha_planes()) {
            stored_alpha = GL_Load16(zblock);
            dst_alpha = stored_alpha & 0xFF;
        }
        if (po.blending()) GL_BlendStage(po, old, dst_alpha, combined, colour);
        if (po.alpha_planes()) GL_AlphaPlaneWrite(po, zblock, live, combined.a, dst_alpha, stored_alpha);
        if (!po.no_colour_write()) GL_ColourWrite(c, cblock, live, colour, old);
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
