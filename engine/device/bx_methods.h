// bx_methods.h: the render methods of the Glide device: their numbers and
// names, their registration in the method table, and the seventeen state
// functions behind the seventy defined methods.
//
// A material names a render method (0..255, RenderMethod in bx_context.h);
// 1..70 are defined here, 0 means "not drawn", 71..255 have no state
// function. BX_InitRenderMethods clears all 256 entries of BX_MethodTable
// and installs 1..70 with their state function and deferred flag.
//
// Every state function has two halves, run in this order:
//   1. state half: when BX_Context.drawNow is 1 and BX_Context.material is
//      not BX_Context.lastStateMaterial, the method's Glide state calls, then
//      lastStateMaterial = material. Deferred methods are dispatched with
//      drawNow 0, so their state is set only by the render-list flush.
//   2. attribute half: when BX_Context.computeAttributes is 1, colour and
//      alpha of the three screen vertices by the method's colour rule
//      (bx_shading.h) and, for textured methods, texture coordinates
//      (BX_MethodTexCoords), which also sets premultiply = 1.
// The state functions touch nothing but the Glide calls listed in
// bx_methods_state.cpp, BX_Context and the three screen vertices it names.
// Visualisation thread only.
#pragma once

#include <cstdint>

#include "render/bx_context.h"

// The defined method numbers. The enumerators are the methods' names; the
// numbers are fixed (materials in model files refer to them).
enum RenderMethodName : std::int32_t {
    NULL_TYPE = 0,
    T_WIREFRAME = 1,
    T_CFLAT = 2,
    T_FLAT = 3,
    T_CGOURAUD = 4,
    T_GOURAUD = 5,
    T_LTEXTURED = 6,
    T_LXTEXTURED = 7,
    T_TEXTURED = 8,
    T_WTEXTURED = 9,
    T_XTEXTURED = 10,
    T_XWTEXTURED = 11,
    T_LCFLAT_TEXTURED = 12,
    T_LXCFLAT_TEXTURED = 13,
    T_CFLAT_TEXTURED = 14,
    T_WCFLAT_TEXTURED = 15,
    T_XCFLAT_TEXTURED = 16,
    T_XWCFLAT_TEXTURED = 17,
    T_FLAT_TEXTURED = 18,
    T_WFLAT_TEXTURED = 19,
    T_XFLAT_TEXTURED = 20,
    T_XWFLAT_TEXTURED = 21,
    T_LFLAT_TEXTURED = 22,
    T_LXFLAT_TEXTURED = 23,
    T_LCGOURAUD_TEXTURED = 24,
    T_LXCGOURAUD_TEXTURED = 25,
    T_CGOURAUD_TEXTURED8 = 26,
    T_WCGOURAUD_TEXTURED8 = 27,
    T_XCGOURAUD_TEXTURED8 = 28,
    T_XWCGOURAUD_TEXTURED8 = 29,
    T_LGOURAUD_TEXTURED = 30,
    T_LXGOURAUD_TEXTURED = 31,
    T_GOURAUD_TEXTURED8 = 32,
    T_WGOURAUD_TEXTURED8 = 33,
    T_XGOURAUD_TEXTURED8 = 34,
    T_XWGOURAUD_TEXTURED8 = 35,
    T_LTRANSLUCENT_TEXTURED = 36,
    T_LXTRANSLUCENT_TEXTURED = 37,
    T_TRANSLUCENT_TEXTURED = 38,
    T_WTRANSLUCENT_TEXTURED = 39,
    T_XTRANSLUCENT_TEXTURED = 40,
    T_XWTRANSLUCENT_TEXTURED = 41,
    T_PCGOURAUD = 42,
    T_PGOURAUD = 43,
    T_PTEXTURED = 44,
    T_PWTEXTURED = 45,
    T_PXTEXTURED = 46,
    T_PXWTEXTURED = 47,
    T_PCFLAT_TEXTURED = 48,
    T_PWCFLAT_TEXTURED = 49,
    T_PXCFLAT_TEXTURED = 50,
    T_PXWCFLAT_TEXTURED = 51,
    T_PFLAT_TEXTURED = 52,
    T_PWFLAT_TEXTURED = 53,
    T_PXFLAT_TEXTURED = 54,
    T_PXWFLAT_TEXTURED = 55,
    T_PCGOURAUD_TEXTURED = 56,
    T_PWCGOURAUD_TEXTURED = 57,
    T_PXCGOURAUD_TEXTURED = 58,
    T_PXWCGOURAUD_TEXTURED = 59,
    T_PGOURAUD_TEXTURED = 60,
    T_PWGOURAUD_TEXTURED = 61,
    T_PXGOURAUD_TEXTURED = 62,
    T_PXWGOURAUD_TEXTURED = 63,
    T_PTRANSLUCENT_TEXTURED = 64,
    T_PWTRANSLUCENT_TEXTURED = 65,
    T_PXTRANSLUCENT_TEXTURED = 66,
    T_PXWTRANSLUCENT_TEXTURED = 67,
    T_SOURCETRANSFORM = 68,
    T_LIGHTMAP_ADD = 69,
    T_LIGHTMAP_TIMES = 70,
};

// Number of named methods including NULL_TYPE.
constexpr std::int32_t BX_METHOD_NAME_COUNT = 71;

// The names of methods 0..70 ("NULL_TYPE", "T_WIREFRAME", ...), indexed by
// number. Kept for applications and tools; the engine never reads it.
extern const char* const BX_RenderMethodNames[BX_METHOD_NAME_COUNT];

// Sets all 256 method-table entries to (no state function, deferred 0), then
// installs methods 1..70 in ascending order. Called by the device start-up.
void BX_InitRenderMethods();

// ---- State functions (installed in the method table) ----

void BX_MethodCFlat();              // 1, 2: constant flat colour
void BX_MethodFlat();               // 3, 68: lit flat colour
void BX_MethodCGouraud();           // 4, 42: constant per-vertex colour
void BX_MethodGouraud();            // 5, 43: lit per-vertex colour
void BX_MethodTextured();           // decal texture, opaque
void BX_MethodXTextured();          // decal texture, keyed (deferred)
void BX_MethodCFlatTextured();      // texture times constant flat colour
void BX_MethodXCFlatTextured();     //   keyed
void BX_MethodFlatTextured();       // texture times lit flat colour
void BX_MethodXFlatTextured();      //   keyed
void BX_MethodCGouraudTextured();   // texture times constant per-vertex colour
void BX_MethodXCGouraudTextured();  //   keyed
void BX_MethodGouraudTextured();    // texture times lit per-vertex colour (shaded vertices lit again)
void BX_MethodXGouraudTextured();   //   keyed
void BX_MethodTranslucent();        // decal texture blended by the material alpha
void BX_MethodXTranslucent();       //   keyed, texture alpha times material alpha
void BX_MethodLightmap();           // decal texture added to the picture, depth bias -1

// ---- Attribute helper of the textured state functions ----

// Texture coordinates of BX_Context's three screen vertices: premultiply = 1;
// then, when the material has no environment mapping, sow0/tow0 = the
// polygon's s and t; otherwise from each model vertex's rotated normal by the
// material's environment-mapping mode (bx_envmap.cpp). Values are in Glide's
// 0..256 range, not yet multiplied by oow.
void BX_MethodTexCoords();
