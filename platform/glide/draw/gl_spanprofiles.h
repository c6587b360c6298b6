// draw/gl_spanprofiles.h: the render states that get a specialised span routine,
// and the table of routines built from them (gl_spanselect.cpp builds it for
// the basic instruction set, gl_spanwide.cpp for AVX2).
//
// Each profile is a render state as an application sets it (the standing
// state of a w-buffered, bilinear, mipmapped 3D scene, changed by one
// material's settings), reduced by GL_NormaliseState to the words that key
// it. A profile either fixes all three words or leaves the texture word live
// (any filter, clamp and mipmap mode; the texel format never matters, texels
// are read decoded). The table holds one routine per profile, in profile
// order, and the generic routine (all words live) last.
#pragma once

#include "base/gl_presets.h"
#include "gl_draw.h"
#include "gl_normalise.h"
#include "gl_span.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

struct GLProfile {
    GLWords words;
    bool texture_live = false;
};

constexpr GLRenderState StandingState()
{
    GLRenderState s{};
    s.tex_mipmap_mode = GR_MIPMAP_NEAREST_DITHER;
    s.tex_min_filter = GR_TEXTUREFILTER_BILINEAR;
    s.tex_mag_filter = GR_TEXTUREFILTER_BILINEAR;
    s.tex_clamp_s = GR_TEXTURECLAMP_WRAP;
    s.tex_clamp_t = GR_TEXTURECLAMP_WRAP;
    s.depth_mode = GR_DEPTHBUFFER_WBUFFER;
    s.depth_function = GR_CMP_LESS;
    s.depth_mask = 1;
    s.dither_mode = GR_DITHER_4x4;
    s.alpha_test_function = GR_CMP_ALWAYS;
    s.blend_rgb_sf = GR_BLEND_ONE;
    s.blend_rgb_df = GR_BLEND_ZERO;
    return s;
}

constexpr void KeyedAlpha(GLRenderState& s)
{
    s.alpha_ref = 1;
    s.alpha_test_function = GR_CMP_GREATER;
    s.ac_function = GR_COMBINE_FUNCTION_BLEND;
    s.ac_factor = GR_COMBINE_FACTOR_ONE;
    s.ac_local = GR_COMBINE_LOCAL_CONSTANT;
    s.ac_other = GR_COMBINE_OTHER_TEXTURE;
}

constexpr void SourceAlphaBlend(GLRenderState& s)
{
    s.blend_rgb_sf = GR_BLEND_SRC_ALPHA;
    s.blend_rgb_df = GR_BLEND_ONE_MINUS_SRC_ALPHA;
}

// Materials drawn without a texture.
enum class Plain { gouraud, gouraud_no_depth, constant, constant_no_depth };
constexpr Plain kPlain[] = {Plain::gouraud, Plain::gouraud_no_depth, Plain::constant, Plain::constant_no_depth};

constexpr GLRenderState PlainState(Plain p)
{
    GLRenderState s = StandingState();
    const bool constant = p == Plain::constant || p == Plain::constant_no_depth;
    GL_ColorCombinePreset(s, constant ? GR_COLORCOMBINE_CCRGB : GR_COLORCOMBINE_ITRGB);
    if (p == Plain::gouraud_no_depth || p == Plain::constant_no_depth) s.depth_mode = GR_DEPTHBUFFER_DISABLE;
    return s;
}

// Materials drawn with a texture.
// keyed_constant: a texture's alpha keys a constant colour (2D text and
// glyph-like images), drawn over the scene with or without depth.
enum class Textured {
    decal, modulated, keyed_decal, keyed_modulated, translucent, keyed_translucent, additive, sprite, keyed_sprite,
    keyed_constant, keyed_constant_no_depth
};
constexpr Textured kTextured[] = {Textured::decal, Textured::modulated, Textured::keyed_decal,
                                  Textured::keyed_modulated, Textured::translucent, Textured::keyed_translucent,
                                  Textured::additive, Textured::sprite, Textured::keyed_sprite,
                                  Textured::keyed_constant, Textured::keyed_constant_no_depth};

constexpr GLRenderState TexturedState(Textured t, int32_t format)
{
    GLRenderState s = StandingState();
    GL_TexCombinePreset(s, GR_TEXTURECOMBINE_DECAL);
    const bool modulated = t == Textured::modulated || t == Textured::keyed_modulated;
    GL_ColorCombinePreset(s, modulated ? GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB : GR_COLORCOMBINE_DECAL_TEXTURE);
    switch (t) {
    case Textured::keyed_decal:
    case Textured::keyed_modulated:
        KeyedAlpha(s);
        SourceAlphaBlend(s);
        break;
    case Textured::translucent:
        GL_AlphaSourcePreset(s, GR_ALPHASOURCE_ITERATED_ALPHA);
        SourceAlphaBlend(s);
        break;
    case Textured::keyed_translucent:
        KeyedAlpha(s);
        GL_AlphaSourcePreset(s, GR_ALPHASOURCE_TEXTURE_ALPHA_TIMES_ITERATED_ALPHA);
        SourceAlphaBlend(s);
        break;
    case Textured::additive:
        GL_AlphaSourcePreset(s, GR_ALPHASOURCE_ITERATED_ALPHA);
        s.blend_rgb_sf = GR_BLEND_SRC_ALPHA;
        s.blend_rgb_df = GR_BLEND_ONE;
        break;
    case Textured::keyed_sprite:
        s.chroma_mode = GR_CHROMAKEY_ENABLE;
        s.depth_mode = GR_DEPTHBUFFER_DISABLE;
        break;
    case Textured::sprite: s.depth_mode = GR_DEPTHBUFFER_DISABLE; break;
    case Textured::keyed_constant:
    case Textured::keyed_constant_no_depth:
        GL_ColorCombinePreset(s, GR_COLORCOMBINE_CCRGB);
        KeyedAlpha(s);
        SourceAlphaBlend(s);
        if (t == Textured::keyed_constant_no_depth) s.depth_mode = GR_DEPTHBUFFER_DISABLE;
        break;
    default: break;
    }
    s.tex_format = format;
    return s;
}

// Textures with one level (palettised ones often) reduce to other words than
// mipmapped ones.
constexpr bool kSingleLevel[] = {false, true};

constexpr size_t kProfileCount = std::size(kPlain) + std::size(kTextured) * (std::size(kSingleLevel) + 1);

constexpr std::array<GLProfile, kProfileCount> BuildProfiles()
{
    std::array<GLProfile, kProfileCount> out{};
    size_t n = 0;
    GLBoardFacts facts{};
    for (Plain p : kPlain) out[n++] = GLProfile{GL_NormaliseState(PlainState(p), facts), false};
    for (Textured t : kTextured) {
        for (bool single : kSingleLevel) {
            GLBoardFacts ff = facts;
            ff.single_level = single;
            out[n++] = GLProfile{GL_NormaliseState(TexturedState(t, GR_TEXFMT_RGB_565), ff), false};
        }
    }
    for (Textured t : kTextured)
        out[n++] = GLProfile{GL_NormaliseState(TexturedState(t, GR_TEXFMT_RGB_565), facts), true};
    return out;
}

constexpr std::array<GLProfile, kProfileCount> kProfiles = BuildProfiles();

using GLSpanTable = std::array<GLSpanFn, kProfileCount + 1>;

template <size_t I>
constexpr GLSpanFn ProfileSpan()
{
    constexpr GLProfile p = kProfiles[I];
    return &GL_SpanRoutine<p.words.w0, p.words.w1, p.texture_live ? GL_LIVE : p.words.w2>;
}

template <size_t... I>
constexpr GLSpanTable MakeSpans(std::index_sequence<I...>)
{
    return {ProfileSpan<I>()..., &GL_SpanRoutine<GL_LIVE, GL_LIVE, GL_LIVE>};
}

// The table of this file's instruction set.
constexpr GLSpanTable kSpanTable = MakeSpans(std::make_index_sequence<kProfileCount>{});

} // namespace
