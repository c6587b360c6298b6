// api/gl_modes.cpp: the render settings beyond the combine units, tests, depth
// and fog of gl_setters.cpp: the screen origin (grSstOrigin), the colour mask
// (grColorMask), the flat colour of the *_DELTA0 colour presets
// (grConstantColorValue4), the texture alpha's choice of the local colour
// (grAlphaControlsITRGBLighting) and the frame-buffer write constants and
// byte order (grLfbConstantAlpha, grLfbConstantDepth, grLfbWriteColorSwizzle),
// all of them part of the saved state (grGlideGetState); and the video
// output's gamma (grGammaCorrectionValue, host/gl_gamma.h), which is not.
#include "board/gl_board.h"
#include "board/gl_context.h"
#include "host/gl_gamma.h"
#include "host/gl_host.h"

#include <cmath>

namespace {

float Channel(float v) { return std::isfinite(v) ? (v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v)) : 0.0f; }

} // namespace

extern "C" {

void FX_CALL grSstOrigin(GrOriginLocation_t origin)
{
    if (GL_Tracing()) GL_TraceLine("grSstOrigin(%d)", origin);
    if (origin != GR_ORIGIN_UPPER_LEFT && origin != GR_ORIGIN_LOWER_LEFT) {
        GL_Error("grSstOrigin", "unknown origin");
        return;
    }
    gl_board.rs.origin = origin;
    GL_MarkDirty();
}

void FX_CALL grColorMask(FxBool rgb, FxBool a)
{
    if (GL_Tracing()) GL_TraceLine("grColorMask(%d, %d)", rgb, a);
    gl_board.rs.rgb_write = rgb ? 1 : 0;
    gl_board.rs.alpha_write = a ? 1 : 0;
    GL_MarkDirty();
}

void FX_CALL grConstantColorValue4(float a, float r, float g, float b)
{
    if (GL_Tracing()) GL_TraceLine("grConstantColorValue4(%g, %g, %g, %g)", double(a), double(r), double(g), double(b));
    GLRenderState& s = gl_board.rs;
    s.delta0_a = Channel(a), s.delta0_r = Channel(r), s.delta0_g = Channel(g), s.delta0_b = Channel(b);
    GL_MarkDirty();
}

void FX_CALL grAlphaControlsITRGBLighting(FxBool enable)
{
    if (GL_Tracing()) GL_TraceLine("grAlphaControlsITRGBLighting(%d)", enable);
    gl_board.rs.alpha_controls_itrgb = enable ? 1 : 0;
    GL_MarkDirty();
}

void FX_CALL grLfbConstantAlpha(GrAlpha_t alpha)
{
    if (GL_Tracing()) GL_TraceLine("grLfbConstantAlpha(%u)", unsigned(alpha));
    gl_board.rs.lfb_constant_alpha = alpha;
}

void FX_CALL grLfbConstantDepth(FxU16 depth)
{
    if (GL_Tracing()) GL_TraceLine("grLfbConstantDepth(%u)", unsigned(depth));
    gl_board.rs.lfb_constant_depth = depth;
}

void FX_CALL grLfbWriteColorSwizzle(FxBool swizzleBytes, FxBool swapWords)
{
    if (GL_Tracing()) GL_TraceLine("grLfbWriteColorSwizzle(%d, %d)", swizzleBytes, swapWords);
    gl_board.rs.lfb_swizzle_bytes = swizzleBytes ? 1 : 0;
    gl_board.rs.lfb_swap_words = swapWords ? 1 : 0;
}

void FX_CALL grGammaCorrectionValue(float value)
{
    if (GL_Tracing()) GL_TraceLine("grGammaCorrectionValue(%g)", double(value));
    if (!(value > 0.0f) || !std::isfinite(value)) {
        GL_Error("grGammaCorrectionValue", "gamma must be a positive number");
        return;
    }
    GL_SetGamma(value);
}

} // extern "C"
