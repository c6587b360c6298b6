// The state half of every state function: the Glide calls it makes, in
// order, once per material until lastStateMaterial changes, and never when
// drawNow is 0. The texture bind hook is replaced by a recorder so the bind
// shows in its place among the calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/bx_device.h"
#include "device/bx_methods.h"
#include "methods_support.h"
#include "render/bx_context.h"
#include "texture/bx_texmem.h"

namespace {

using mtest::TakeCalls;
using Calls = std::vector<std::string>;

// Lines are compared as exact strings and in order, so a state function that swaps two of these
// calls fails even though the resulting state would be the same.
const Calls kColour = {"guColorCombineFunction(2)", "grDepthBiasLevel(0)", "grAlphaTestFunction(7)",
                       "grAlphaBlendFunction(4, 0, 4, 0)"};
// In the keyed lists these three calls stand between the texture head and the blend call.
const Calls kKeyedAlpha = {"grAlphaTestReferenceValue(1)", "grAlphaTestFunction(4)",
                           "grAlphaCombine(7, 8, 1, 1, 0)"};
const std::string kSourceAlpha = "grAlphaBlendFunction(1, 5, 4, 0)";

// The start shared by the textured lists. The bind(3) is fixed because SetUp gives material 2
// texture slot 3; change one and the other must follow. TextureHead(4, -1), for example, ends in
// grDepthBiasLevel(-1).
Calls TextureHead(int colourCombine, int bias = 0)
{
    return {"guColorCombineFunction(" + std::to_string(colourCombine) + ")", "grTexCombineFunction(0, 1)",
            "bind(3)", "grDepthBiasLevel(" + std::to_string(bias) + ")"};
}

// Concatenates the parts in argument order, which becomes the expected call order. A single call
// is passed as a one-element list in braces.
Calls Join(std::vector<Calls> parts)
{
    Calls all;
    for (const Calls& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

struct StateCase {
    const char* name;
    RenderStateFunction function;
    Calls calls;
};

// The modulated list has the blend call before the alpha test, while Textured has them the other
// way round, so the two tails cannot be merged into one constant.
std::vector<StateCase> Cases()
{
    const Calls decal = TextureHead(4);
    const Calls modulated = Join({TextureHead(6), {"grAlphaBlendFunction(4, 0, 4, 0)", "grAlphaTestFunction(7)"}});
    const Calls keyedModulated = Join({TextureHead(6), kKeyedAlpha, {kSourceAlpha}});
    return {
        {"CFlat", BX_MethodCFlat, kColour},
        {"Flat", BX_MethodFlat, kColour},
        {"CGouraud", BX_MethodCGouraud, kColour},
        {"Gouraud", BX_MethodGouraud, kColour},
        {"Textured", BX_MethodTextured, Join({decal, {"grAlphaTestFunction(7)", "grAlphaBlendFunction(4, 0, 4, 0)"}})},
        {"XTextured", BX_MethodXTextured, Join({decal, kKeyedAlpha, {kSourceAlpha}})},
        {"CFlatTextured", BX_MethodCFlatTextured, modulated},
        {"XCFlatTextured", BX_MethodXCFlatTextured, keyedModulated},
        {"FlatTextured", BX_MethodFlatTextured, modulated},
        {"XFlatTextured", BX_MethodXFlatTextured, keyedModulated},
        {"CGouraudTextured", BX_MethodCGouraudTextured, modulated},
        {"XCGouraudTextured", BX_MethodXCGouraudTextured, keyedModulated},
        {"GouraudTextured", BX_MethodGouraudTextured, modulated},
        {"XGouraudTextured", BX_MethodXGouraudTextured, keyedModulated},
        {"Translucent", BX_MethodTranslucent,
         Join({decal, {"guAlphaSource(1)", kSourceAlpha, "grAlphaTestFunction(7)"}})},
        {"XTranslucent", BX_MethodXTranslucent, Join({decal, kKeyedAlpha, {"guAlphaSource(3)", kSourceAlpha}})},
        {"Lightmap", BX_MethodLightmap,
         Join({TextureHead(4, -1),
               {"guAlphaSource(1)", "grAlphaBlendFunction(1, 4, 4, 0)", "grAlphaTestFunction(7)"}})},
    };
}

class MethodState : public mtest::BoardTest {
protected:
    // A member rather than a local of SetUp, because BX_Context keeps pointers into it while the
    // test body runs.
    mtest::Triangle triangle;
    void SetUp() override
    {
        BoardTest::SetUp();
        RecordBinds();
        BX_Materials[2].texture = 3;
        triangle.Publish(2);
        // Publish sets this to 1, so it has to be cleared afterwards.
        BX_Context.computeAttributes = 0;
    }
};

TEST_F(MethodState, EachStateFunctionMakesItsCallsInOrderOncePerMaterial)
{
    for (const StateCase& c : Cases()) {
        // With no remembered material, material 2 counts as a change and the function has to issue
        // its calls.
        BX_Context.lastStateMaterial = nullptr;
        BX_Context.drawNow = 1;
        // Drops whatever was collected before, so that the next TakeCalls holds this function's
        // calls alone.
        TakeCalls();
        c.function();
        const Calls made = TakeCalls();
        EXPECT_EQ(made, c.calls) << c.name << " made:\n" << mtest::Joined(made);
        EXPECT_EQ(BX_Context.lastStateMaterial, &BX_Materials[2]) << c.name;

        c.function();
        EXPECT_TRUE(TakeCalls().empty()) << c.name << ": the same material again sets no state";

        // Forgetting the material again makes drawNow the sole reason for silence; otherwise the
        // repeated material would hide a function that ignores drawNow.
        BX_Context.lastStateMaterial = nullptr;
        BX_Context.drawNow = 0;
        c.function();
        EXPECT_TRUE(TakeCalls().empty()) << c.name << ": a deferred dispatch (drawNow 0) sets no state";
        // A deferred dispatch must not record the material either, or a later immediate draw would
        // skip state that was never set.
        EXPECT_EQ(BX_Context.lastStateMaterial, nullptr) << c.name;
    }
}

TEST_F(MethodState, AnotherMaterialOfTheSameMethodSetsTheStateAgain)
{
    // Both materials use slot 3, so the second bind shows that the material pointer is compared,
    // not the texture slot.
    BX_Materials[5].texture = 3;
    BX_MethodTextured();
    TakeCalls();
    BX_Context.material = &BX_Materials[5];
    BX_MethodTextured();
    EXPECT_EQ(mtest::Count(TakeCalls(), "bind"), 1);
    EXPECT_EQ(BX_Context.lastStateMaterial, &BX_Materials[5]);
}

TEST_F(MethodState, TexturedStateBindsTheMaterialsTextureThroughTheHook)
{
    // With the real hook: the material's slot becomes the texture source.
    BX_Hooks.bindTexture = BX_BindTexture;
    const std::int32_t slot = mtest::MakeTexture(8, 8, [](int, int) { return 1; }, 0);
    ASSERT_GE(slot, 0);
    BX_Materials[2].texture = slot;
    // Discards calls traced while the texture was being made, so the count below covers the state
    // function alone.
    TakeCalls();
    BX_MethodTranslucent();
    const Calls made = TakeCalls();
    EXPECT_EQ(mtest::Count(made, "grTexSource"), 1) << mtest::Joined(made);
}

} // namespace
