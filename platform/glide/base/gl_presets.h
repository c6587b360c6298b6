// base/gl_presets.h: the combine presets of guColorCombineFunction,
// guAlphaSource and grTexCombineFunction as the low-level combine settings
// of the render state they stand for. constexpr: the profiles of the span
// routines (draw/gl_spanprofiles.h) are built from them at compile time.
#pragma once

#include "gl_state.h"

#include <cstdint>

// The gu / grTexCombineFunction presets as the low-level combine settings
// they stand for. Each returns false (and changes nothing) for an unknown code.
constexpr bool GL_ColorCombinePreset(GLRenderState& s, int32_t fnc)
{
    // The settings gather in locals first, so an unknown code can leave through the default case
    // before any field of s has been written.
    int32_t f = 0, fac = 0, loc = 0, oth = 0, inv = 0;
    switch (fnc) {
    case GR_COLORCOMBINE_ZERO:
        f = GR_COMBINE_FUNCTION_ZERO, fac = GR_COMBINE_FACTOR_NONE, loc = GR_COMBINE_LOCAL_NONE, oth = GR_COMBINE_OTHER_NONE;
        break;
    case GR_COLORCOMBINE_CCRGB:
        f = GR_COMBINE_FUNCTION_LOCAL, fac = GR_COMBINE_FACTOR_NONE, loc = GR_COMBINE_LOCAL_CONSTANT, oth = GR_COMBINE_OTHER_NONE;
        break;
    // Both codes give the same combine settings; they differ only in cc_delta0, set after the
    // switch, which swaps the vertices' colour for the flat one.
    case GR_COLORCOMBINE_ITRGB:
    case GR_COLORCOMBINE_ITRGB_DELTA0:
        f = GR_COMBINE_FUNCTION_LOCAL, fac = GR_COMBINE_FACTOR_NONE, loc = GR_COMBINE_LOCAL_ITERATED, oth = GR_COMBINE_OTHER_NONE;
        break;
    case GR_COLORCOMBINE_DECAL_TEXTURE:
        f = GR_COMBINE_FUNCTION_SCALE_OTHER, fac = GR_COMBINE_FACTOR_ONE, loc = GR_COMBINE_LOCAL_NONE, oth = GR_COMBINE_OTHER_TEXTURE;
        break;
    // SCALE_OTHER adds no local term, but the local input still matters here because the factor
    // reads it: the result is texel times constant colour, channel by channel.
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
    // The factor is the local alpha, which the alpha unit's own local setting selects, so the
    // result also depends on ac_local, a field this function leaves alone.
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
    // Works out as (constant - iterated) * texture alpha + iterated: texture alpha 0 gives the
    // iterated colour, full alpha gives the constant colour.
    case GR_COLORCOMBINE_CCRGB_BLEND_ITRGB_ON_TEXALPHA:
        f = GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL, fac = GR_COMBINE_FACTOR_TEXTURE_ALPHA, loc = GR_COMBINE_LOCAL_ITERATED, oth = GR_COMBINE_OTHER_CONSTANT;
        break;
    // Same settings as TEXTURE_TIMES_ALPHA_ADD_ITRGB; likewise DIFF_SPEC_B below matches
    // TEXTURE_TIMES_ITRGB_ADD_ALPHA. A change to one of a pair has to be made to the other if they
    // are to keep drawing alike.
    case GR_COLORCOMBINE_DIFF_SPEC_A:
        f = GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL, fac = GR_COMBINE_FACTOR_LOCAL_ALPHA, loc = GR_COMBINE_LOCAL_ITERATED, oth = GR_COMBINE_OTHER_TEXTURE;
        break;
    case GR_COLORCOMBINE_DIFF_SPEC_B:
        f = GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL_ALPHA, fac = GR_COMBINE_FACTOR_LOCAL, loc = GR_COMBINE_LOCAL_ITERATED, oth = GR_COMBINE_OTHER_TEXTURE;
        break;
    // There is no function that yields one, so the zero output is inverted: 0 becomes 255 in each
    // channel.
    case GR_COLORCOMBINE_ONE:
        f = GR_COMBINE_FUNCTION_ZERO, fac = GR_COMBINE_FACTOR_NONE, loc = GR_COMBINE_LOCAL_NONE, oth = GR_COMBINE_OTHER_NONE, inv = 1;
        break;
    default: return false;
    }
    // The invert flag is written for every known code, so the inversion left by an earlier ONE
    // preset does not carry over into the next one.
    s.cc_function = f, s.cc_factor = fac, s.cc_local = loc, s.cc_other = oth, s.cc_invert = inv;
    // Recomputed on each success, so choosing an ordinary preset ends the flat colour mode. The
    // delta0_* colour itself is not touched here.
    s.cc_delta0 = fnc == GR_COLORCOMBINE_ITRGB_DELTA0 || fnc == GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB_DELTA0 ? 1 : 0;
    return true;
}

// Works like the colour preset but writes only the ac_* fields, so the colour unit keeps its
// settings. No mode here inverts, hence the constant 0 for ac_invert.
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
    // In the alpha unit the LOCAL factor is the local alpha, so iterated alpha scales texture
    // alpha: half of each gives about a quarter.
    case GR_ALPHASOURCE_TEXTURE_ALPHA_TIMES_ITERATED_ALPHA:
        f = GR_COMBINE_FUNCTION_SCALE_OTHER, fac = GR_COMBINE_FACTOR_LOCAL, loc = GR_COMBINE_LOCAL_ITERATED, oth = GR_COMBINE_OTHER_TEXTURE;
        break;
    default: return false;
    }
    s.ac_function = f, s.ac_factor = fac, s.ac_local = loc, s.ac_other = oth, s.ac_invert = 0;
    return true;
}

// Sets colour and alpha of the texture unit separately. The state has no local or other selector
// for this unit: local is its own texel and other is the input from the upstream unit.
constexpr bool GL_TexCombinePreset(GLRenderState& s, int32_t fnc)
{
    int32_t rf = 0, rfac = 0, af = 0, afac = 0, inv = 0;
    switch (fnc) {
    case GR_TEXTURECOMBINE_ZERO: rf = af = GR_COMBINE_FUNCTION_ZERO, rfac = afac = GR_COMBINE_FACTOR_NONE; break;
    case GR_TEXTURECOMBINE_DECAL: rf = af = GR_COMBINE_FUNCTION_LOCAL, rfac = afac = GR_COMBINE_FACTOR_NONE; break;
    case GR_TEXTURECOMBINE_OTHER: rf = af = GR_COMBINE_FUNCTION_SCALE_OTHER, rfac = afac = GR_COMBINE_FACTOR_ONE; break;
    case GR_TEXTURECOMBINE_ADD: rf = af = GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL, rfac = afac = GR_COMBINE_FACTOR_ONE; break;
    // The one preset whose two factors differ: colour is scaled by the local colour, alpha by the
    // local alpha.
    case GR_TEXTURECOMBINE_MULTIPLY:
        rf = af = GR_COMBINE_FUNCTION_SCALE_OTHER, rfac = GR_COMBINE_FACTOR_LOCAL, afac = GR_COMBINE_FACTOR_LOCAL_ALPHA;
        break;
    case GR_TEXTURECOMBINE_SUBTRACT: rf = af = GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL, rfac = afac = GR_COMBINE_FACTOR_ONE; break;
    case GR_TEXTURECOMBINE_DETAIL: rf = af = GR_COMBINE_FUNCTION_BLEND, rfac = afac = GR_COMBINE_FACTOR_ONE_MINUS_DETAIL_FACTOR; break;
    case GR_TEXTURECOMBINE_DETAIL_OTHER: rf = af = GR_COMBINE_FUNCTION_BLEND, rfac = afac = GR_COMBINE_FACTOR_DETAIL_FACTOR; break;
    // BLEND computes factor * (other - local) + local, so this preset and TRILINEAR_EVEN mirror
    // each other. With a level-of-detail fraction of 0.25, this one gives 0.75 other + 0.25 local
    // and the even one 0.25 other + 0.75 local.
    case GR_TEXTURECOMBINE_TRILINEAR_ODD: rf = af = GR_COMBINE_FUNCTION_BLEND, rfac = afac = GR_COMBINE_FACTOR_ONE_MINUS_LOD_FRACTION; break;
    case GR_TEXTURECOMBINE_TRILINEAR_EVEN: rf = af = GR_COMBINE_FUNCTION_BLEND, rfac = afac = GR_COMBINE_FACTOR_LOD_FRACTION; break;
    case GR_TEXTURECOMBINE_ONE: rf = af = GR_COMBINE_FUNCTION_ZERO, rfac = afac = GR_COMBINE_FACTOR_NONE, inv = 1; break;
    default: return false;
    }
    s.tc_rgb_function = rf, s.tc_rgb_factor = rfac, s.tc_alpha_function = af, s.tc_alpha_factor = afac;
    // One flag serves both halves, and as it is 0 for all codes but ONE, any other preset clears
    // an earlier inversion.
    s.tc_rgb_invert = s.tc_alpha_invert = inv;
    return true;
}
