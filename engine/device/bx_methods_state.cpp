// bx_methods_state.cpp: the seventeen state functions of the render methods.
//
// Each is one state group (Glide calls, issued only when drawNow is 1 and the
// material is not lastStateMaterial) and one attribute rule (run only when
// computeAttributes is 1). The Glide calls of a group are made in the order
// written below; everything not named here (filtering, clamping, mipmapping,
// depth-buffer mode, culling, chroma-keying, fog) stays as the video mode or
// the 2D operations left it. The alpha-test reference value and the alpha
// combine of a keyed group stay in force for later methods, which run with
// the alpha test at GR_CMP_ALWAYS or set their own alpha source.
// Textures are bound through the bind hook, skipped while no device has
// installed it. A context without a material is left alone.
#include "device/bx_methods.h"

#include <glide.h>

#include "device/bx_device.h"
#include "render/bx_context.h"
#include "render/bx_screenvertex.h"
#include "render/bx_shading.h"
#include "world/bx_material.h"

namespace {

using Step = void (*)();

// ---- Glide call groups ----

void BlendOff()
{
    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ZERO);
}

void SourceAlphaBlend()
{
    grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO);
}

// Passes exactly the texels whose alpha exceeds 1, with alpha from the texture.
void KeyedAlpha()
{
    grAlphaTestReferenceValue(1);
    grAlphaTestFunction(GR_CMP_GREATER);
    grAlphaCombine(GR_COMBINE_FUNCTION_BLEND, GR_COMBINE_FACTOR_ONE, GR_COMBINE_LOCAL_CONSTANT,
                   GR_COMBINE_OTHER_TEXTURE, FXFALSE);
}

// Colour combine, decal texture combine on TMU 0, the material's texture and
// the depth bias: the head of every textured group.
void TextureHead(GrColorCombineFnc_t colourCombine, FxI16 depthBias)
{
    guColorCombineFunction(colourCombine);
    grTexCombineFunction(GR_TMU0, GR_TEXTURECOMBINE_DECAL);
    if (BX_Hooks.bindTexture) {
        BX_Hooks.bindTexture(BX_Context.material->texture);
    }
    grDepthBiasLevel(depthBias);
}

void ColourState()
{
    guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
    grDepthBiasLevel(0);
    grAlphaTestFunction(GR_CMP_ALWAYS);
    BlendOff();
}

void DecalState()
{
    TextureHead(GR_COLORCOMBINE_DECAL_TEXTURE, 0);
    grAlphaTestFunction(GR_CMP_ALWAYS);
    BlendOff();
}

void KeyedDecalState()
{
    TextureHead(GR_COLORCOMBINE_DECAL_TEXTURE, 0);
    KeyedAlpha();
    SourceAlphaBlend();
}

void ModulatedState()
{
    TextureHead(GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB, 0);
    BlendOff();
    grAlphaTestFunction(GR_CMP_ALWAYS);
}

void KeyedModulatedState()
{
    TextureHead(GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB, 0);
    KeyedAlpha();
    SourceAlphaBlend();
}

void TranslucentState()
{
    TextureHead(GR_COLORCOMBINE_DECAL_TEXTURE, 0);
    guAlphaSource(GR_ALPHASOURCE_ITERATED_ALPHA);
    SourceAlphaBlend();
    grAlphaTestFunction(GR_CMP_ALWAYS);
}

// The keyed alpha test stays; the alpha source that follows replaces its
// alpha combine with texture alpha times the material alpha.
void KeyedTranslucentState()
{
    TextureHead(GR_COLORCOMBINE_DECAL_TEXTURE, 0);
    KeyedAlpha();
    guAlphaSource(GR_ALPHASOURCE_TEXTURE_ALPHA_TIMES_ITERATED_ALPHA);
    SourceAlphaBlend();
}

// Additive: source * source alpha + destination, drawn slightly nearer.
void LightmapState()
{
    TextureHead(GR_COLORCOMBINE_DECAL_TEXTURE, -1);
    guAlphaSource(GR_ALPHASOURCE_ITERATED_ALPHA);
    grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO);
    grAlphaTestFunction(GR_CMP_ALWAYS);
}

// ---- Attribute rules ----

void AlphaOnly()
{
    const float alpha = BX_Context.material->alpha;
    for (ScreenVertex* v : BX_Context.screenVertex) {
        if (v) {
            v->a = alpha;
        }
    }
}

void LitVertex()
{
    BX_ShadeLitVertex(false);
}

// Shaded vertices are tagged to be lit again by the next polygon.
void LitVertexAgain()
{
    BX_ShadeLitVertex(true);
}

// The two halves in order; textured methods also write texture coordinates.
void Run(Step state, Step colour, bool textured)
{
    PolygonContext& c = BX_Context;
    if (!c.material) {
        return;
    }
    if (c.drawNow == 1 && c.material != c.lastStateMaterial) {
        state();
        c.lastStateMaterial = c.material;
    }
    if (c.computeAttributes == 1) {
        colour();
        if (textured) {
            BX_MethodTexCoords();
        }
    }
}

} // namespace

void BX_MethodCFlat() { Run(ColourState, BX_ShadeConstantFlat, false); }
void BX_MethodFlat() { Run(ColourState, BX_ShadeLitFlat, false); }
void BX_MethodCGouraud() { Run(ColourState, BX_ShadeConstantVertex, false); }
void BX_MethodGouraud() { Run(ColourState, LitVertex, false); }

void BX_MethodTextured() { Run(DecalState, AlphaOnly, true); }
void BX_MethodXTextured() { Run(KeyedDecalState, AlphaOnly, true); }

void BX_MethodCFlatTextured() { Run(ModulatedState, BX_ShadeConstantFlat, true); }
void BX_MethodXCFlatTextured() { Run(KeyedModulatedState, BX_ShadeConstantFlat, true); }
void BX_MethodFlatTextured() { Run(ModulatedState, BX_ShadeLitFlat, true); }
void BX_MethodXFlatTextured() { Run(KeyedModulatedState, BX_ShadeLitFlat, true); }
void BX_MethodCGouraudTextured() { Run(ModulatedState, BX_ShadeConstantVertex, true); }
void BX_MethodXCGouraudTextured() { Run(KeyedModulatedState, BX_ShadeConstantVertex, true); }
void BX_MethodGouraudTextured() { Run(ModulatedState, LitVertexAgain, true); }
void BX_MethodXGouraudTextured() { Run(KeyedModulatedState, LitVertex, true); }

void BX_MethodTranslucent() { Run(TranslucentState, AlphaOnly, true); }
void BX_MethodXTranslucent() { Run(KeyedTranslucentState, AlphaOnly, true); }
void BX_MethodLightmap() { Run(LightmapState, AlphaOnly, true); }
