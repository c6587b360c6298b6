// api/gl_gump.cpp: the multipass utility (guMPInit, guMPTexSource,
// guMPTexCombineFunction, guMPDrawTriangle): two textures of the utility
// texture manager on two "virtual" texture units, drawn on the board's one
// unit in one or two passes.
//
// Pass one draws the triangle with virtual unit 0's mipmap as the program
// set the render state. Pass two, when unit 1 has a mipmap, draws it again
// with unit 1's mipmap (coordinates from tmuvtx[1]) and the frame-buffer
// blend standing for the combine: ADD adds it (ONE, ONE), MULTIPLY
// multiplies (DST_COLOR, ZERO), the detail and trilinear forms blend by the
// second texture's alpha, SUBTRACT subtracts nothing (the blend cannot
// subtract) and draws pass one only. The second pass writes no depth and
// passes only where the first one's depth is (GR_CMP_EQUAL). The render
// state is the program's again afterwards.
#include "board/gl_board.h"
#include "board/gl_context.h"
#include "gl_primitives.h"
#include "host/gl_host.h"

namespace {

// Combines of the multipass utility (its own numbering).
enum : FxU32 { kAdd = 0, kMultiply = 1, kDetail0 = 2, kDetail1 = 3, kTrilinear0 = 4, kTrilinear1 = 5, kSubtract = 6 };

struct Multipass {
    GrMipMapId_t mipmap[2] = {GR_NULL_MIPMAP_HANDLE, GR_NULL_MIPMAP_HANDLE};
    FxU32 combine = kAdd;
};

Multipass& TheMultipass()
{
    static Multipass mp;
    return mp;
}

GrVertex SecondUnit(const GrVertex& v)
{
    GrVertex out = v;
    out.tmuvtx[0] = v.tmuvtx[1];
    return out;
}

} // namespace

extern "C" {

FX_ENTRY void FX_CALL guMPInit(void);
FX_ENTRY void FX_CALL guMPTexCombineFunction(FxU32 tc);
FX_ENTRY void FX_CALL guMPTexSource(GrChipID_t virtual_tmu, GrMipMapId_t mmid);
FX_ENTRY void FX_CALL guMPDrawTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c);

void FX_CALL guMPInit(void)
{
    if (GL_Tracing()) GL_TraceLine("guMPInit()");
    TheMultipass() = Multipass{};
}

void FX_CALL guMPTexCombineFunction(FxU32 tc)
{
    if (GL_Tracing()) GL_TraceLine("guMPTexCombineFunction(%u)", tc);
    if (tc > kSubtract) {
        GL_Error("guMPTexCombineFunction", "unknown combine");
        return;
    }
    TheMultipass().combine = tc;
}

void FX_CALL guMPTexSource(GrChipID_t virtual_tmu, GrMipMapId_t mmid)
{
    if (GL_Tracing()) GL_TraceLine("guMPTexSource(%d, %u)", virtual_tmu, mmid);
    if (virtual_tmu != 0 && virtual_tmu != 1) {
        GL_Error("guMPTexSource", "the multipass utility has two virtual units");
        return;
    }
    TheMultipass().mipmap[virtual_tmu] = mmid;
}

void FX_CALL guMPDrawTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c)
{
    if (GL_Tracing())
        GL_TraceLine("guMPDrawTriangle(%s, %s, %s)", GL_VertexText(a).text, GL_VertexText(b).text, GL_VertexText(c).text);
    if (!a || !b || !c) return;
    const Multipass& mp = TheMultipass();
    GLBoard& board = gl_board;
    const GLRenderState saved = board.rs;
    if (mp.mipmap[0] != GR_NULL_MIPMAP_HANDLE) guTexSource(mp.mipmap[0]);
    GL_DrawTriangle(a, b, c);
    if (mp.mipmap[1] != GR_NULL_MIPMAP_HANDLE && mp.combine != kSubtract) {
        guTexSource(mp.mipmap[1]);
        GLRenderState& rs = board.rs;
        rs.blend_alpha_sf = GR_BLEND_ONE, rs.blend_alpha_df = GR_BLEND_ZERO;
        switch (mp.combine) {
        case kAdd: rs.blend_rgb_sf = GR_BLEND_ONE, rs.blend_rgb_df = GR_BLEND_ONE; break;
        case kMultiply: rs.blend_rgb_sf = GR_BLEND_DST_COLOR, rs.blend_rgb_df = GR_BLEND_ZERO; break;
        default: rs.blend_rgb_sf = GR_BLEND_SRC_ALPHA, rs.blend_rgb_df = GR_BLEND_ONE_MINUS_SRC_ALPHA; break;
        }
        if (rs.depth_mode != GR_DEPTHBUFFER_DISABLE) rs.depth_function = GR_CMP_EQUAL;
        rs.depth_mask = 0;
        GL_MarkDirty();
        const GrVertex a2 = SecondUnit(*a), b2 = SecondUnit(*b), c2 = SecondUnit(*c);
        GL_DrawTriangle(&a2, &b2, &c2);
    }
    board.rs = saved;
    GL_MarkDirty();
}

} // extern "C"
