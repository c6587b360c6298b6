// base/gl_state.h: the board's render state and the layout of its normalised
// state words, with their field accessors.
//
// GLRenderState holds every render setting an application sets through the
// Glide calls (combine units, blending, tests, depth, fog, clip window, render
// buffer, texture-unit modes and texture source). It is plain data: it is what
// grGlideGetState saves and grGlideSetState restores. Tables (palette, NCC,
// fog table) and texture memory are not part of it.
//
// Before drawing, the state is reduced to three normalised 32-bit words
// (GLWords, by GL_NormaliseState in draw/gl_normalise.h): settings that
// cannot change a pixel in the current mode are cleared, so that states that
// draw alike give equal words. The span routine (draw/gl_span.h) is a
// template over these words; the words are also the key that picks a
// specialised routine (draw/gl_spanselect.cpp). GL_LIVE in place of a word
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
