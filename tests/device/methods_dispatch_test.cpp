// The render methods as the pipeline calls them: triangles handed to the
// device's polygon operation and the render-list flush, with the methods the
// start-up registered. Deferred methods set their state only in the flush,
// right before their triangle is drawn; a run of one material sets the
// state once per frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/bx_device.h"
#include "device/bx_methods.h"
#include "methods_support.h"
#include "render/bx_context.h"
#include "render/bx_frame.h"

namespace {

using mtest::Count;
using mtest::TakeCalls;

// Two triangles that share material 1, each with its own vertices. A test picks the material's
// render method, calls Dispatch, and reads the log with TakeCalls; since TakeCalls also empties
// the log, the calls made at dispatch and those made by a later flush are checked apart.
class MethodDispatch : public mtest::BoardTest {
protected:
    static constexpr int kTriangles = 2;
    Vertex model[kTriangles][3] = {};
    ScreenVertex screen[kTriangles][3] = {};
    Polygon polygons[kTriangles] = {};

    void SetUp() override
    {
        // The base SetUp goes first because it allocates the material table written at the end of
        // this function.
        BoardTest::SetUp();
        RecordBinds();
        for (int i = 0; i < kTriangles; ++i) {
            // Triangle 0 spans x 100 to 200 and triangle 1 starts at x = 250, so the two never
            // overlap.
            const float x = 100.0f + 150.0f * static_cast<float>(i);
            const float corners[3][2] = {{x, 100.0f}, {x + 100.0f, 100.0f}, {x, 200.0f}};
            for (int k = 0; k < 3; ++k) {
                ScreenVertex& v = screen[i][k];
                v.x = corners[k][0];
                v.y = corners[k][1];
                v.z = 10.0f + static_cast<float>(i);
                v.oow = 0.25f;
                v.litMaterial = BX_LIT_NONE;
                model[i][k].screenvertex = &v;
            }
            Polygon& p = polygons[i];
            p.a = &model[i][0];
            p.b = &model[i][1];
            p.c = &model[i][2];
            p.flags = BX_FACE_FRONT;
            p.frontmaterial = 1;
            p.backmaterial = 1;
            for (int k = 0; k < 3; ++k) {
                // Each attribute is a run of three values, one per corner: offset k = 0, 1, 2
                // belongs to p.a, p.b, p.c.
                p.texcoords.value[BX_TC_S + k] = 64.0f;
                p.texcoords.value[BX_TC_T + k] = 32.0f;
                p.texcoords.value[BX_TC_SHADE + k] = 1.0f;
            }
        }
        BX_SetMaterialColour(&BX_Materials[1], 200.0f, 100.0f, 50.0f);
        BX_Materials[1].alpha = 255.0f;
    }
    // Runs the polygon operation alone. Triangles of a deferred method stay in BX_RenderList until
    // the test calls flushRenderList itself.
    void Dispatch(int count = kTriangles)
    {
        BX_Device.drawPolygons(polygons, nullptr, nullptr, count);
    }
    // Index of the first line naming `name` at or after `from`, or -1.
    static int Find(const std::vector<std::string>& calls, const std::string& name, int from = 0)
    {
        for (int i = from; i < static_cast<int>(calls.size()); ++i) {
            // The added "(" makes this a match on the whole name: looking for "grDraw" does not
            // find "grDrawTriangle(...)".
            if (calls[static_cast<std::size_t>(i)].rfind(name + "(", 0) == 0) {
                return i;
            }
        }
        return -1;
    }
};

TEST_F(MethodDispatch, DeferredMethodSetsItsStateOnlyInTheFlushRightBeforeDrawing)
{
    BX_Materials[1].rendermethod = T_TRANSLUCENT_TEXTURED;
    BX_Materials[1].alpha = 100.0f;
    Dispatch(1);
    const std::vector<std::string> atDispatch = TakeCalls();
    EXPECT_TRUE(atDispatch.empty()) << "no Glide call while dispatching:\n" << mtest::Joined(atDispatch);
    EXPECT_EQ(BX_RenderList.length, 1);
    EXPECT_EQ(BX_Context.lastStateMaterial, nullptr);
    // Read before the flush, so these values can only come from the dispatch. With oow 0.25 the
    // expected coordinates are 64 x 0.25 = 16 and 32 x 0.25 = 8.
    EXPECT_FLOAT_EQ(BX_RenderList.entries[0].vertex[0].a, 100.0f) << "attributes are computed at dispatch";
    EXPECT_FLOAT_EQ(BX_RenderList.entries[0].vertex[0].sow0, 64.0f * 0.25f) << "s multiplied by oow";
    EXPECT_FLOAT_EQ(BX_RenderList.entries[0].vertex[0].tow0, 32.0f * 0.25f) << "t multiplied by oow";

    BX_Device.flushRenderList();
    const std::vector<std::string> atFlush = TakeCalls();
    const int state = Find(atFlush, "guAlphaSource");
    const int draw = Find(atFlush, "grDrawTriangle");
    ASSERT_GE(state, 0) << mtest::Joined(atFlush);
    ASSERT_GE(draw, 0) << mtest::Joined(atFlush);
    EXPECT_LT(state, draw) << "state before the triangle:\n" << mtest::Joined(atFlush);
    // The search starts at the draw call, so a blend call made earlier as part of the state does
    // not count.
    EXPECT_EQ(Find(atFlush, "grAlphaBlendFunction", draw), -1) << "nothing set after drawing";
    EXPECT_EQ(BX_Context.lastStateMaterial, &BX_Materials[1]);
}

TEST_F(MethodDispatch, ARunOfOneMaterialSetsTheStateOncePerFrame)
{
    BX_Materials[1].rendermethod = T_CFLAT;
    // Both triangles are drawn here without a flush, since this method is not deferred; one
    // combine call against two draws shows the second triangle reusing the state.
    Dispatch();
    std::vector<std::string> calls = TakeCalls();
    EXPECT_EQ(Count(calls, "guColorCombineFunction"), 1) << mtest::Joined(calls);
    EXPECT_EQ(Count(calls, "grDrawTriangle"), 2) << mtest::Joined(calls);

    Dispatch();
    calls = TakeCalls();
    EXPECT_EQ(Count(calls, "guColorCombineFunction"), 0) << "same frame, same material";

    // Without a new frame the count would stay at 0, as the dispatch just above shows.
    BX_BeginFrame();
    Dispatch();
    calls = TakeCalls();
    EXPECT_EQ(Count(calls, "guColorCombineFunction"), 1) << "a new frame sets the state again";
}

TEST_F(MethodDispatch, DeferredRunSetsTheStateOnceInTheFlush)
{
    BX_Materials[1].rendermethod = T_XTEXTURED;
    // RecordBinds has replaced the bind hook, so the slot number is only logged, as "bind(2)".
    BX_Materials[1].texture = 2;
    Dispatch();
    EXPECT_TRUE(TakeCalls().empty());
    BX_Device.flushRenderList();
    const std::vector<std::string> calls = TakeCalls();
    EXPECT_EQ(Count(calls, "bind"), 1) << mtest::Joined(calls);
    EXPECT_EQ(Count(calls, "grDrawTriangle"), 2) << mtest::Joined(calls);
}

TEST_F(MethodDispatch, WireframeIsColouredByTheConstantFlatRuleAndDrawnAsALine)
{
    BX_Materials[1].rendermethod = T_WIREFRAME;
    // Only the first corner's shade is lowered; the other two stay at 1. All three vertices must
    // still come out as 0.5 x (200, 100, 50) = (100, 50, 25), which shows that the first corner's
    // shade colours the whole polygon.
    polygons[0].texcoords.value[BX_TC_SHADE] = 0.5f;
    Dispatch(1);
    const std::vector<std::string> calls = TakeCalls();
    // grDrawTriangle is in the filter although none is expected: a filled triangle would then
    // appear as an extra entry and fail the comparison. The line runs from corner a to corner b.
    EXPECT_EQ(mtest::Only(calls, {"guColorCombineFunction", "grDrawLine", "grDrawTriangle"}),
              (std::vector<std::string>{"guColorCombineFunction(2)", "grDrawLine((100, 100), (200, 100))"}))
        << mtest::Joined(calls);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(screen[0][k].r, 100.0f) << "vertex " << k << ": f0 x red";
        EXPECT_FLOAT_EQ(screen[0][k].g, 50.0f) << "vertex " << k;
        EXPECT_FLOAT_EQ(screen[0][k].b, 25.0f) << "vertex " << k;
    }
}

TEST_F(MethodDispatch, SourceTransformIsTheFlatMethodDeferred)
{
    BX_Materials[1].rendermethod = T_FLAT;
    Dispatch(1);
    const std::vector<std::string> flat = mtest::Only(TakeCalls(), {"guColorCombineFunction", "grDepthBiasLevel",
                                                                    "grAlphaTestFunction", "grAlphaBlendFunction"});
    // Guards the comparison at the end of the test, which two empty lists would also pass.
    ASSERT_EQ(flat.size(), 4u) << "the flat state calls at dispatch";
    const float flatRed = screen[0][0].r;

    // Material 1 has already set its state in this frame, and a run of one material does not set
    // it twice; the new frame makes the state calls appear again.
    BX_BeginFrame();
    screen[0][0].litMaterial = BX_LIT_NONE;
    BX_Materials[1].rendermethod = T_SOURCETRANSFORM;
    Dispatch(1);
    EXPECT_TRUE(TakeCalls().empty()) << "deferred";
    // Compared exactly, without a float tolerance: the same inputs have to give the same red by
    // either route.
    EXPECT_EQ(BX_RenderList.entries[0].vertex[0].r, flatRed) << "coloured by the lit flat rule";
    BX_Device.flushRenderList();
    const std::vector<std::string> deferred = mtest::Only(
        TakeCalls(), {"guColorCombineFunction", "grDepthBiasLevel", "grAlphaTestFunction", "grAlphaBlendFunction"});
    // Compares the order and arguments of the calls as well as their names.
    EXPECT_EQ(deferred, flat);
}

} // namespace
