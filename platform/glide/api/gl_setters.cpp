// api/gl_setters.cpp: the render-state setters of the board (combine units and
// their presets, blending, alpha test, chroma key, dithering, depth, culling,
// fog), grGlideGetState / grGlideSetState and grDisableAllEffects.
//
// Every setter checks its arguments against Glide's ranges; a value outside
// them leaves the state unchanged and is recorded (GH_LastError). Colour words
// are converted from the open screen's colour format when they are set.
//
// GrState layout (ours): the bytes "GLST", a 32-bit version, then the
// GLRenderState record. Tables (palette, NCC, fog table) are not saved.
#include "base/gl_presets.h"
#include "base/gl_tables.h"
#include "board/gl_board.h"
#include "board/gl_context.h"
#include "board/gl_queue.h"
#include "host/gl_host.h"

#include <cmath>
#include <cstring>

namespace {

// The array holds exactly four characters with no terminator, so its size is 4, the version starts
// at byte 4 and the record at byte 8 of the saved state.
constexpr char kStateMagic[4] = {'G', 'L', 'S', 'T'};
// grGlideSetState accepts this exact number and no other. Raise it when the layout or meaning of
// GLRenderState changes, or an older saved record would be copied into the wrong fields.
constexpr uint32_t kStateVersion = 2;
// grGlideGetState copies the record to byte 8 of the caller's buffer with no check at run time, so
// this assertion is what stops a grown GLRenderState from running past the end of GrState.
static_assert(sizeof(kStateMagic) + sizeof(kStateVersion) + sizeof(GLRenderState) <= sizeof(GrState),
              "the render state must fit Glide's state record");

// Functions 0 to 9 and 0x10 pass, while the gap from 10 to 15 is refused. The setters and
// ValidState share these helpers, so a widened range applies to both at once.
bool ValidFunction(int32_t f) { return (f >= 0 && f <= 9) || f == 0x10; }
// Two separate runs are valid: 6 and 7 fall between them and are refused, as is anything from 14
// up.
bool ValidFactor(int32_t f) { return (f >= 0 && f <= 5) || (f >= 8 && f <= 0xD); }
bool ValidLocal(int32_t l) { return l >= 0 && l <= 2; }
bool ValidOther(int32_t o) { return o >= 0 && o <= 2; }
// The range test relies on the comparison constants being consecutive from GR_CMP_NEVER to
// GR_CMP_ALWAYS.
bool ValidCompare(int32_t c) { return c >= GR_CMP_NEVER && c <= GR_CMP_ALWAYS; }
bool ValidBlend(int32_t b) { return (b >= 0 && b <= 7) || b == GR_BLEND_ALPHA_SATURATE; }

// Returns the board's live record by reference, so an assignment through it changes the state at
// once. Check arguments before writing, because nothing here can roll a write back.
GLRenderState& State() { return gl_board.rs; }

bool ValidTexFormat(int32_t f) { return (f >= 0 && f <= 5) || (f >= 8 && f <= 14); }
// The setters store 0 or 1 for any FxBool, so another value in a restored record cannot have come
// from them.
bool Flag(int32_t v) { return v == 0 || v == 1; }

// A restored state must hold values the setters could have stored.
bool ValidState(const GLRenderState& s)
{
    const bool combine = ValidFunction(s.cc_function) && ValidFactor(s.cc_factor) && ValidLocal(s.cc_local) &&
                         ValidOther(s.cc_other) && ValidFunction(s.ac_function) && ValidFactor(s.ac_factor) &&
                         ValidLocal(s.ac_local) && ValidOther(s.ac_other) && ValidFunction(s.tc_rgb_function) &&
                         ValidFactor(s.tc_rgb_factor) && ValidFunction(s.tc_alpha_function) &&
                         ValidFactor(s.tc_alpha_factor) && Flag(s.cc_invert) && Flag(s.ac_invert) &&
                         Flag(s.tc_rgb_invert) && Flag(s.tc_alpha_invert);
    // These limits mirror the setters below: depth_bias spans what an FxI16 can carry, and the fog
    // mask is the one grFogMode applies. Change a setter's range and this test together, or a
    // state that was legally set will fail to restore.
    const bool pixel = ValidBlend(s.blend_rgb_sf) && ValidBlend(s.blend_rgb_df) && ValidBlend(s.blend_alpha_sf) &&
                       ValidBlend(s.blend_alpha_df) && ValidCompare(s.alpha_test_function) && s.alpha_ref >= 0 &&
                       s.alpha_ref <= 255 && Flag(s.chroma_mode) && s.dither_mode >= 0 && s.dither_mode <= 2 &&
                       s.depth_mode >= 0 && s.depth_mode <= 4 && ValidCompare(s.depth_function) &&
                       Flag(s.depth_mask) && s.depth_bias >= -32768 && s.depth_bias <= 32767 && s.cull_mode >= 0 &&
                       s.cull_mode <= 2 && (s.fog_mode & ~(0x3 | GR_FOG_MULT2 | GR_FOG_ADD2)) == 0 &&
                       Flag(s.render_buffer);
    // Bounding tex_large_lod below, tex_small_lod above and requiring large <= small keeps both
    // inside the LOD range. The base address is compared with the board's texture memory size only
    // when a source is set, since otherwise it has no texture to point at.
    const bool texture = Flag(s.tex_min_filter) && Flag(s.tex_mag_filter) && Flag(s.tex_clamp_s) &&
                         Flag(s.tex_clamp_t) && s.tex_mipmap_mode >= 0 && s.tex_mipmap_mode <= 2 &&
                         Flag(s.tex_lod_blend) && s.tex_lod_bias >= -8 * 256 && s.tex_lod_bias <= 8 * 256 &&
                         Flag(s.tex_ncc_table) && Flag(s.tex_source_valid) && s.tex_large_lod >= 0 &&
                         s.tex_small_lod <= GR_LOD_1 && s.tex_large_lod <= s.tex_small_lod && s.tex_aspect >= 0 &&
                         s.tex_aspect <= GR_ASPECT_1x8 && ValidTexFormat(s.tex_format) &&
                         (s.tex_even_odd >= 1 && s.tex_even_odd <= 3) &&
                         (!s.tex_source_valid || s.tex_base < gl_board.tmu_size);
    const bool modes = Flag(s.origin) && Flag(s.rgb_write) && Flag(s.alpha_write) && Flag(s.alpha_controls_itrgb) &&
                       Flag(s.cc_delta0) && s.tex_detail_bias >= -32 && s.tex_detail_bias <= 31 &&
                       s.tex_detail_scale >= 0 && s.tex_detail_scale <= 7 && s.tex_detail_max >= 0 &&
                       s.tex_detail_max <= 255 && Flag(s.tex_multibase) && s.lfb_constant_alpha >= 0 &&
                       s.lfb_constant_alpha <= 255 && s.lfb_constant_depth >= 0 && s.lfb_constant_depth <= 0xFFFF &&
                       Flag(s.lfb_swizzle_bytes) && Flag(s.lfb_swap_words);
    return combine && pixel && texture && modes;
}

} // namespace

extern "C" {

void FX_CALL grColorCombine(GrCombineFunction_t function, GrCombineFactor_t factor, GrCombineLocal_t local,
                    GrCombineOther_t other, FxBool invert)
{
    if (GL_Tracing()) GL_TraceLine("grColorCombine(%d, %d, %d, %d, %d)", function, factor, local, other, invert);
    // The four arguments are tested together before the first write, so one bad value cannot leave
    // a half-changed combine unit.
    if (!ValidFunction(function) || !ValidFactor(factor) || !ValidLocal(local) || !ValidOther(other)) {
        GL_Error("grColorCombine", "argument out of range");
        return;
    }
    GLRenderState& s = State();
    s.cc_function = function, s.cc_factor = factor, s.cc_local = local, s.cc_other = other, s.cc_invert = invert ? 1 : 0;
    // An explicit combine also clears this flag. Otherwise a value left by an earlier state, such
    // as one restored by grGlideSetState, would carry over into the new setting.
    s.cc_delta0 = 0;
    // Setters write the record and flag it as changed; the drawing calls go through
    // GL_PrepareDraw, which brings the drawing context up to date. A setter that skips the mark
    // risks later primitives being drawn with the old settings.
    GL_MarkDirty();
}

void FX_CALL guColorCombineFunction(GrColorCombineFnc_t fnc)
{
    if (GL_Tracing()) GL_TraceLine("guColorCombineFunction(%d)", fnc);
    // The preset writes straight into the live record and returns false for an unknown number. The
    // state is marked dirty in either case.
    if (!GL_ColorCombinePreset(State(), fnc)) GL_Error("guColorCombineFunction", "unknown function");
    GL_MarkDirty();
}

void FX_CALL grAlphaCombine(GrCombineFunction_t function, GrCombineFactor_t factor, GrCombineLocal_t local,
                    GrCombineOther_t other, FxBool invert)
{
    if (GL_Tracing()) GL_TraceLine("grAlphaCombine(%d, %d, %d, %d, %d)", function, factor, local, other, invert);
    if (!ValidFunction(function) || !ValidFactor(factor) || !ValidLocal(local) || !ValidOther(other)) {
        GL_Error("grAlphaCombine", "argument out of range");
        return;
    }
    GLRenderState& s = State();
    s.ac_function = function, s.ac_factor = factor, s.ac_local = local, s.ac_other = other, s.ac_invert = invert ? 1 : 0;
    GL_MarkDirty();
}

void FX_CALL guAlphaSource(GrAlphaSource_t mode)
{
    if (GL_Tracing()) GL_TraceLine("guAlphaSource(%d)", mode);
    if (!GL_AlphaSourcePreset(State(), mode)) GL_Error("guAlphaSource", "unknown source");
    GL_MarkDirty();
}

void FX_CALL grTexCombine(GrChipID_t tmu, GrCombineFunction_t rgb_function, GrCombineFactor_t rgb_factor,
                  GrCombineFunction_t alpha_function, GrCombineFactor_t alpha_factor, FxBool rgb_invert,
                  FxBool alpha_invert)
{
    if (GL_Tracing())
        GL_TraceLine("grTexCombine(%d, %d, %d, %d, %d, %d, %d)", tmu, rgb_function, rgb_factor, alpha_function,
                     alpha_factor, rgb_invert, alpha_invert);
    // The unit is tested before the other arguments, so a call with both a wrong unit and a bad
    // function is recorded as a unit error.
    if (tmu != GR_TMU0) {
        GL_Error("grTexCombine", "the board has one texture unit");
        return;
    }
    if (!ValidFunction(rgb_function) || !ValidFactor(rgb_factor) || !ValidFunction(alpha_function) ||
        !ValidFactor(alpha_factor)) {
        GL_Error("grTexCombine", "argument out of range");
        return;
    }
    GLRenderState& s = State();
    s.tc_rgb_function = rgb_function, s.tc_rgb_factor = rgb_factor;
    s.tc_alpha_function = alpha_function, s.tc_alpha_factor = alpha_factor;
    s.tc_rgb_invert = rgb_invert ? 1 : 0, s.tc_alpha_invert = alpha_invert ? 1 : 0;
    GL_MarkDirty();
}

void FX_CALL grTexCombineFunction(GrChipID_t tmu, GrTextureCombineFnc_t fnc)
{
    if (GL_Tracing()) GL_TraceLine("grTexCombineFunction(%d, %d)", tmu, fnc);
    if (tmu != GR_TMU0) {
        GL_Error("grTexCombineFunction", "the board has one texture unit");
        return;
    }
    if (!GL_TexCombinePreset(State(), fnc)) GL_Error("grTexCombineFunction", "unknown function");
    GL_MarkDirty();
}

void FX_CALL grConstantColorValue(GrColor_t value)
{
    if (GL_Tracing()) GL_TraceLine("grConstantColorValue(0x%08X)", value);
    // Any 32-bit word is a colour, so there is nothing to refuse. The stored value is already ARGB
    // and stays as it is if the screen's colour format changes later.
    State().constant_argb = GL_ToArgb(value, gl_board.colour_format);
    GL_MarkDirty();
}

void FX_CALL grAlphaBlendFunction(GrAlphaBlendFnc_t rgb_sf, GrAlphaBlendFnc_t rgb_df, GrAlphaBlendFnc_t alpha_sf,
                          GrAlphaBlendFnc_t alpha_df)
{
    if (GL_Tracing()) GL_TraceLine("grAlphaBlendFunction(%d, %d, %d, %d)", rgb_sf, rgb_df, alpha_sf, alpha_df);
    // One reserved factor among the four rejects the whole call, which keeps the colour and alpha
    // factors from mixing old and new settings.
    if (!ValidBlend(rgb_sf) || !ValidBlend(rgb_df) || !ValidBlend(alpha_sf) || !ValidBlend(alpha_df)) {
        GL_Error("grAlphaBlendFunction", "reserved blend factor");
        return;
    }
    GLRenderState& s = State();
    s.blend_rgb_sf = rgb_sf, s.blend_rgb_df = rgb_df, s.blend_alpha_sf = alpha_sf, s.blend_alpha_df = alpha_df;
    GL_MarkDirty();
}

void FX_CALL grAlphaTestFunction(GrCmpFnc_t function)
{
    if (GL_Tracing()) GL_TraceLine("grAlphaTestFunction(%d)", function);
    if (!ValidCompare(function)) {
        GL_Error("grAlphaTestFunction", "unknown comparison");
        return;
    }
    State().alpha_test_function = function;
    GL_MarkDirty();
}

void FX_CALL grAlphaTestReferenceValue(GrAlpha_t value)
{
    if (GL_Tracing()) GL_TraceLine("grAlphaTestReferenceValue(%u)", unsigned(value));
    // GrAlpha_t is an unsigned byte, so the value already lies in the 0 to 255 that ValidState
    // demands.
    State().alpha_ref = value;
    GL_MarkDirty();
}

void FX_CALL grChromakeyMode(GrChromakeyMode_t mode)
{
    if (GL_Tracing()) GL_TraceLine("grChromakeyMode(%d)", mode);
    if (mode != GR_CHROMAKEY_DISABLE && mode != GR_CHROMAKEY_ENABLE) {
        GL_Error("grChromakeyMode", "unknown mode");
        return;
    }
    State().chroma_mode = mode;
    GL_MarkDirty();
}

void FX_CALL grChromakeyValue(GrColor_t value)
{
    if (GL_Tracing()) GL_TraceLine("grChromakeyValue(0x%08X)", value);
    State().chroma_argb = GL_ToArgb(value, gl_board.colour_format);
    GL_MarkDirty();
}

void FX_CALL grDitherMode(GrDitherMode_t mode)
{
    if (GL_Tracing()) GL_TraceLine("grDitherMode(%d)", mode);
    if (mode < GR_DITHER_DISABLE || mode > GR_DITHER_4x4) {
        GL_Error("grDitherMode", "unknown mode");
        return;
    }
    State().dither_mode = mode;
    GL_MarkDirty();
}

void FX_CALL grDepthBufferMode(GrDepthBufferMode_t mode)
{
    if (GL_Tracing()) GL_TraceLine("grDepthBufferMode(%d)", mode);
    if (mode < GR_DEPTHBUFFER_DISABLE || mode > GR_DEPTHBUFFER_WBUFFER_COMPARE_TO_BIAS) {
        GL_Error("grDepthBufferMode", "unknown mode");
        return;
    }
    State().depth_mode = mode;
    GL_MarkDirty();
}

void FX_CALL grDepthBufferFunction(GrCmpFnc_t function)
{
    if (GL_Tracing()) GL_TraceLine("grDepthBufferFunction(%d)", function);
    if (!ValidCompare(function)) {
        GL_Error("grDepthBufferFunction", "unknown comparison");
        return;
    }
    State().depth_function = function;
    GL_MarkDirty();
}

void FX_CALL grDepthMask(FxBool mask)
{
    if (GL_Tracing()) GL_TraceLine("grDepthMask(%d)", mask);
    // Any non-zero mask becomes 1, which the Flag test needs when the state is restored.
    State().depth_mask = mask ? 1 : 0;
    GL_MarkDirty();
}

void FX_CALL grDepthBiasLevel(FxI16 level)
{
    if (GL_Tracing()) GL_TraceLine("grDepthBiasLevel(%d)", int(level));
    State().depth_bias = level;
    GL_MarkDirty();
}

void FX_CALL grCullMode(GrCullMode_t mode)
{
    if (GL_Tracing()) GL_TraceLine("grCullMode(%d)", mode);
    if (mode < GR_CULL_DISABLE || mode > GR_CULL_POSITIVE) {
        GL_Error("grCullMode", "unknown mode");
        return;
    }
    // The compound primitives in gl_poly.cpp read this field for their own culling and switch it
    // to GR_CULL_DISABLE for a while, then put it back.
    State().cull_mode = mode;
    GL_MarkDirty();
}

void FX_CALL grFogMode(GrFogMode_t mode)
{
    if (GL_Tracing()) GL_TraceLine("grFogMode(%d)", mode);
    // The low two bits and the two modifier flags may be combined freely; any other bit is an
    // error. For example, 2 | GR_FOG_MULT2 leaves 0 after the mask and passes, while 4 leaves 4
    // and is refused.
    if ((mode & ~(0x3 | GR_FOG_MULT2 | GR_FOG_ADD2)) != 0) {
        GL_Error("grFogMode", "unknown mode");
        return;
    }
    State().fog_mode = mode;
    GL_MarkDirty();
}

void FX_CALL grFogColorValue(GrColor_t fogcolor)
{
    if (GL_Tracing()) GL_TraceLine("grFogColorValue(0x%08X)", fogcolor);
    State().fog_argb = GL_ToArgb(fogcolor, gl_board.colour_format);
    GL_MarkDirty();
}

void FX_CALL grFogTable(const GrFog_t ft[GR_FOG_TABLE_SIZE])
{
    if (GL_Tracing()) GL_TraceLine("grFogTable(%s)", GL_PointerText(ft).text);
    if (!ft) {
        GL_Error("grFogTable", "no table");
        return;
    }
    GLBoard& b = gl_board;
    GL_Drain();   // queued primitives read the table
    // The table lives in the board outside the render state, so this call does not mark the state
    // dirty; the wait above is what keeps earlier primitives on the old table.
    std::memcpy(b.fog_table, ft, GR_FOG_TABLE_SIZE);
    // Each delta is the step to the next entry: 10 followed by 30 gives 20, and 200 followed by 50
    // gives -150, which is why the type is signed and wider than a byte. The last entry has no
    // successor and gets 0.
    for (int i = 0; i < GR_FOG_TABLE_SIZE; ++i)
        b.fog_delta[i] = int16_t(i + 1 < GR_FOG_TABLE_SIZE ? int(ft[i + 1]) - int(ft[i]) : 0);
}

float FX_CALL guFogTableIndexToW(int i)
{
    // guFogGenerateLinear takes its w values from the same function, so a table a program computes
    // itself lines up with a generated one.
    return GL_FogIndexToW(i);
}

void FX_CALL guFogGenerateLinear(GrFog_t fogtable[GR_FOG_TABLE_SIZE], float nearW, float farW)
{
    if (GL_Tracing())
        GL_TraceLine("guFogGenerateLinear(%s, %g, %g)", GL_PointerText(fogtable).text, double(nearW), double(farW));
    // The helper fills the caller's array and leaves the board alone; the fog changes when the
    // program passes the array to grFogTable.
    if (!fogtable) return;
    // Equal distances would divide by zero, and infinities or NaN would spoil the ramp. A farW
    // below nearW is accepted and reverses it: with near 10 and far 5, w = 7.5 gives 0.5 and w =
    // 20 gives -2, clamped to 0.
    const bool range = std::isfinite(nearW) && std::isfinite(farW) && farW != nearW;
    for (int i = 0; i < GR_FOG_TABLE_SIZE; ++i) {
        const float w = GL_FogIndexToW(i);
        float f;
        if (range) {
            f = (w - nearW) / (farW - nearW);
            // The clamp must come before the conversion to a byte, since converting a float
            // outside the type's range is undefined.
            f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
        } else {
            // No range: no fog before near, full fog from near on.
            f = w < nearW ? 0.0f : 1.0f;
        }
        // The fraction is cut off, not rounded: with near 10 and far 110, w = 60 gives 0.5, then
        // 127.5, stored as 127. Only a full 1.0 reaches 255.
        fogtable[i] = GrFog_t(f * 255.0f);
    }
}

void FX_CALL grGlideGetState(GrState* state)
{
    if (GL_Tracing()) GL_TraceLine("grGlideGetState(%s)", GL_PointerText(state).text);
    if (!state) return;
    // Clearing the whole buffer first gives the bytes after the record a fixed value instead of
    // whatever the caller had there.
    std::memset(state, 0, sizeof *state);
    std::memcpy(state->pad, kStateMagic, sizeof kStateMagic);
    std::memcpy(state->pad + 4, &kStateVersion, sizeof kStateVersion);
    std::memcpy(state->pad + 8, &gl_board.rs, sizeof(GLRenderState));
}

void FX_CALL grGlideSetState(const GrState* state)
{
    if (GL_Tracing()) GL_TraceLine("grGlideSetState(%s)", GL_PointerText(state).text);
    // Zero differs from kStateVersion, so the version stays a mismatch when there is no state to
    // read.
    uint32_t version = 0;
    if (state) std::memcpy(&version, state->pad + 4, sizeof version);
    // The record is copied to a local and judged there, so a refused state leaves the live one
    // untouched.
    GLRenderState restored;
    if (state) std::memcpy(&restored, state->pad + 8, sizeof restored);
    // The order matters: a null pointer ends the test before pad or the unfilled local is read,
    // and ValidState looks at the fields only once the magic and version have matched.
    if (!state || std::memcmp(state->pad, kStateMagic, sizeof kStateMagic) != 0 || version != kStateVersion ||
        !ValidState(restored)) {
        GL_Error("grGlideSetState", "not a state saved by grGlideGetState");
        return;
    }
    // Colours were saved as converted ARGB and go back without a second conversion.
    gl_board.rs = restored;
    GL_MarkDirty();
}

void FX_CALL grDisableAllEffects(void)
{
    if (GL_Tracing()) GL_TraceLine("grDisableAllEffects()");
    GLRenderState& s = State();
    // With source factor one and destination factor zero, the blend result is the source colour
    // itself, so the old pixel no longer contributes.
    s.blend_rgb_sf = s.blend_alpha_sf = GR_BLEND_ONE;
    s.blend_rgb_df = s.blend_alpha_df = GR_BLEND_ZERO;
    s.alpha_test_function = GR_CMP_ALWAYS;
    s.chroma_mode = GR_CHROMAKEY_DISABLE;
    s.depth_bias = 0;
    // The depth test goes off, but depth_function and depth_mask keep their values, as do culling,
    // dithering and the combine units. Turning the depth mode on again brings those two settings
    // back into use.
    s.depth_mode = GR_DEPTHBUFFER_DISABLE;
    s.fog_mode = GR_FOG_DISABLE;
    GL_MarkDirty();
}

} // extern "C"
