// Light evaluation and the colour rules.
#include <gtest/gtest.h>

#include <algorithm>

#include "render/bx_context.h"
#include "render/bx_dispatch.h"
#include "render/bx_shading.h"
#include "render_support.h"
#include "world/bx_light.h"

namespace {

// Each test gets a fresh pipeline and a square of two triangles at depth 5. The shading calls read
// the polygon from BX_Context and leave colours in the screen vertices. The light calls leave
// their result in LightSum.
class ShadingTest : public ::testing::Test {
protected:
    Model* model = nullptr;

    void SetUp() override
    {
        // Must come first: it sets the materials up again, so colours written before it would be
        // lost. It also leaves no lights, which is what the tests without AddLight rely on.
        ResetPipeline();
        // Three unequal channels show up a mix-up between components, and at a factor of 2 blue
        // passes 255 while red and green stay below it.
        MaterialNo(1).colour[0] = 100.0f;
        MaterialNo(1).colour[1] = 50.0f;
        MaterialNo(1).colour[2] = 200.0f;
        MaterialNo(1).alpha = 77.0f;
        // Two triangles sharing vertices 1 and 2; normals towards -z (the viewer).
        model = MakeModel({{0, 0, 5, 0, 0, -1024}, {1, 0, 5, 0, 0, -1024}, {0, 1, 5, 0, 0, -1024}, {1, 1, 5, 0, 0, -1024}},
                          {{0, 1, 2, 1, 1, BX_FACE_FRONT, {0.5f, 0.5f, 0.5f}}, {1, 3, 2, 1, 1, BX_FACE_FRONT, {0.25f, 0.25f, 0.25f}}});
        Segment& s = model->segments[0];
        for (int i = 0; i < 4; ++i) {
            // No transform runs in these tests, so the projected vertices are filled in by hand.
            s.screenvertices[i] = CameraVertex(s.vertices[i].x, s.vertices[i].y, s.vertices[i].z);
        }
        // MakeModel is given vertex normals but no face normals. BX_LightFace works from the
        // polygon, so both faces get the same 1024-long normal towards the viewer.
        for (int p = 0; p < 2; ++p) {
            s.polygons[p].normal[2] = -1024;
        }
        Take(0);
    }
    void TearDown() override { BX_DeleteModel(model); }

    // Publishes polygon p with material 1 in the context, as the dispatcher does.
    void Take(int p)
    {
        // The BX_Shade calls take no polygon argument and find it through these fields, so a test
        // must call Take before shading another one. Polygons 0 and 1 reach the same ScreenVertex
        // objects for vertices 1 and 2.
        Polygon& polygon = model->segments[0].polygons[p];
        BX_Context.polygon = &polygon;
        BX_Context.modelVertex[0] = polygon.a;
        BX_Context.modelVertex[1] = polygon.b;
        BX_Context.modelVertex[2] = polygon.c;
        BX_Context.screenVertex[0] = polygon.a->screenvertex;
        BX_Context.screenVertex[1] = polygon.b->screenvertex;
        BX_Context.screenVertex[2] = polygon.c->screenvertex;
        BX_Context.materialIndex = 1;
        BX_Context.material = &MaterialNo(1);
        // A pointer to the polygon's own values: a test can change a shade factor after Take and
        // the next shading call sees it.
        BX_Context.texCoords = &polygon.texcoords;
    }
    Polygon& polygon(int p) { return model->segments[0].polygons[p]; }
    ScreenVertex& sv(int i) { return model->segments[0].screenvertices[i]; }

    Light& AddLight(std::int32_t type)
    {
        // Takes the next slot without a bounds check; ResetPipeline makes room for 4 lights. The
        // reference points into the frame's array, so tests can go on changing the light between
        // calls.
        Light& light = BX_FrameLights.lights[BX_FrameLights.count++];
        light = Light{};
        light.type = type;
        light.on = 1;
        light.brightness = 1.0f;
        light.colour[0] = light.colour[1] = light.colour[2] = 1.0f;
        return light;
    }
    void Direction(Light& light, std::int32_t x, std::int32_t y, std::int32_t z)
    {
        light.direction[0] = x;
        light.direction[1] = y;
        light.direction[2] = z;
    }
};

void ExpectSum(float r, float g, float b, const char* what)
{
    EXPECT_FLOAT_EQ(r, LightSum.red) << what;
    EXPECT_FLOAT_EQ(g, LightSum.green) << what;
    EXPECT_FLOAT_EQ(b, LightSum.blue) << what;
}

TEST_F(ShadingTest, NoLightsGiveTheLowerClampOrTheShadeFactor)
{
    BX_LightFace(&polygon(0));
    ExpectSum(1, 1, 1, "no lights, zero ambient");

    // Elements 6, 7 and 8 are the shade factors of the three corners; the flat rule uses element 6
    // for all of them. With 0 only the lower clamp's 1 is left in the colour, while alpha comes
    // straight from the material.
    polygon(0).texcoords.value[6] = 0.0f;
    BX_ShadeLitFlat();
    EXPECT_FLOAT_EQ(1.0f, sv(0).r);
    EXPECT_FLOAT_EQ(77.0f, sv(2).a);

    polygon(0).texcoords.value[6] = 2.0f;  // 2 x (100, 50, 200) -> (200, 100, 255)
    BX_ShadeLitFlat();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(201.0f, sv(i).r) << "1 from the clamp plus 200";
        EXPECT_FLOAT_EQ(101.0f, sv(i).g);
        EXPECT_FLOAT_EQ(255.0f, sv(i).b) << "clamped per component, not scaled";
    }
}

TEST_F(ShadingTest, DirectionalLightSides)
{
    Light& light = AddLight(BX_LIGHT_DIRECTION);
    // Keeps the results between the clamps: e = 1024 gives k = 1.024 and red 102.4, so neither
    // limit can hide a wrong intensity.
    light.brightness = 0.001f;
    struct Case {
        std::int32_t dz;
        std::uint8_t flags;
        float k;  // expected intensity
    };
    const Case cases[] = {
        {-1024, BX_FACE_FRONT, 1.024f},                // in front: e = 1024
        {1024, BX_FACE_FRONT, 0.0f},                   // behind a one-sided face
        {1024, BX_FACE_FRONT | BX_FACE_BACK, 1.024f},  // behind a two-sided face
        {1, BX_FACE_FRONT, 0.0f},                    // d = -1024: e = -1
    };
    for (const Case& c : cases) {
        Direction(light, 0, 0, c.dz);
        polygon(0).flags = c.flags;
        BX_LightFace(&polygon(0));
        const float expected = std::max(1.0f, std::min(255.0f, 100.0f * c.k));
        EXPECT_FLOAT_EQ(expected, LightSum.red) << "direction z " << c.dz << " flags " << int(c.flags);
    }
}

TEST_F(ShadingTest, MinusOneShiftsToMinusOne)
{
    Light& light = AddLight(BX_LIGHT_DIRECTION);
    light.brightness = 2.0f;
    Direction(light, 0, 0, 0);
    // The product -1 x 1 shifted right by 10 bits stays -1, where a division by 1024 would give 0.
    // Two-sided lighting turns it into 1, and brightness 2 makes k = 2, so blue would be 400
    // before the clamp.
    model->segments[0].vertices[0].normal[2] = -1;
    Direction(light, 0, 0, 1);  // d = -1, e = -1
    BX_OneSided = 1;
    BX_LightVertex(&model->segments[0].vertices[0], &sv(0));
    ExpectSum(1, 1, 1, "one-sided: 0");
    BX_OneSided = 0;
    BX_LightVertex(&model->segments[0].vertices[0], &sv(0));
    ExpectSum(200, 100, 255, "two-sided: e = 1, k = 2");
}

TEST_F(ShadingTest, PointLightRange)
{
    Light& light = AddLight(BX_LIGHT_POINT);
    light.range = 10.0f;
    light.falloff = 0.5f;
    // With no green in the light, green must stay at the lower clamp of 1 however close the light
    // comes.
    light.colour[1] = 0.0f;
    light.cameraposition = Vector3{0, 0, 15};  // 10 from vertex 0 at (0, 0, 5)
    BX_LightVertex(&model->segments[0].vertices[0], &sv(0));
    ExpectSum(1, 1, 1, "exactly at the range: no light");
    // Intensity is (range - distance) x falloff: (10 - 0) x 0.5 = 5 here, and (10 - 8) x 0.5 = 1
    // for the last position.
    light.cameraposition = Vector3{0, 0, 5};
    BX_LightVertex(&model->segments[0].vertices[0], &sv(0));
    ExpectSum(255, 1, 255, "distance 0: k = range x falloff = 5");
    light.cameraposition = Vector3{0, 0, 13};  // distance 8: k = 1
    BX_LightVertex(&model->segments[0].vertices[0], &sv(0));
    ExpectSum(100, 1, 200, "distance 8");
}

TEST_F(ShadingTest, ConstantRules)
{
    polygon(0).texcoords.value[6] = 0.5f;
    polygon(0).texcoords.value[7] = 1.0f;
    polygon(0).texcoords.value[8] = 2.0f;
    BX_ShadeConstantFlat();
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(50.0f, sv(i).r);
    // Each corner now takes its own factor: green is 0.5 x 50 = 25 and 1 x 50 = 50, blue at the
    // third corner 2 x 200 = 400.
    BX_ShadeConstantVertex();
    EXPECT_FLOAT_EQ(25.0f, sv(0).g);
    EXPECT_FLOAT_EQ(50.0f, sv(1).g);
    EXPECT_FLOAT_EQ(400.0f, sv(2).b) << "constant rules do not clamp";
    EXPECT_FLOAT_EQ(77.0f, sv(2).a);
}

TEST_F(ShadingTest, SharedVertexIsLitOncePerMaterial)
{
    // Polygon 0 shades its vertices with 0.5, polygon 1 with 0.25; vertices 1
    // and 2 are shared.
    BX_ShadeLitVertex(false);
    // The tag is the material index. A vertex that already carries the current index is skipped,
    // which is what keeps polygon 1 from changing the shared ones.
    EXPECT_EQ(1, sv(1).litMaterial);
    EXPECT_FLOAT_EQ(51.0f, sv(1).r);  // 1 + 0.5 x 100
    Take(1);
    BX_ShadeLitVertex(false);
    EXPECT_FLOAT_EQ(51.0f, sv(1).r) << "already lit for material 1: the second shade factor is not applied";
    EXPECT_FLOAT_EQ(51.0f, sv(2).r);
    EXPECT_FLOAT_EQ(26.0f, sv(3).r) << "the unshared vertex gets 1 + 0.25 x 100";

    // The retagging variant lights a shaded vertex again for the next polygon.
    for (int i = 0; i < 4; ++i) sv(i).litMaterial = BX_LIT_NONE;
    // The tags had to be cleared just before, or the vertices would still count as lit for
    // material 1 and keep their old colours.
    Take(0);
    BX_ShadeLitVertex(true);
    EXPECT_EQ(BX_LIT_AGAIN, sv(1).litMaterial);
    Take(1);
    BX_ShadeLitVertex(true);
    EXPECT_FLOAT_EQ(26.0f, sv(1).r) << "relit with the second polygon's factor";
}

TEST_F(ShadingTest, DispatchedGouraudPolygonsShareTheirVertexColours)
{
    const std::int32_t kGouraud = 110;
    BX_SetRenderMethod(kGouraud, LitVertexState, 0);
    MaterialNo(1).rendermethod = kGouraud;
    Segment& s = model->segments[0];
    // Both sides are on, and both carry material 1, so the test does not depend on the winding.
    for (int p = 0; p < 2; ++p) polygon(p).flags = BX_FACE_FRONT | BX_FACE_BACK;
    BX_DrawPolygons(s.polygons, s.vertices, s.screenvertices, s.polygoncount);
    ASSERT_EQ(2u, g_stateCalls.size());
    // Polygon 0 is drawn first and its factor 0.5 fixes the shared vertex at 51; relighting by
    // polygon 1 would have left 26.
    EXPECT_FLOAT_EQ(51.0f, sv(2).r);
    EXPECT_FLOAT_EQ(26.0f, sv(3).r);
}

} // namespace
