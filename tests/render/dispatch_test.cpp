// The polygon dispatcher and the clipper: accept, reject, back faces, the
// crossing path, deferred methods and the state protocol.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <glide_host.h>

#include "render/bx_clip.h"
#include "render/bx_context.h"
#include "render/bx_dispatch.h"
#include "render/bx_frame.h"
#include "render_support.h"

namespace {

// SetUp registers this method with a last argument of 1: its triangles wait in BX_RenderList until
// the flush. kDirect is registered with 0 and its triangles reach grDrawTriangle during the
// dispatch.
constexpr std::int32_t kDeferred = 100;
constexpr std::int32_t kDirect = 101;

// A segment of screen vertices set by hand and polygons over them.
struct Scene {
    // Owned by the scene and set by Build. The destructor deletes it, so a Scene is passed by
    // reference; a copy would delete the same model twice.
    Model* model = nullptr;
    Segment& segment() { return model->segments[0]; }
    ScreenVertex& sv(int i) { return model->segments[0].screenvertices[i]; }
    ~Scene() { BX_DeleteModel(model); }
    // Hands the segment's arrays straight to the dispatcher without an entity transform, so the
    // screen vertices Build stored are exactly what it sees.
    void draw() { BX_DrawPolygons(segment().polygons, segment().vertices, segment().screenvertices, segment().polygoncount); }
};

void Build(Scene& scene, const std::vector<ScreenVertex>& vertices, const std::vector<TestTriangle>& triangles)
{
    // The model vertices are placeholders that give the segment its size; the positions that
    // matter are the screen vertices copied in below.
    std::vector<TestVertex> model(vertices.size(), TestVertex{0, 0, 0, 0, 0, 1024});
    scene.model = MakeModel(model, triangles);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        scene.sv(static_cast<int>(i)) = vertices[i];
    }
}

ScreenVertex At(float x, float y)
{
    // Value initialisation leaves the outcode at 0, so the vertex counts as inside all planes and
    // the triangle goes to the back face test unclipped.
    ScreenVertex v{};
    v.x = x;
    v.y = y;
    v.z = 5.0f;
    v.oow = 0.2f;
    return v;
}

// Writes texture coordinates (64, 32) and asks for the multiplication by oow.
void TexturingState()
{
    // BX_Context.screenVertex holds pointers, so these writes land in the vertices the dispatcher
    // is working on, which other polygons may share.
    for (ScreenVertex* v : BX_Context.screenVertex) {
        v->sow0 = 64.0f;
        v->tow0 = 32.0f;
    }
    BX_Context.premultiply = 1;
}

// Starts each test with an open board, a reset pipeline and materials 1 and 2 on the deferred
// method. The methods are registered after ResetPipeline, and tests that reset again in a loop
// repeat the registration.
class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenBoard();
        ResetPipeline();
        BX_SetRenderMethod(kDeferred, RecordingState, 1);
        BX_SetRenderMethod(kDirect, RecordingState, 0);
        MaterialNo(1).rendermethod = kDeferred;
        MaterialNo(2).rendermethod = kDeferred;
    }
};

TEST_F(DispatchTest, BackFaceSignOfZeroArea)
{
    // c = +0: three equal points; c = -0: (-1)(0) - (0)(1).
    const std::vector<ScreenVertex> plusZero = {At(10, 10), At(10, 10), At(10, 10)};
    // The products are -0 and +0, and -0 - (+0) is -0. The two zeros compare equal, so what
    // separates these cases is the sign bit, and a test such as c < 0 could not tell them apart.
    const std::vector<ScreenVertex> minusZero = {At(1, 0), At(0, 1), At(1, 0)};
    // The table below rests on these two answers, so a wrong one stops the test here.
    ASSERT_FALSE(BX_BackFacing(&plusZero[0], &plusZero[1], &plusZero[2]));
    ASSERT_TRUE(BX_BackFacing(&minusZero[0], &minusZero[1], &minusZero[2]));

    struct Case {
        const std::vector<ScreenVertex>* vertices;
        std::uint8_t flags;
        // The triangles are built with front material 1 and back material 2, so the number also
        // tells which side was chosen. A side whose flag is missing is not drawn, even when the
        // other flag is set.
        int expectedMaterial;  // 0: not drawn
    };
    const Case cases[] = {
        {&plusZero, BX_FACE_FRONT, 1}, {&plusZero, BX_FACE_BACK, 0}, {&minusZero, BX_FACE_FRONT, 0},
        {&minusZero, BX_FACE_BACK, 2}, {&minusZero, BX_FACE_FRONT | BX_FACE_BACK, 2}, {&plusZero, 0, 0},
    };
    for (const Case& c : cases) {
        // The exact counts below need the state calls and the render list of the previous case to
        // be gone.
        ResetPipeline();
        BX_SetRenderMethod(kDeferred, RecordingState, 1);
        MaterialNo(1).rendermethod = kDeferred;
        MaterialNo(2).rendermethod = kDeferred;
        Scene scene;
        Build(scene, *c.vertices, {{0, 1, 2, 1, 2, c.flags, {}}});
        scene.draw();
        if (c.expectedMaterial == 0) {
            EXPECT_TRUE(g_stateCalls.empty()) << "flags " << int(c.flags);
            EXPECT_EQ(0, BX_RenderList.length);
        } else {
            ASSERT_EQ(1u, g_stateCalls.size()) << "flags " << int(c.flags);
            EXPECT_EQ(c.expectedMaterial, g_stateCalls[0].materialIndex);
            ASSERT_EQ(1, BX_RenderList.length);
            // The entry is compared by address: it must point at the material in the table, not at
            // an equal one.
            EXPECT_EQ(&MaterialNo(c.expectedMaterial), BX_RenderList.entries[0].material);
        }
    }
}

TEST_F(DispatchTest, RejectedAndUndrawablePolygonsCallNoMethod)
{
    // Materials 3 and 40 share vertices 3 to 5, which lie inside the volume, so these polygons can
    // only be dropped because of their material.
    MaterialNo(3).rendermethod = 0;
    Scene scene;
    // 0..2 all left of the view volume; 3..5 inside.
    Build(scene,
          {CameraVertex(-20, 0, 5), CameraVertex(-30, 1, 5), CameraVertex(-25, -1, 6), CameraVertex(0, 0, 5),
           CameraVertex(1, 0, 5), CameraVertex(0, 1, 5)},
          {{0, 1, 2, 1, 1, BX_FACE_FRONT | BX_FACE_BACK, {}},
           {3, 4, 5, 3, 3, BX_FACE_FRONT | BX_FACE_BACK, {}},      // method 0
           {3, 4, 5, 40, 40, BX_FACE_FRONT | BX_FACE_BACK, {}}});  // beyond the table
    // At depth 5 the volume reaches x = -5, so -20 is outside. All three vertices share the left
    // bit, which allows rejection without clipping.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(BX_OUT_LEFT, scene.sv(i).outcode & BX_OUT_LEFT);
    scene.draw();
    EXPECT_TRUE(g_stateCalls.empty());
    EXPECT_EQ(0, BX_RenderList.length);
    EXPECT_EQ(0, GH_TraceCount("grDrawTriangle"));
}

TEST_F(DispatchTest, DeferredMethodQueuesWithKeyAndSetsStateOnlyInTheFlush)
{
    // The sort mode decides how a key is made from the three depths, so it has to be set before
    // the draw.
    BX_RenderList.sortMode = BX_SORT_AVERAGE;
    Scene scene;
    Build(scene, {CameraVertex(0, 0, 4), CameraVertex(1, 0, 5), CameraVertex(0, 1, 6), CameraVertex(1, 1, 9)},
          {{0, 2, 1, 1, 1, BX_FACE_FRONT | BX_FACE_BACK, {}}, {1, 2, 3, 1, 1, BX_FACE_FRONT | BX_FACE_BACK, {}}});
    scene.draw();
    ASSERT_EQ(2u, g_stateCalls.size());
    for (const StateCall& call : g_stateCalls) {
        // Dispatch computes the attributes without drawing; the flush below is the reverse, with
        // drawNow 1 and computeAttributes 0.
        EXPECT_EQ(0, call.drawNow);
        EXPECT_EQ(1, call.computeAttributes);
        EXPECT_FALSE(call.setState) << "no accelerator state at dispatch";
    }
    EXPECT_EQ(0, GH_TraceCount("grDrawTriangle"));
    ASSERT_EQ(2, BX_RenderList.length);
    // The depths 4, 6 and 5 sum to 15, and 15 x 0.33333 = 4.99995 is cut to 4, not rounded to 5.
    // The second sum, 5 + 6 + 9 = 20, gives 6.6666 and so 6.
    EXPECT_EQ(4, BX_RenderList.keys[0]);  // 15 x 0.33333
    EXPECT_EQ(6, BX_RenderList.keys[1]);  // 20 x 0.33333

    // Dropping the two dispatch calls lets the indices below count calls of the flush alone.
    g_stateCalls.clear();
    BX_FlushRenderList();
    ASSERT_EQ(2u, g_stateCalls.size());
    EXPECT_EQ(1, g_stateCalls[0].drawNow);
    EXPECT_EQ(0, g_stateCalls[0].computeAttributes);
    EXPECT_TRUE(g_stateCalls[0].setState) << "state set right before the first queued triangle";
    EXPECT_FALSE(g_stateCalls[1].setState) << "same material: no second set of state calls";
    EXPECT_EQ(2, GH_TraceCount("grDrawTriangle"));
}

TEST_F(DispatchTest, OneSetOfStateCallsPerMaterialAndFrame)
{
    // With a direct method the state must be set during the dispatch itself, so setState can be
    // checked without a flush.
    MaterialNo(4).rendermethod = kDirect;
    Scene scene;
    Build(scene, {CameraVertex(0, 0, 4), CameraVertex(0, 1, 5), CameraVertex(1, 0, 6)},
          {{0, 1, 2, 4, 4, BX_FACE_FRONT | BX_FACE_BACK, {}}, {0, 1, 2, 4, 4, BX_FACE_FRONT | BX_FACE_BACK, {}}});
    scene.draw();
    ASSERT_EQ(2u, g_stateCalls.size());
    EXPECT_TRUE(g_stateCalls[0].setState);
    EXPECT_FALSE(g_stateCalls[1].setState);
    EXPECT_EQ(2, GH_TraceCount("grDrawTriangle"));
    // The same scene is drawn again with the same material; what changes in between is the new
    // frame, so the third call must set the state anew.
    BX_BeginFrame();
    scene.draw();
    ASSERT_EQ(4u, g_stateCalls.size());
    EXPECT_TRUE(g_stateCalls[2].setState) << "BX_BeginFrame clears the state cache";
}

TEST_F(DispatchTest, MethodsWithoutStateFunctionAreDrawnAsTheyAre)
{
    // No state function is registered under 200, yet the number is not 0, so the triangle still
    // reaches the board. Method 0, by contrast, draws nothing.
    MaterialNo(5).rendermethod = 200;
    Scene scene;
    Build(scene, {CameraVertex(0, 0, 4), CameraVertex(0, 1, 5), CameraVertex(1, 0, 6)},
          {{0, 1, 2, 5, 5, BX_FACE_FRONT | BX_FACE_BACK, {}}});
    scene.draw();
    EXPECT_EQ(1, GH_TraceCount("grDrawTriangle"));
}

// A triangle with vertex A behind the near plane (outcode 32): (A, C, B) faces
// the viewer, (A, B, C) faces away.
const TestVertex kA{0, 1, 0.5f, 0, 0, 0}, kB{-1, -1, 5, 0, 0, 0}, kC{1, -1, 5, 0, 0, 0};

std::vector<ScreenVertex> NearCrossing()
{
    // The indices are 0 for A, 1 for B and 2 for C, so the front winding (A, C, B) is written {0,
    // 2, 1} in the polygon lists.
    return {CameraVertex(kA.x, kA.y, kA.z), CameraVertex(kB.x, kB.y, kB.z), CameraVertex(kC.x, kC.y, kC.z)};
}

TEST_F(DispatchTest, NearPlaneClipGivesTwoPiecesWithTheChosenMaterial)
{
    struct Case {
        int a, b, c;
        int material;
    };
    // The same three vertices are drawn in both windings: {0, 2, 1} must queue front material 1,
    // {0, 1, 2} back material 2.
    for (const Case& k : {Case{0, 2, 1, 1}, Case{0, 1, 2, 2}}) {
        ResetPipeline();
        BX_SetRenderMethod(kDeferred, RecordingState, 1);
        MaterialNo(1).rendermethod = kDeferred;
        MaterialNo(2).rendermethod = kDeferred;
        Scene scene;
        Build(scene, NearCrossing(), {{k.a, k.b, k.c, 1, 2, BX_FACE_FRONT | BX_FACE_BACK, {}}});
        // A has camY 1 at depth 0.5, which is also above the volume, but a vertex in front of the
        // near plane gets the near bit alone.
        ASSERT_EQ(BX_OUT_NEAR, scene.sv(0).outcode);
        scene.draw();
        ASSERT_EQ(1u, g_stateCalls.size());
        // In the second case the queued pieces carry material 2 while the state call still names
        // material 1. The call belongs to the polygon before clipping, not to a piece.
        EXPECT_EQ(1, g_stateCalls[0].materialIndex) << "the state function runs once, with the front material";
        // Cutting off one corner leaves four points: B, C and the cuts on AB and AC, at (-1/9,
        // 7/9, 1) and (1/9, 7/9, 1). Four points make two triangles.
        ASSERT_EQ(2, BX_RenderList.length) << "winding " << k.a << k.b << k.c;
        for (int e = 0; e < 2; ++e) {
            const RenderListEntry& entry = BX_RenderList.entries[e];
            EXPECT_EQ(&MaterialNo(k.material), entry.material) << "piece " << e;
            int onNear = 0;
            for (const ScreenVertex& v : entry.vertex) {
                EXPECT_EQ(0, v.outcode);
                EXPECT_GE(v.z, 1.0f - 1e-5f);
                // The cut vertices must be projected again, with oow taken from their new depth: 1
                // on the near plane, 0.2 at B and C.
                EXPECT_FLOAT_EQ(1.0f / v.z, v.oow);
                onNear += std::fabs(v.z - 1.0f) < 1e-5f;
            }
            // Two of the four points lie on the near plane and a triangle leaves out just one
            // point, so each piece has at least one of them.
            EXPECT_GE(onNear, 1) << "each piece touches the near plane";
        }
    }
}

TEST_F(DispatchTest, ClippedEmitLeavesSharedTextureCoordinatesAlone)
{
    const std::int32_t kTextured = 102;
    // Method numbers 102 and 103 keep the texturing methods of these two tests apart from those
    // the fixture registers. This one is deferred, so the results can be read from the render
    // list.
    BX_SetRenderMethod(kTextured, TexturingState, 1);
    MaterialNo(6).rendermethod = kTextured;
    Scene scene;
    Build(scene, NearCrossing(), {{0, 2, 1, 6, 6, BX_FACE_FRONT, {}}});
    scene.draw();
    for (int i = 0; i < 3; ++i) {
        // The state function wrote 64 and 32 into the scene's own vertices. Had the clipped path
        // multiplied them in place, B and C would now hold 64 x 0.2 = 12.8.
        EXPECT_EQ(64.0f, scene.sv(i).sow0) << "vertex " << i;
        EXPECT_EQ(32.0f, scene.sv(i).tow0) << "vertex " << i;
    }
    ASSERT_EQ(2, BX_RenderList.length);
    for (int e = 0; e < 2; ++e) {
        for (const ScreenVertex& v : BX_RenderList.entries[e].vertex) {
            // A cut vertex on the near plane has oow 1 and keeps 64; the copies of B and C at
            // depth 5 hold 12.8.
            EXPECT_FLOAT_EQ(64.0f * v.oow, v.sow0) << "queued copies are multiplied by oow";
        }
    }
}

TEST_F(DispatchTest, AcceptedTrianglePremultipliesInPlace)
{
    const std::int32_t kTextured = 103;
    // The method is direct, so nothing is queued and the result of the multiplication has to be
    // read from the scene's own vertices.
    BX_SetRenderMethod(kTextured, TexturingState, 0);
    MaterialNo(7).rendermethod = kTextured;
    Scene scene;
    Build(scene, {CameraVertex(0, 0, 4), CameraVertex(0, 1, 5), CameraVertex(1, 0, 8)},
          {{0, 1, 2, 7, 7, BX_FACE_FRONT | BX_FACE_BACK, {}}});
    scene.draw();
    // oow is one over the depth: 64 / 4 = 16, 32 / 5 = 6.4 and 64 / 8 = 8. Unlike the clipped
    // path, this one changes the shared vertices.
    EXPECT_FLOAT_EQ(16.0f, scene.sv(0).sow0);
    EXPECT_FLOAT_EQ(6.4f, scene.sv(1).tow0);
    EXPECT_FLOAT_EQ(8.0f, scene.sv(2).sow0);
}

TEST_F(DispatchTest, FarPlaneEdgeVertexHasOutcodeExactly128)
{
    const ScreenVertex inside = CameraVertex(0, 0, 500);
    const ScreenVertex beyond = CameraVertex(0, 0, 1500);
    ASSERT_EQ(BX_OUT_FAR, beyond.outcode);
    ScreenVertex n;
    // The far plane at 1000 lies halfway between depths 500 and 1500, so the new vertex gets z =
    // 1000. It carries no plane bit, just the mark that it is not projected yet.
    BX_ClipEdge(inside, beyond, BX_OUT_FAR, n);
    EXPECT_EQ(BX_OUT_UNPROJECTED, n.outcode);
    EXPECT_FLOAT_EQ(1000.0f, n.z);

    // Near-plane edge vertices are tested against all later planes.
    ScreenVertex m;
    // From depth 10 to 0 the edge meets z = 1 after nine tenths of its length, where x is 30 x 0.1
    // = 3. That is beyond the right edge at x = 1, so the right bit must be set for a later plane
    // to cut it.
    BX_ClipEdge(CameraVertex(30, 0, 10), CameraVertex(0, 0, 0), BX_OUT_NEAR, m);
    EXPECT_EQ(BX_OUT_UNPROJECTED | BX_OUT_RIGHT, m.outcode);
    EXPECT_FLOAT_EQ(1.0f, m.z);
    EXPECT_FLOAT_EQ(3.0f, m.camX);
}

TEST_F(DispatchTest, ClippingAgainstEveryPlaneStaysBounded)
{
    // A huge triangle around the eye crosses all six planes.
    BX_SetRenderMethod(kDirect, RecordingState, 0);
    // The direct method turns each finished piece into one grDrawTriangle call, which makes the
    // trace count the number of pieces.
    MaterialNo(8).rendermethod = kDirect;
    Scene scene;
    Build(scene, {CameraVertex(-5000, -3000, 0.5f), CameraVertex(5000, -3000, 3000), CameraVertex(0, 6000, 400)},
          {{0, 1, 2, 8, 8, BX_FACE_FRONT | BX_FACE_BACK, {}}});
    scene.draw();
    const int pieces = GH_TraceCount("grDrawTriangle");
    EXPECT_GE(pieces, 1);
    // One plane cuts a triangle into at most two triangles, so six planes give at most 2^6 = 64.
    EXPECT_LE(pieces, 64);
}

TEST_F(DispatchTest, NonFiniteVerticesAreNotDrawn)
{
    MaterialNo(8).rendermethod = kDirect;
    Scene scene;
    // Ordered comparisons with NaN are false, so a plane test that asks whether a vertex is
    // outside would take this one as inside. The polygon must still be dropped before it reaches
    // the board.
    Build(scene, {CameraVertex(0, 0, 5), CameraVertex(1, 0, 5), CameraVertex(NAN, 1, 5)},
          {{0, 1, 2, 8, 8, BX_FACE_FRONT | BX_FACE_BACK, {}}});
    scene.draw();
    EXPECT_EQ(0, GH_TraceCount("grDrawTriangle"));
}

} // namespace
