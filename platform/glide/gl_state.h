// gl_state.h: the board's render state and its normalised state words.
//
// GLRenderState holds every render setting an application sets through the
// Glide calls (combine units, blending, tests, depth, fog, clip window, render
// buffer, texture-unit modes and texture source). It is plain data: it is what
// grGlideGetState saves and grGlideSetState restores. Tables (palette, NCC,
// fog table) and texture memory are not part of it.
//
// Before drawing, the state is reduced to three normalised 32-bit words
// (GLWords): settings that cannot change a pixel in the current mode are
// cleared, so that states that draw alike give equal words. The span routine
// (gl_span.h) is a template over these words; the words are also the key that
// picks a specialised routine (gl_spanselect.cpp). GL_LIVE in place of a word
// means "read this word at run time": the generic routine is the same template
// with all three words live.
//
// Field numbering inside the words is our own; values inside the fields are
// Glide's, except the combine function 0x10, which is stored as 10.
#pragma once

#include <glide.h>

#include <cstdint>

struct GLRenderState {
    // Colour and alpha combine units (grColorCombine / grAlphaCombine).
    int32_t cc_function = GR_COMBINE_FUNCTION_SCALE_OTHER;
    int32_t cc_factor = GR_COMBINE_FACTOR_ONE;
    int32_t cc_local = GR_COMBINE_LOCAL_ITERATED;
    int32_t cc_other = GR_COMBINE_OTHER_ITERATED;
    int32_t cc_invert = 0;
    int32_t ac_function = GR_COMBINE_FUNCTION_SCALE_OTHER;
    int32_t ac_factor = GR_COMBINE_FACTOR_ONE;
    int32_t ac_local = GR_COMBINE_LOCAL_ITERATED;
    int32_t ac_other = GR_COMBINE_OTHER_ITERATED;
    int32_t ac_invert = 0;
    // Texture combine unit of TMU 0 (grTexCombine).
    int32_t tc_rgb_function = GR_COMBINE_FUNCTION_LOCAL;
    int32_t tc_rgb_factor = GR_COMBINE_FACTOR_NONE;
    int32_t tc_alpha_function = GR_COMBINE_FUNCTION_LOCAL;
    int32_t tc_alpha_factor = GR_COMBINE_FACTOR_NONE;
    int32_t tc_rgb_invert = 0;
    int32_t tc_alpha_invert = 0;
    uint32_t constant_argb = 0xFFFFFFFFu;   // A8R8G8B8, converted from the open colour format
    // Frame-buffer blending (grAlphaBlendFunction).
    int32_t blend_rgb_sf = GR_BLEND_ONE;
    int32_t blend_rgb_df = GR_BLEND_ZERO;
    int32_t blend_alpha_sf = GR_BLEND_ONE;
    int32_t blend_alpha_df = GR_BLEND_ZERO;
    // Tests.
    int32_t alpha_test_function = GR_CMP_ALWAYS;
    int32_t alpha_ref = 0;                  // 0..255
    int32_t chroma_mode = GR_CHROMAKEY_DISABLE;
    uint32_t chroma_argb = 0;               // only the 24 RGB bits count
    int32_t dither_mode = GR_DITHER_4x4;
    // Depth.
    int32_t depth_mode = GR_DEPTHBUFFER_DISABLE;
    int32_t depth_function = GR_CMP_LESS;
    int32_t depth_mask = 0;
    int32_t depth_bias = 0;                 // signed, added to the 16-bit depth
    int32_t cull_mode = GR_CULL_DISABLE;
    // Fog.
    int32_t fog_mode = GR_FOG_DISABLE;      // mode | GR_FOG_MULT2 | GR_FOG_ADD2
    uint32_t fog_argb = 0;
    // Clip window, maximum exclusive, already limited to the screen.
    uint32_t clip_minx = 0, clip_miny = 0, clip_maxx = 0, clip_maxy = 0;
    int32_t render_buffer = GR_BUFFER_BACKBUFFER;
    // Texture unit 0 modes.
    int32_t tex_min_filter = GR_TEXTUREFILTER_POINT_SAMPLED;
    int32_t tex_mag_filter = GR_TEXTUREFILTER_POINT_SAMPLED;
    int32_t tex_clamp_s = GR_TEXTURECLAMP_WRAP;
    int32_t tex_clamp_t = GR_TEXTURECLAMP_WRAP;
    int32_t tex_mipmap_mode = GR_MIPMAP_DISABLE;
    int32_t tex_lod_blend = 0;
    int32_t tex_lod_bias = 0;               // 8.8 fixed, in levels
    int32_t tex_ncc_table = GR_NCCTABLE_NCC0;
    // Texture source (grTexSource); valid once a correct source was given.
    int32_t tex_source_valid = 0;
    uint32_t tex_base = 0;
    uint32_t tex_even_odd = GR_MIPMAPLEVELMASK_BOTH;
    int32_t tex_small_lod = GR_LOD_1;
    int32_t tex_large_lod = GR_LOD_256;
    int32_t tex_aspect = GR_ASPECT_1x1;
    int32_t tex_format = GR_TEXFMT_RGB_565;
    // Screen origin (grSstOrigin): GR_ORIGIN_LOWER_LEFT puts y = 0 on the bottom row.
    int32_t origin = GR_ORIGIN_UPPER_LEFT;
    // Colour-buffer writes (grColorMask); alpha planes are kept as asked, the
    // board has none.
    int32_t rgb_write = 1, alpha_write = 0;
    // Bit 7 of the texel's alpha picks the colour unit's local input
    // (grAlphaControlsITRGBLighting): set the constant colour, clear iterated.
    int32_t alpha_controls_itrgb = 0;
    // The *_DELTA0 colour presets: the iterated colour is the flat colour of
    // grConstantColorValue4 (0..255 per channel), whatever the vertices hold.
    int32_t cc_delta0 = 0;
    float delta0_r = 0, delta0_g = 0, delta0_b = 0, delta0_a = 0;
    uint32_t stw_hint = 0;                  // GR_STWHINT_* bits of grHints
    // Detail factor of the texture unit (grTexDetailControl): bias in levels,
    // scale as a shift, maximum 0..255.
    int32_t tex_detail_bias = 0, tex_detail_scale = 1, tex_detail_max = 255;
    // Multi-base addressing (grTexMultibase / grTexMultibaseAddress): the
    // addresses of the level groups 256, 128, 64 and 32..1.
    int32_t tex_multibase = 0;
    uint32_t tex_multibase_address[4] = {};
    // Linear-frame-buffer writes: the alpha and depth of formats without
    // them (grLfbConstantAlpha / grLfbConstantDepth) and the byte and word
    // order of 32-bit writes (grLfbWriteColorSwizzle).
    int32_t lfb_constant_alpha = 0xFF, lfb_constant_depth = 0;
    int32_t lfb_swizzle_bytes = 0, lfb_swap_words = 0;
};

constexpr uint32_t GL_LIVE = 0xFFFFFFFFu;

constexpr uint32_t GL_Field(uint32_t word, unsigned shift, unsigned bits)
{
    return (word >> shift) & ((1u << bits) - 1u);
}

// Word 0: colour path.
//   0-3 colour function (0..9, 10 = 0x10)  4-7 colour factor  8-9 colour local
//   10-11 colour other  12 colour invert
//   13-16 alpha function  17-20 alpha factor  21-22 alpha local  23-24 alpha other
//   25 alpha invert  26-27 texture: 0 none (texel 0), 1 texel as is, 2 through the texture combine
//   28 the texel's alpha picks the colour unit's local input (grAlphaControlsITRGBLighting)
struct GLColorPath {
    uint32_t v;
    constexpr uint32_t cc_function() const { return GL_Field(v, 0, 4); }
    constexpr uint32_t cc_factor() const { return GL_Field(v, 4, 4); }
    constexpr uint32_t cc_local() const { return GL_Field(v, 8, 2); }
    constexpr uint32_t cc_other() const { return GL_Field(v, 10, 2); }
    constexpr bool cc_invert() const { return GL_Field(v, 12, 1) != 0; }
    constexpr uint32_t ac_function() const { return GL_Field(v, 13, 4); }
    constexpr uint32_t ac_factor() const { return GL_Field(v, 17, 4); }
    constexpr uint32_t ac_local() const { return GL_Field(v, 21, 2); }
    constexpr uint32_t ac_other() const { return GL_Field(v, 23, 2); }
    constexpr bool ac_invert() const { return GL_Field(v, 25, 1) != 0; }
    constexpr uint32_t texture() const { return GL_Field(v, 26, 2); }
    constexpr bool local_by_texture_alpha() const { return GL_Field(v, 28, 1) != 0; }
};

// Word 1: per-pixel operations.
//   0-2 depth mode (GR_DEPTHBUFFER_*, 0 off)  3-5 depth function  6 depth write
//   7-9 alpha test function (7 no test)  10 chroma key  11-12 fog mode
//   13-14 fog flags (1 MULT2, 2 ADD2)  15-18 blend source factor
//   19-22 blend destination factor  23-24 dither (GR_DITHER_*)
//   25 a combine unit reads the depth value  26 no colour write (grColorMask)
//   27 the aux buffer holds alpha planes  28 alpha blend source ONE (else ZERO)
//   29 alpha blend destination ONE (else ZERO)
struct GLPixelOps {
    uint32_t v;
    constexpr uint32_t depth_mode() const { return GL_Field(v, 0, 3); }
    constexpr uint32_t depth_function() const { return GL_Field(v, 3, 3); }
    constexpr bool depth_write() const { return GL_Field(v, 6, 1) != 0; }
    constexpr uint32_t alpha_function() const { return GL_Field(v, 7, 3); }
    constexpr bool chroma() const { return GL_Field(v, 10, 1) != 0; }
    constexpr uint32_t fog_mode() const { return GL_Field(v, 11, 2); }
    constexpr uint32_t fog_flags() const { return GL_Field(v, 13, 2); }
    constexpr uint32_t blend_sf() const { return GL_Field(v, 15, 4); }
    constexpr uint32_t blend_df() const { return GL_Field(v, 19, 4); }
    constexpr uint32_t dither() const { return GL_Field(v, 23, 2); }
    constexpr bool depth_value_read() const { return GL_Field(v, 25, 1) != 0; }
    constexpr bool no_colour_write() const { return GL_Field(v, 26, 1) != 0; }
    constexpr bool alpha_planes() const { return GL_Field(v, 27, 1) != 0; }
    constexpr bool alpha_sf_one() const { return GL_Field(v, 28, 1) != 0; }
    constexpr bool alpha_df_one() const { return GL_Field(v, 29, 1) != 0; }
    constexpr bool blending() const { return !(blend_sf() == GR_BLEND_ONE && blend_df() == GR_BLEND_ZERO); }
    constexpr bool needs_depth() const { return depth_mode() != 0 || depth_value_read() || fog_mode() == GR_FOG_WITH_ITERATED_Z; }
};

// Word 2: texture unit (zero while no texel is needed).
//   0-3 format (reduced to 0: the routine reads decoded texels)  4 minification bilinear  5 magnification bilinear  6 clamp s
//   7 clamp t  8-9 mipmap mode  10 the per-pixel level of detail is computed
struct GLTexMode {
    uint32_t v;
    constexpr uint32_t format() const { return GL_Field(v, 0, 4); }
    constexpr bool min_bilinear() const { return GL_Field(v, 4, 1) != 0; }
    constexpr bool mag_bilinear() const { return GL_Field(v, 5, 1) != 0; }
    constexpr bool clamp_s() const { return GL_Field(v, 6, 1) != 0; }
    constexpr bool clamp_t() const { return GL_Field(v, 7, 1) != 0; }
    constexpr uint32_t mipmap() const { return GL_Field(v, 8, 2); }
    constexpr bool lod() const { return GL_Field(v, 10, 1) != 0; }
};

struct GLWords {
    uint32_t w0 = 0, w1 = 0, w2 = 0;
    constexpr bool operator==(const GLWords&) const = default;
};

// What a combine function reads (functions as stored in the words, 0..10).
constexpr bool GL_FnUsesOther(uint32_t f) { return f >= 3 && f <= 8; }
constexpr bool GL_FnUsesFactor(uint32_t f) { return f >= 3; }
constexpr bool GL_FnSubtractsLocal(uint32_t f) { return f >= 6; }
constexpr bool GL_FnAddsLocal(uint32_t f) { return f == 1 || f == 4 || f == 7 || f == 9; }
constexpr bool GL_FnAddsLocalAlpha(uint32_t f) { return f == 2 || f == 5 || f == 8 || f == 10; }
constexpr bool GL_FnUsesLocal(uint32_t f) { return GL_FnAddsLocal(f) || GL_FnSubtractsLocal(f); }
constexpr uint32_t GL_StoredFunction(int32_t f) { return f == 0x10 ? 10u : uint32_t(f); }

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

// The gu / grTexCombineFunction presets as the low-level combine settings
// they stand for. Each returns false (and changes nothing) for an unknown code.
constexpr bool GL_ColorCombinePreset(GLRenderState& s, int32_t fnc)
{
    int32_t f = 0, fac = 0, loc = 0, oth = 0, inv = 0;
    switch (fnc) {
    case GR_COLORCOMBINE_ZERO:
        f = GR_COMBINE_FUNCTION_ZERO, fac = GR_COMBINE_FACTOR_NONE, loc = GR_COMBINE_LOCAL_NONE, oth = GR_COMBINE_OTHER_NONE;
        break;
    case GR_COLORCOMBINE_CCRGB:
        f = GR_COMBINE_FUNCTION_LOCAL, fac = GR_COMBINE_FACTOR_NONE, loc = GR_COMBINE_LOCAL_CONSTANT, oth = GR_COMBINE_OTHER_NONE;
        break;
    case GR_COLORCOMBINE_ITRGB:
    case GR_COLORCOMBINE_ITRGB_DELTA0:
        f = GR_COMBINE_FUNCTION_LOCAL, fac = GR_COMBINE_FACTOR_NONE, loc = GR_COMBINE_LOCAL_ITERATED, oth = GR_COMBINE_OTHER_NONE;
        break;
    case GR_COLORCOMBINE_DECAL_TEXTURE:
        f = GR_COMBINE_FUNCTION_SCALE_OTHER, fac = GR_COMBINE_FACTOR_ONE, loc = GR_COMBINE_LOCAL_NONE, oth = GR_COMBINE_OTHER_TEXTURE;
        break;
    case GR_COLORCOMBINE_TEXTURE_TIMES_CCRGB:
        f = GR_COMBINE_FUNCTION_SCALE_OTHER, fac = GR_COMBINE_FACTOR_LOCAL, loc = GR_COMBINE_LOCAL_CONSTANT, oth = GR_COMBINE_OTHER_TEXTURE;
        break;
    case GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB:
    case GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB_DELTA0:
        f = GR_COMBINE_FUNCTION_SCALE_OTHER, fac = GR_COMBINE_FACTOR_LOCAL, loc = GR_COMBINE_LOCAL_ITERATED, oth = GR_COMBINE_OTHER_TEXTURE;
        break;
    case GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB_ADD_ALPHA:
        f = GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL_ALPHA, fac = GR_COMBINE_FACTOR_LOCAL, loc = GR_COMBINE_LOCAL_ITERATED, oth = GR_COMBINE_OTHER_TEXTURE;
        break;
    case GR_COLORCOMBINE_TEXTURE_TIMES_ALPHA:
        f = GR_COMBINE_FUNCTION_SCALE_OTHER, fac = GR_COMBINE_FACTOR_LOCAL_ALPHA, loc = GR_COMBINE_LOCAL_NONE, oth = GR_COMBINE_OTHER_TEXTURE;
        break;
    case GR_COLORCOMBINE_TEXTURE_TIMES_ALPHA_ADD_ITRGB:
        f = GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL, fac = GR_COMBINE_FACTOR_LOCAL_ALPHA, loc = GR_COMBINE_LOCAL_ITERATED, oth = GR_COMBINE_OTHER_TEXTURE;
        break;
    case GR_COLORCOMBINE_TEXTURE_ADD_ITRGB:
        f = GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL, fac = GR_COMBINE_FACTOR_ONE, loc = GR_COMBINE_LOCAL_ITERATED, oth = GR_COMBINE_OTHER_TEXTURE;
        break;
    case GR_COLORCOMBINE_TEXTURE_SUB_ITRGB:
        f = GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL, fac = GR_COMBINE_FACTOR_ONE, loc = GR_COMBINE_LOCAL_ITERATED, oth = GR_COMBINE_OTHER_TEXTURE;
        break;
    case GR_COLORCOMBINE_CCRGB_BLEND_ITRGB_ON_TEXALPHA:
        f = GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL, fac = GR_COMBINE_FACTOR_TEXTURE_ALPHA, loc = GR_COMBINE_LOCAL_ITERATED, oth = GR_COMBINE_OTHER_CONSTANT;
        break;
    case GR_COLORCOMBINE_DIFF_SPEC_A:
        f = GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL, fac = GR_COMBINE_FACTOR_LOCAL_ALPHA, loc = GR_COMBINE_LOCAL_ITERATED, oth = GR_COMBINE_OTHER_TEXTURE;
        break;
    case GR_COLORCOMBINE_DIFF_SPEC_B:
        f = GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL_ALPHA, fac = GR_COMBINE_FACTOR_LOCAL, loc = GR_COMBINE_LOCAL_ITERATED, oth = GR_COMBINE_OTHER_TEXTURE;
        break;
    case GR_COLORCOMBINE_ONE:
        f = GR_COMBINE_FUNCTION_ZERO, fac = GR_COMBINE_FACTOR_NONE, loc = GR_COMBINE_LOCAL_NONE, oth = GR_COMBINE_OTHER_NONE, inv = 1;
        break;
    default: return false;
    }
    s.cc_function = f, s.cc_factor = fac, s.cc_local = loc, s.cc_other = oth, s.cc_invert = inv;
    s.cc_delta0 = fnc == GR_COLORCOMBINE_ITRGB_DELTA0 || fnc == GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB_DELTA0 ? 1 : 0;
    return true;
}

constexpr bool GL_AlphaSourcePreset(GLRenderState& s, int32_t mode)
{
    int32_t f = 0, fac = 0, loc = 0, oth = 0;
    switch (mode) {
    case GR_ALPHASOURCE_CC_ALPHA:
        f = GR_COMBINE_FUNCTION_LOCAL, fac = GR_COMBINE_FACTOR_NONE, loc = GR_COMBINE_LOCAL_CONSTANT, oth = GR_COMBINE_OTHER_NONE;
        break;
    case GR_ALPHASOURCE_ITERATED_ALPHA:
        f = GR_COMBINE_FUNCTION_LOCAL, fac = GR_COMBINE_FACTOR_NONE, loc = GR_COMBINE_LOCAL_ITERATED, oth = GR_COMBINE_OTHER_NONE;
        break;
    case GR_ALPHASOURCE_TEXTURE_ALPHA:
        f = GR_COMBINE_FUNCTION_SCALE_OTHER, fac = GR_COMBINE_FACTOR_ONE, loc = GR_COMBINE_LOCAL_NONE, oth = GR_COMBINE_OTHER_TEXTURE;
        break;
    case GR_ALPHASOURCE_TEXTURE_ALPHA_TIMES_ITERATED_ALPHA:
        f = GR_COMBINE_FUNCTION_SCALE_OTHER, fac = GR_COMBINE_FACTOR_LOCAL, loc = GR_COMBINE_LOCAL_ITERATED, oth = GR_COMBINE_OTHER_TEXTURE;
        break;
    default: return false;
    }
    s.ac_function = f, s.ac_factor = fac, s.ac_local = loc, s.ac_other = oth, s.ac_invert = 0;
    return true;
}

constexpr bool GL_TexCombinePreset(GLRenderState& s, int32_t fnc)
{
    int32_t rf = 0, rfac = 0, af = 0, afac = 0, inv = 0;
    switch (fnc) {
    case GR_TEXTURECOMBINE_ZERO: rf = af = GR_COMBINE_FUNCTION_ZERO, rfac = afac = GR_COMBINE_FACTOR_NONE; break;
    case GR_TEXTURECOMBINE_DECAL: rf = af = GR_COMBINE_FUNCTION_LOCAL, rfac = afac = GR_COMBINE_FACTOR_NONE; break;
    case GR_TEXTURECOMBINE_OTHER: rf = af = GR_COMBINE_FUNCTION_SCALE_OTHER, rfac = afac = GR_COMBINE_FACTOR_ONE; break;
    case GR_TEXTURECOMBINE_ADD: rf = af = GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL, rfac = afac = GR_COMBINE_FACTOR_ONE; break;
    case GR_TEXTURECOMBINE_MULTIPLY:
        rf = af = GR_COMBINE_FUNCTION_SCALE_OTHER, rfac = GR_COMBINE_FACTOR_LOCAL, afac = GR_COMBINE_FACTOR_LOCAL_ALPHA;
        break;
    case GR_TEXTURECOMBINE_SUBTRACT: rf = af = GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL, rfac = afac = GR_COMBINE_FACTOR_ONE; break;
    case GR_TEXTURECOMBINE_DETAIL: rf = af = GR_COMBINE_FUNCTION_BLEND, rfac = afac = GR_COMBINE_FACTOR_ONE_MINUS_DETAIL_FACTOR; break;
    case GR_TEXTURECOMBINE_DETAIL_OTHER: rf = af = GR_COMBINE_FUNCTION_BLEND, rfac = afac = GR_COMBINE_FACTOR_DETAIL_FACTOR; break;
    case GR_TEXTURECOMBINE_TRILINEAR_ODD: rf = af = GR_COMBINE_FUNCTION_BLEND, rfac = afac = GR_COMBINE_FACTOR_ONE_MINUS_LOD_FRACTION; break;
    case GR_TEXTURECOMBINE_TRILINEAR_EVEN: rf = af = GR_COMBINE_FUNCTION_BLEND, rfac = afac = GR_COMBINE_FACTOR_LOD_FRACTION; break;
    case GR_TEXTURECOMBINE_ONE: rf = af = GR_COMBINE_FUNCTION_ZERO, rfac = afac = GR_COMBINE_FACTOR_NONE, inv = 1; break;
    default: return false;
    }
    s.tc_rgb_function = rf, s.tc_rgb_factor = rfac, s.tc_alpha_function = af, s.tc_alpha_factor = afac;
    s.tc_rgb_invert = s.tc_alpha_invert = inv;
    return true;
}
