// bx_methods.cpp: the method names and the registration of the seventy
// defined render methods in the method table.
//
// Owns the name table and the list of (state function, deferred flag) of
// methods 1..70; BX_InitRenderMethods writes them into BX_MethodTable
// through BX_SetRenderMethod. Letters P, L, W and the suffix 8 select
// nothing on this device: such methods share the state function of their
// plain form. X (keyed) methods, translucent and lightmap methods and
// T_SOURCETRANSFORM are deferred to the depth-sorted render list.
#include "device/bx_methods.h"

const char* const BX_RenderMethodNames[BX_METHOD_NAME_COUNT] = {
    "NULL_TYPE",
    "T_WIREFRAME",
    "T_CFLAT",
    "T_FLAT",
    "T_CGOURAUD",
    "T_GOURAUD",
    "T_LTEXTURED",
    "T_LXTEXTURED",
    "T_TEXTURED",
    "T_WTEXTURED",
    "T_XTEXTURED",
    "T_XWTEXTURED",
    "T_LCFLAT_TEXTURED",
    "T_LXCFLAT_TEXTURED",
    "T_CFLAT_TEXTURED",
    "T_WCFLAT_TEXTURED",
    "T_XCFLAT_TEXTURED",
    "T_XWCFLAT_TEXTURED",
    "T_FLAT_TEXTURED",
    "T_WFLAT_TEXTURED",
    "T_XFLAT_TEXTURED",
    "T_XWFLAT_TEXTURED",
    "T_LFLAT_TEXTURED",
    "T_LXFLAT_TEXTURED",
    "T_LCGOURAUD_TEXTURED",
    "T_LXCGOURAUD_TEXTURED",
    "T_CGOURAUD_TEXTURED8",
    "T_WCGOURAUD_TEXTURED8",
    "T_XCGOURAUD_TEXTURED8",
    "T_XWCGOURAUD_TEXTURED8",
    "T_LGOURAUD_TEXTURED",
    "T_LXGOURAUD_TEXTURED",
    "T_GOURAUD_TEXTURED8",
    "T_WGOURAUD_TEXTURED8",
    "T_XGOURAUD_TEXTURED8",
    "T_XWGOURAUD_TEXTURED8",
    "T_LTRANSLUCENT_TEXTURED",
    "T_LXTRANSLUCENT_TEXTURED",
    "T_TRANSLUCENT_TEXTURED",
    "T_WTRANSLUCENT_TEXTURED",
    "T_XTRANSLUCENT_TEXTURED",
    "T_XWTRANSLUCENT_TEXTURED",
    "T_PCGOURAUD",
    "T_PGOURAUD",
    "T_PTEXTURED",
    "T_PWTEXTURED",
    "T_PXTEXTURED",
    "T_PXWTEXTURED",
    "T_PCFLAT_TEXTURED",
    "T_PWCFLAT_TEXTURED",
    "T_PXCFLAT_TEXTURED",
    "T_PXWCFLAT_TEXTURED",
    "T_PFLAT_TEXTURED",
    "T_PWFLAT_TEXTURED",
    "T_PXFLAT_TEXTURED",
    "T_PXWFLAT_TEXTURED",
    "T_PCGOURAUD_TEXTURED",
    "T_PWCGOURAUD_TEXTURED",
    "T_PXCGOURAUD_TEXTURED",
    "T_PXWCGOURAUD_TEXTURED",
    "T_PGOURAUD_TEXTURED",
    "T_PWGOURAUD_TEXTURED",
    "T_PXGOURAUD_TEXTURED",
    "T_PXWGOURAUD_TEXTURED",
    "T_PTRANSLUCENT_TEXTURED",
    "T_PWTRANSLUCENT_TEXTURED",
    "T_PXTRANSLUCENT_TEXTURED",
    "T_PXWTRANSLUCENT_TEXTURED",
    "T_SOURCETRANSFORM",
    "T_LIGHTMAP_ADD",
    "T_LIGHTMAP_TIMES",
};

namespace {

// Methods 1..70 in number order.
constexpr RenderMethodEntry kDefinedMethods[BX_METHOD_NAME_COUNT - 1] = {
    {BX_MethodCFlat, 0}, // 1 T_WIREFRAME
    {BX_MethodCFlat, 0}, // 2 T_CFLAT
    {BX_MethodFlat, 0}, // 3 T_FLAT
    {BX_MethodCGouraud, 0}, // 4 T_CGOURAUD
    {BX_MethodGouraud, 0}, // 5 T_GOURAUD
    {BX_MethodTextured, 0}, // 6 T_LTEXTURED
    {BX_MethodXTextured, 1}, // 7 T_LXTEXTURED
    {BX_MethodTextured, 0}, // 8 T_TEXTURED
    {BX_MethodTextured, 0}, // 9 T_WTEXTURED
    {BX_MethodXTextured, 1}, // 10 T_XTEXTURED
    {BX_MethodXTextured, 1}, // 11 T_XWTEXTURED
    {BX_MethodCFlatTextured, 0}, // 12 T_LCFLAT_TEXTURED
    {BX_MethodXCFlatTextured, 1}, // 13 T_LXCFLAT_TEXTURED
    {BX_MethodCFlatTextured, 0}, // 14 T_CFLAT_TEXTURED
    {BX_MethodCFlatTextured, 0}, // 15 T_WCFLAT_TEXTURED
    {BX_MethodXCFlatTextured, 1}, // 16 T_XCFLAT_TEXTURED
    {BX_MethodXCFlatTextured, 1}, // 17 T_XWCFLAT_TEXTURED
    {BX_MethodFlatTextured, 0}, // 18 T_FLAT_TEXTURED
    {BX_MethodFlatTextured, 0}, // 19 T_WFLAT_TEXTURED
    {BX_MethodXFlatTextured, 1}, // 20 T_XFLAT_TEXTURED
    {BX_MethodXFlatTextured, 1}, // 21 T_XWFLAT_TEXTURED
    {BX_MethodFlatTextured, 0}, // 22 T_LFLAT_TEXTURED
    {BX_MethodXFlatTextured, 1}, // 23 T_LXFLAT_TEXTURED
    {BX_MethodCGouraudTextured, 0}, // 24 T_LCGOURAUD_TEXTURED
    {BX_MethodXCGouraudTextured, 1}, // 25 T_LXCGOURAUD_TEXTURED
    {BX_MethodCGouraudTextured, 0}, // 26 T_CGOURAUD_TEXTURED8
    {BX_MethodCGouraudTextured, 0}, // 27 T_WCGOURAUD_TEXTURED8
    {BX_MethodXCGouraudTextured, 1}, // 28 T_XCGOURAUD_TEXTURED8
    {BX_MethodXCGouraudTextured, 1}, // 29 T_XWCGOURAUD_TEXTURED8
    {BX_MethodGouraudTextured, 0}, // 30 T_LGOURAUD_TEXTURED
    {BX_MethodXGouraudTextured, 1}, // 31 T_LXGOURAUD_TEXTURED
    {BX_MethodGouraudTextured, 0}, // 32 T_GOURAUD_TEXTURED8
    {BX_MethodGouraudTextured, 0}, // 33 T_WGOURAUD_TEXTURED8
    {BX_MethodXGouraudTextured, 1}, // 34 T_XGOURAUD_TEXTURED8
    {BX_MethodXGouraudTextured, 1}, // 35 T_XWGOURAUD_TEXTURED8
    {BX_MethodTranslucent, 1}, // 36 T_LTRANSLUCENT_TEXTURED
    {BX_MethodXTranslucent, 1}, // 37 T_LXTRANSLUCENT_TEXTURED
    {BX_MethodTranslucent, 1}, // 38 T_TRANSLUCENT_TEXTURED
    {BX_MethodTranslucent, 1}, // 39 T_WTRANSLUCENT_TEXTURED
    {BX_MethodXTranslucent, 1}, // 40 T_XTRANSLUCENT_TEXTURED
    {BX_MethodXTranslucent, 1}, // 41 T_XWTRANSLUCENT_TEXTURED
    {BX_MethodCGouraud, 0}, // 42 T_PCGOURAUD
    {BX_MethodGouraud, 0}, // 43 T_PGOURAUD
    {BX_MethodTextured, 0}, // 44 T_PTEXTURED
    {BX_MethodTextured, 0}, // 45 T_PWTEXTURED
    {BX_MethodXTextured, 1}, // 46 T_PXTEXTURED
    {BX_MethodXTextured, 1}, // 47 T_PXWTEXTURED
    {BX_MethodCFlatTextured, 0}, // 48 T_PCFLAT_TEXTURED
    {BX_MethodCFlatTextured, 0}, // 49 T_PWCFLAT_TEXTURED
    {BX_MethodXCFlatTextured, 1}, // 50 T_PXCFLAT_TEXTURED
    {BX_MethodXCFlatTextured, 1}, // 51 T_PXWCFLAT_TEXTURED
    {BX_MethodFlatTextured, 0}, // 52 T_PFLAT_TEXTURED
    {BX_MethodFlatTextured, 0}, // 53 T_PWFLAT_TEXTURED
    {BX_MethodXFlatTextured, 1}, // 54 T_PXFLAT_TEXTURED
    {BX_MethodXFlatTextured, 1}, // 55 T_PXWFLAT_TEXTURED
    {BX_MethodCGouraudTextured, 0}, // 56 T_PCGOURAUD_TEXTURED
    {BX_MethodCGouraudTextured, 0}, // 57 T_PWCGOURAUD_TEXTURED
    {BX_MethodXCGouraudTextured, 1}, // 58 T_PXCGOURAUD_TEXTURED
    {BX_MethodXCGouraudTextured, 1}, // 59 T_PXWCGOURAUD_TEXTURED
    {BX_MethodGouraudTextured, 0}, // 60 T_PGOURAUD_TEXTURED
    {BX_MethodGouraudTextured, 0}, // 61 T_PWGOURAUD_TEXTURED
    {BX_MethodXGouraudTextured, 1}, // 62 T_PXGOURAUD_TEXTURED
    {BX_MethodXGouraudTextured, 1}, // 63 T_PXWGOURAUD_TEXTURED
    {BX_MethodTranslucent, 1}, // 64 T_PTRANSLUCENT_TEXTURED
    {BX_MethodTranslucent, 1}, // 65 T_PWTRANSLUCENT_TEXTURED
    {BX_MethodXTranslucent, 1}, // 66 T_PXTRANSLUCENT_TEXTURED
    {BX_MethodXTranslucent, 1}, // 67 T_PXWTRANSLUCENT_TEXTURED
    {BX_MethodFlat, 1}, // 68 T_SOURCETRANSFORM
    {BX_MethodLightmap, 1}, // 69 T_LIGHTMAP_ADD
    {BX_MethodLightmap, 1}, // 70 T_LIGHTMAP_TIMES
};

} // namespace

void BX_InitRenderMethods()
{
    for (std::int32_t number = 0; number < BX_METHOD_COUNT; ++number) {
        BX_SetRenderMethod(number, nullptr, 0);
    }
    for (std::int32_t number = 1; number < BX_METHOD_NAME_COUNT; ++number) {
        const RenderMethodEntry& entry = kDefinedMethods[number - 1];
        BX_SetRenderMethod(number, entry.state, entry.deferred);
    }
}
