// BX_InitRenderMethods and the method names: what the start-up leaves in the
// method table, checked against the naming rules (P, L, W and the suffix 8
// share the plain form's state function; X, translucent, lightmap and source
// transform methods are deferred) rather than against a copy of the table.
#include <gtest/gtest.h>

#include <string>

#include "device/bx_methods.h"
#include "render/bx_context.h"

namespace {

// The modifier letters in front of a method's base word, and the base word
// with the suffix 8 removed (T_PXWCGOURAUD_TEXTURED -> "PXWC", "GOURAUD_TEXTURED").
struct NameParts {
    std::string modifiers;
    std::string base;
};

NameParts Split(const std::string& name)
{
    std::string rest = name.substr(2);
    for (const char* whole : {"WIREFRAME", "SOURCETRANSFORM", "LIGHTMAP_ADD", "LIGHTMAP_TIMES"}) {
        if (rest == whole) {
            return {"", rest};
        }
    }
    std::string modifiers;
    while (!rest.empty() && std::string("PLXWC").find(rest[0]) != std::string::npos &&
           rest.rfind("FLAT", 0) != 0 && rest.rfind("GOURAUD", 0) != 0 && rest.rfind("TEXTURED", 0) != 0 &&
           rest.rfind("TRANSLUCENT", 0) != 0) {
        modifiers += rest[0];
        rest.erase(0, 1);
    }
    if (!rest.empty() && rest.back() == '8') {
        rest.pop_back();
    }
    return {modifiers, rest};
}

// The plain form: only X and C kept.
std::string PlainForm(const NameParts& parts)
{
    std::string kept;
    for (char c : parts.modifiers) {
        if (c == 'X' || c == 'C') {
            kept += c;
        }
    }
    return kept + parts.base;
}

TEST(RenderMethodTable, InitClearsEveryEntryThenInstallsOneToSeventy)
{
    BX_SetRenderMethod(0, BX_MethodFlat, 1);
    BX_SetRenderMethod(71, BX_MethodFlat, 1);
    BX_SetRenderMethod(255, BX_MethodFlat, 1);
    BX_InitRenderMethods();
    for (int m : {0, 71, 128, 255}) {
        EXPECT_EQ(BX_MethodTable[m].state, nullptr) << "method " << m;
        EXPECT_EQ(BX_MethodTable[m].deferred, 0) << "method " << m;
    }
    for (int m = 1; m <= 70; ++m) {
        EXPECT_NE(BX_MethodTable[m].state, nullptr) << "method " << m << " " << BX_RenderMethodNames[m];
    }
}

TEST(RenderMethodTable, NamesAreIndexedByNumber)
{
    EXPECT_STREQ(BX_RenderMethodNames[NULL_TYPE], "NULL_TYPE");
    EXPECT_STREQ(BX_RenderMethodNames[T_WIREFRAME], "T_WIREFRAME");
    EXPECT_STREQ(BX_RenderMethodNames[T_TRANSLUCENT_TEXTURED], "T_TRANSLUCENT_TEXTURED");
    EXPECT_EQ(T_TRANSLUCENT_TEXTURED, 38);
    EXPECT_STREQ(BX_RenderMethodNames[T_PXWGOURAUD_TEXTURED], "T_PXWGOURAUD_TEXTURED");
    EXPECT_EQ(T_PXWGOURAUD_TEXTURED, 63);
    EXPECT_STREQ(BX_RenderMethodNames[T_LIGHTMAP_TIMES], "T_LIGHTMAP_TIMES");
    EXPECT_EQ(T_LIGHTMAP_TIMES, 70);
    EXPECT_EQ(BX_METHOD_NAME_COUNT, 71);
}

TEST(RenderMethodTable, VariantsShareThePlainFormsStateFunctionAndDeferredFollowsTheName)
{
    BX_InitRenderMethods();
    // The plain forms by name.
    const std::pair<std::string, RenderStateFunction> plain[] = {
        {"CFLAT", BX_MethodCFlat},
        {"FLAT", BX_MethodFlat},
        {"CGOURAUD", BX_MethodCGouraud},
        {"GOURAUD", BX_MethodGouraud},
        {"TEXTURED", BX_MethodTextured},
        {"XTEXTURED", BX_MethodXTextured},
        {"CFLAT_TEXTURED", BX_MethodCFlatTextured},
        {"XCFLAT_TEXTURED", BX_MethodXCFlatTextured},
        {"FLAT_TEXTURED", BX_MethodFlatTextured},
        {"XFLAT_TEXTURED", BX_MethodXFlatTextured},
        {"CGOURAUD_TEXTURED", BX_MethodCGouraudTextured},
        {"XCGOURAUD_TEXTURED", BX_MethodXCGouraudTextured},
        {"GOURAUD_TEXTURED", BX_MethodGouraudTextured},
        {"XGOURAUD_TEXTURED", BX_MethodXGouraudTextured},
        {"TRANSLUCENT_TEXTURED", BX_MethodTranslucent},
        {"XTRANSLUCENT_TEXTURED", BX_MethodXTranslucent},
        // The methods that name another method's state function.
        {"WIREFRAME", BX_MethodCFlat},
        {"SOURCETRANSFORM", BX_MethodFlat},
        {"LIGHTMAP_ADD", BX_MethodLightmap},
        {"LIGHTMAP_TIMES", BX_MethodLightmap},
    };
    for (int m = 1; m <= 70; ++m) {
        const std::string name = BX_RenderMethodNames[m];
        const NameParts parts = Split(name);
        const std::string form = PlainForm(parts);
        RenderStateFunction expected = nullptr;
        for (const auto& [plainName, function] : plain) {
            if (plainName == form) {
                expected = function;
            }
        }
        ASSERT_NE(expected, nullptr) << name << " has plain form " << form;
        EXPECT_EQ(BX_MethodTable[m].state, expected) << name << " (" << m << ") shares the state of " << form;
        const bool deferred = parts.modifiers.find('X') != std::string::npos ||
                              parts.base == "TRANSLUCENT_TEXTURED" || parts.base.rfind("LIGHTMAP", 0) == 0 ||
                              parts.base == "SOURCETRANSFORM";
        EXPECT_EQ(BX_MethodTable[m].deferred, deferred ? 1 : 0) << name << " (" << m << ")";
    }
}

} // namespace
