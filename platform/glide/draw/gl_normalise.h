// draw/gl_normalise.h: the reduction of the render state to the normalised
// state words (gl_state.h describes their fields). A setting that cannot
// change a pixel in the current mode is cleared: an input no combine
// function reads, the alpha unit while nothing reads alpha, a depth test
// that always passes and writes nothing, the texture word while no texel is
// needed, the texel format (texels are read decoded). States that draw alike
// thus give equal words, and the words key the specialised span routines.
// constexpr: the profiles (gl_spanprofiles.h) are normalised at compile time.
#pragma once

#include "base/gl_state.h"

#include <cstdint>

// Inputs of the normalisation that are not render settings.
struct GLBoardFacts {
    bool has_aux = true;        // the open screen has a depth buffer
    bool dither_allowed = true; // the host has not turned dithering off
    bool texture_ready = true;  // a valid texture source is set
    bool single_level = false;  // the source has one level of detail
    bool reduce = true;         // clear the fields that cannot change a pixel; without it
                                // the words are the plain encoding of the state (what the
                                // generic routine draws with when forced)
};

constexpr GLWords GL_NormaliseState(const GLRenderState& s, const GLBoardFacts& facts)
{
    const bool reduce = facts.reduce;
    uint32_t ccf = GL_StoredFunction(s.cc_function), ccfac = uint32_t(s.cc_factor);
    uint32_t ccl = uint32_t(s.cc_local), cco = uint32_t(s.cc_other), cci = s.cc_invert ? 1u : 0u;
    uint32_t acf = GL_StoredFunction(s.ac_function), acfac = uint32_t(s.ac_factor);
    uint32_t acl = uint32_t(s.ac_local), aco = uint32_t(s.ac_other), aci = s.ac_invert ? 1u : 0u;

    const uint32_t sf = uint32_t(s.blend_rgb_sf), df = uint32_t(s.blend_rgb_df);
    const bool blend_on = !(sf == GR_BLEND_ONE && df == GR_BLEND_ZERO);
    const auto alpha_factor = [](uint32_t f) {
        return f == GR_BLEND_SRC_ALPHA || f == GR_BLEND_ONE_MINUS_SRC_ALPHA;
    };
    // Alpha planes: the aux buffer holds destination alpha while depth
    // buffering is off and alpha writes are on.
    const bool alpha_planes = facts.has_aux && s.alpha_write && s.depth_mode == GR_DEPTHBUFFER_DISABLE;
    const bool alpha_used = alpha_planes || s.alpha_test_function != GR_CMP_ALWAYS ||
                            (blend_on && (alpha_factor(sf) || alpha_factor(df) || sf == GR_BLEND_ALPHA_SATURATE));
    const bool chroma = s.chroma_mode != GR_CHROMAKEY_DISABLE;
    const auto reads_local = [](uint32_t fac) {
        return fac == GR_COMBINE_FACTOR_LOCAL || fac == GR_COMBINE_FACTOR_ONE_MINUS_LOCAL;
    };
    const auto reads_local_alpha = [](uint32_t fac) {
        return fac == GR_COMBINE_FACTOR_LOCAL_ALPHA || fac == GR_COMBINE_FACTOR_ONE_MINUS_LOCAL_ALPHA;
    };
    const auto reads_other_alpha = [](uint32_t fac) {
        return fac == GR_COMBINE_FACTOR_OTHER_ALPHA || fac == GR_COMBINE_FACTOR_ONE_MINUS_OTHER_ALPHA;
    };
    const auto reads_texture_alpha = [](uint32_t fac) {
        return fac == GR_COMBINE_FACTOR_TEXTURE_ALPHA || fac == GR_COMBINE_FACTOR_ONE_MINUS_TEXTURE_ALPHA;
    };

    // Colour unit: what its function reads.
    if (reduce && !GL_FnUsesFactor(ccf)) ccfac = 0;
    const uint32_t ccfac_read = GL_FnUsesFactor(ccf) ? ccfac : 0u;
    const bool cc_other_used = GL_FnUsesOther(ccf) || chroma;
    const bool cc_local_used = GL_FnUsesLocal(ccf) || reads_local(ccfac_read);
    const bool cc_reads_alocal = GL_FnAddsLocalAlpha(ccf) || reads_local_alpha(ccfac_read);
    const bool cc_reads_aother = reads_other_alpha(ccfac_read);
    const bool local_by_alpha = s.alpha_controls_itrgb != 0 && (cc_local_used || !reduce);
    const bool cc_reads_texalpha = reads_texture_alpha(ccfac_read) || local_by_alpha;

    // Alpha unit: its output matters only to the alpha test and the blend.
    const uint32_t acfac_read = alpha_used && GL_FnUsesFactor(acf) ? acfac : 0u;
    const bool ac_local_used = cc_reads_alocal ||
                               (alpha_used && (GL_FnUsesLocal(acf) || GL_FnAddsLocalAlpha(acf) ||
                                               reads_local(acfac_read) || reads_local_alpha(acfac_read)));
    const bool ac_other_used = cc_reads_aother || (alpha_used && (GL_FnUsesOther(acf) || reads_other_alpha(acfac_read)));
    const bool ac_reads_texalpha = reads_texture_alpha(acfac_read);

    if (reduce) {
        if (!cc_other_used) cco = 0;
        if (!cc_local_used) ccl = 0;
        if (!alpha_used) acf = acfac = aci = 0;
        if (!GL_FnUsesFactor(acf)) acfac = 0;
        if (!ac_local_used) acl = 0;
        if (!ac_other_used) aco = 0;
    }

    const bool texel_needed = (cc_other_used && cco == GR_COMBINE_OTHER_TEXTURE) ||
                              (ac_other_used && aco == GR_COMBINE_OTHER_TEXTURE) || cc_reads_texalpha ||
                              ac_reads_texalpha;
    uint32_t texture = 0;
    if (facts.texture_ready && (texel_needed || !reduce)) {
        const bool decal = s.tc_rgb_function == GR_COMBINE_FUNCTION_LOCAL && !s.tc_rgb_invert &&
                           s.tc_alpha_function == GR_COMBINE_FUNCTION_LOCAL && !s.tc_alpha_invert;
        texture = decal ? 1u : 2u;
    }
    const bool depth_read = ccl == GR_COMBINE_LOCAL_DEPTH || acl == GR_COMBINE_LOCAL_DEPTH;

    GLWords w;
    w.w0 = ccf | ccfac << 4 | ccl << 8 | cco << 10 | cci << 12 | acf << 13 | acfac << 17 | acl << 21 | aco << 23 |
           aci << 25 | texture << 26 | (local_by_alpha ? 1u : 0u) << 28;

    uint32_t fog = uint32_t(s.fog_mode) & 3u, fog_flags = (uint32_t(s.fog_mode) >> 8) & 3u;
    uint32_t dmode = facts.has_aux ? uint32_t(s.depth_mode) : 0u;
    uint32_t dfn = uint32_t(s.depth_function);
    uint32_t dwrite = s.depth_mask ? 1u : 0u;
    // A test that always passes and writes nothing can go, unless the depth
    // value itself is read (its source and bias depend on the mode).
    if (reduce && dmode != 0 && dfn == GR_CMP_ALWAYS && !dwrite && !depth_read && fog != GR_FOG_WITH_ITERATED_Z)
        dmode = 0;
    if (dmode == 0) {
        dwrite = 0;
        if (reduce) dfn = 0;
    }
    const uint32_t afn = uint32_t(s.alpha_test_function);
    if (reduce && fog == 0) fog_flags = 0;
    const uint32_t bsf = blend_on ? sf : uint32_t(GR_BLEND_ONE), bdf = blend_on ? df : uint32_t(GR_BLEND_ZERO);
    const uint32_t dither = facts.dither_allowed ? uint32_t(s.dither_mode) : 0u;
    w.w1 = dmode | dfn << 3 | dwrite << 6 | afn << 7 | (chroma ? 1u : 0u) << 10 | fog << 11 | fog_flags << 13 |
           bsf << 15 | bdf << 19 | dither << 23 | (depth_read ? 1u : 0u) << 25 | (s.rgb_write ? 0u : 1u) << 26 |
           (alpha_planes ? 1u : 0u) << 27 | (alpha_planes && s.blend_alpha_sf != GR_BLEND_ZERO ? 1u : 0u) << 28 |
           (alpha_planes && s.blend_alpha_df == GR_BLEND_ONE ? 1u : 0u) << 29;

    if (texture != 0) {
        const uint32_t minb = s.tex_min_filter == GR_TEXTUREFILTER_BILINEAR ? 1u : 0u;
        uint32_t magb = s.tex_mag_filter == GR_TEXTUREFILTER_BILINEAR ? 1u : 0u;
        const uint32_t mip = facts.single_level && reduce ? 0u : uint32_t(s.tex_mipmap_mode);
        const uint32_t lod = (!reduce || mip != 0 || minb != magb || texture == 2) ? 1u : 0u;
        if (!lod) magb = minb;
        // Texels are read decoded (gl_texcache.h): the format does not change the routine.
        const uint32_t format = reduce ? 0u : uint32_t(s.tex_format);
        w.w2 = format | minb << 4 | magb << 5 | (s.tex_clamp_s ? 1u : 0u) << 6 |
               (s.tex_clamp_t ? 1u : 0u) << 7 | mip << 8 | lod << 10;
    }
    return w;
}
