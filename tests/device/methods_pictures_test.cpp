// End-to-end pictures through the started device: entities transformed and
// drawn by the render pipeline, their triangles dispatched to the registered
// render methods and (when deferred) drawn by the render-list flush onto the
// software board. A lit cube shows its faces in the colours its lights give;
// a keyed texture leaves its black texels undrawn.
#include <gtest/gtest.h>

#include <glide.h>
#include <glide_host.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/bx_device.h"
#include "device/bx_methods.h"
#include "methods_support.h"
#include "render/bx_frame.h"
#include "render/bx_object.h"
#include "render/bx_viewport.h"
#include "world/bx_camera.h"
#include "world/bx_entity.h"
#include "world/bx_light.h"
#include "world/bx_model.h"

namespace {

using mtest::BackPixel;
using mtest::Describe;

struct Quad {
    Vector3 corner[4];      // in drawing order
    std::int16_t normal[3]; // outward, length 1024
    std::uint16_t material;
    float s[4], t[4];       // texture coordinates at the corners (Glide range)
};

// A one-segment model of quads, each split into (0, 1, 2) and (0, 2, 3).
Model* MakeQuads(const std::vector<Quad>& quads)
{
    const std::size_t n = quads.size();
    Model* model = BX_NewModel();
    model->segmentcount = 1;
    model->lastkeyframe = -1;
    model->segments = static_cast<Segment*>(std::calloc(1, sizeof(Segment)));
    Segment& s = model->segments[0];
    s.vertexcount = static_cast<std::int32_t>(4 * n);
    s.polygoncount = static_cast<std::int32_t>(2 * n);
    s.vertices = static_cast<Vertex*>(std::calloc(4 * n, sizeof(Vertex)));
    s.screenvertices = static_cast<ScreenVertex*>(std::calloc(4 * n, sizeof(ScreenVertex)));
    s.polygons = static_cast<Polygon*>(std::calloc(2 * n, sizeof(Polygon)));
    BX_IdentityMatrix(s.localmatrix);
    for (std::size_t q = 0; q < n; ++q) {
        for (int k = 0; k < 4; ++k) {
            Vertex& v = s.vertices[4 * q + static_cast<std::size_t>(k)];
            v.x = quads[q].corner[k].x;
            v.y = quads[q].corner[k].y;
            v.z = quads[q].corner[k].z;
            for (int i = 0; i < 3; ++i) {
                v.normal[i] = quads[q].normal[i];
            }
            v.screenvertex = &s.screenvertices[4 * q + static_cast<std::size_t>(k)];
        }
        const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int h = 0; h < 2; ++h) {
            Polygon& p = s.polygons[2 * q + static_cast<std::size_t>(h)];
            Vertex* base = &s.vertices[4 * q];
            p.a = base + corners[h][0];
            p.b = base + corners[h][1];
            p.c = base + corners[h][2];
            p.frontmaterial = quads[q].material;
            p.backmaterial = quads[q].material;
            p.flags = BX_FACE_FRONT;
            for (int i = 0; i < 3; ++i) {
                p.normal[i] = quads[q].normal[i];
                p.texcoords.value[BX_TC_S + i] = quads[q].s[corners[h][i]];
                p.texcoords.value[BX_TC_T + i] = quads[q].t[corners[h][i]];
                p.texcoords.value[BX_TC_SHADE + i] = 0.0f;
            }
        }
    }
    BX_ComputeModelBounds(model);
    return model;
}

class MethodPictures : public mtest::BoardTest {
protected:
    Viewport viewport = {};
    Camera* camera = nullptr;
    LightList lights = {};
    Model* model = nullptr;
    Entity* entity = nullptr;

    void SetUp() override
    {
        BoardTest::SetUp();
        GH_SetTrace(0);
        BX_SetViewport(&viewport, 0, 0, 639, 479, 8);
        BX_UseViewport(&viewport);
        camera = BX_NewCamera();
        BX_ResetCamera(camera);
        BX_PlaceCamera(camera, 0.0f, 0.0f, -400.0f);
        BX_PointCamera(camera, 0.0f, 0.0f, 0.0f);
        BX_SetCameraMode(camera, BX_CAMERA_LOOKAT);
        BX_UseCamera(camera);
        BX_InitLights(&BX_FrameLights, 2);
        BX_InitLights(&lights, 1);
        lights.count = 1;
    }
    void TearDown() override
    {
        BX_DeleteEntity(entity);
        BX_DeleteModel(model);
        BX_FreeViewport(&viewport);
        BX_CurrentViewport = Viewport{};
        if (BX_CurrentCamera == camera) {
            BX_CurrentCamera = nullptr;
        }
        BX_DeleteCamera(camera);
        BX_InitLights(&lights, 0);
        BoardTest::TearDown();
    }
    void Render(float turnX, float turnY)
    {
        entity = BX_MakeEntity(model, "picture");
        BX_TurnEntity(entity, turnX, turnY, 0.0f);
        BX_Device.setRenderBuffer(1);
        BX_BeginFrame();
        BX_Device.setColour(BX_Device.makeColour(4, 4, 4));
        BX_Device.clearScreen();
        BX_UpdateLights(&lights);
        BX_TransformEntity(entity);
        BX_DrawEntity(entity);
        BX_Device.flushRenderList();
    }
};

// The six faces of a cube of half side h, each wound counter-clockwise about
// its outward normal (which the pipeline takes as the front), with a material
// per face: -z faceMaterial[0], +x and -x [1], +y and -y [2], +z [3].
std::vector<Quad> Cube(float h, const std::uint16_t faceMaterial[4])
{
    struct Axes {
        Vector3 n, u, v;
        int material;
    };
    const Axes faces[6] = {
        {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1},
        {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 2},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, 2}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 3},
    };
    const float ab[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    std::vector<Quad> quads;
    for (const Axes& f : faces) {
        Quad q{};
        for (int k = 0; k < 4; ++k) {
            q.corner[k] = Vector3{h * (f.n.x + ab[k][0] * f.u.x + ab[k][1] * f.v.x),
                                  h * (f.n.y + ab[k][0] * f.u.y + ab[k][1] * f.v.y),
                                  h * (f.n.z + ab[k][0] * f.u.z + ab[k][1] * f.v.z)};
        }
        q.normal[0] = static_cast<std::int16_t>(1024 * f.n.x);
        q.normal[1] = static_cast<std::int16_t>(1024 * f.n.y);
        q.normal[2] = static_cast<std::int16_t>(1024 * f.n.z);
        q.material = faceMaterial[f.material];
        quads.push_back(q);
    }
    return quads;
}

// Pixels of the back buffer within `tolerance` of (r, g, b) in every channel.
int CountNear(int r, int g, int b, int tolerance)
{
    int n = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const mtest::Rgb p = BackPixel(x, y);
            n += std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
        }
    }
    return n;
}

struct CubeCase {
    RenderMethod method;
    const char* name;
};

TEST_F(MethodPictures, LitCubeShowsItsFacesInTheColoursTheLightGives)
{
    // Faces: -z red, +-x green, +-y blue, +z white; the cube turned 30 degrees
    // about y shows -z and one x face to the camera, lit by a direction light
    // from the camera: -z at cos 30, the x face at cos 60.
    for (const CubeCase c : {CubeCase{T_FLAT, "T_FLAT"}, CubeCase{T_GOURAUD, "T_GOURAUD"},
                             CubeCase{T_SOURCETRANSFORM, "T_SOURCETRANSFORM (deferred)"}}) {
        const std::uint16_t materials[4] = {1, 2, 3, 4};
        const float colours[4][3] = {{240, 40, 40}, {40, 240, 40}, {40, 40, 240}, {240, 240, 240}};
        for (int i = 0; i < 4; ++i) {
            Material& m = BX_Materials[materials[i]];
            m.rendermethod = c.method;
            BX_SetMaterialColour(&m, colours[i][0], colours[i][1], colours[i][2]);
            m.alpha = 255.0f;
        }
        BX_SetLightType(&lights, 0, BX_LIGHT_DIRECTION);
        BX_SetLightPosition(&lights, 0, 0.0f, 0.0f, -400.0f);
        BX_SetLightColour(&lights, 0, 1.0f, 1.0f, 1.0f);
        BX_SetLightBrightness(&lights, 0, 1.0f);
        BX_LightOn(&lights, 0);
        BX_DeleteEntity(entity);
        BX_DeleteModel(model);
        model = MakeQuads(Cube(60.0f, materials));
        Render(0.0f, 30.0f);

        const float cos30 = 0.8660254f;
        const int red = CountNear(static_cast<int>(240 * cos30), static_cast<int>(40 * cos30),
                                  static_cast<int>(40 * cos30), 10);
        const int green = CountNear(20, 120, 20, 10);
        const int background = CountNear(16, 16, 16, 4);
        EXPECT_GT(red, 5000) << c.name << ": the -z face at cos 30";
        EXPECT_GT(green, 2000) << c.name << ": an x face at cos 60";
        EXPECT_GT(red, green) << c.name << ": the face turned towards the camera is the larger";
        EXPECT_EQ(red + green + background, 640 * 480)
            << c.name << ": nothing but the two lit faces and the background (the other faces are culled)";
    }
}

// A square facing the camera with a 32 x 32 texture: a red frame four texels
// wide, a red centre square (texels 12..19) and black (index 0) between.
int FrameTexel(int x, int y)
{
    const auto band = [](int c) { return c < 4 || c >= 28 ? 2 : (c >= 12 && c < 20 ? 1 : 0); };
    const int bx = band(x), by = band(y);
    return (bx == 2 || by == 2 || (bx == 1 && by == 1)) ? 1 : 0;
}

TEST_F(MethodPictures, KeyedTextureLeavesItsBlackTexelsUndrawn)
{
    mtest::SetPaletteEntry(0, 0, 0, 0);
    mtest::SetPaletteEntry(1, 63, 0, 0);
    const std::int32_t slot = mtest::MakeTexture(32, 32, FrameTexel, 1);  // ARGB 1555: black gets alpha 0
    ASSERT_GE(slot, 0);
    const std::uint16_t materials[4] = {1, 0, 0, 0};
    std::vector<Quad> quads = Cube(60.0f, materials);
    quads.resize(1);  // the -z face, towards the camera
    const float s[4] = {0, 256, 256, 0};
    const float t[4] = {0, 0, 256, 256};
    for (int k = 0; k < 4; ++k) {
        quads[0].s[k] = s[k];
        quads[0].t[k] = t[k];
    }
    for (const RenderMethod method : {T_XTEXTURED, T_TEXTURED}) {
        Material& m = BX_Materials[1];
        m.rendermethod = method;
        m.texture = slot;
        m.alpha = 255.0f;
        BX_DeleteEntity(entity);
        BX_DeleteModel(model);
        model = MakeQuads(quads);
        Render(0.0f, 0.0f);
        // The square spans about 208 pixels around (320, 240), 6.5 pixels a texel.
        const bool keyed = method == T_XTEXTURED;
        const std::string name = keyed ? "T_XTEXTURED" : "T_TEXTURED";
        for (const auto& [x, y] : {std::pair{320, 240}, {229, 240}, {411, 240}, {320, 149}, {320, 331}}) {
            const mtest::Rgb p = BackPixel(x, y);
            EXPECT_TRUE(p.r > 200 && p.g < 40 && p.b < 40) << name << ": red texels at " << Describe(x, y);
        }
        for (const auto& [x, y] : {std::pair{268, 240}, {372, 240}, {320, 188}, {320, 292}, {268, 188}}) {
            const mtest::Rgb p = BackPixel(x, y);
            if (keyed) {
                EXPECT_TRUE(std::abs(p.r - 16) <= 4 && std::abs(p.g - 16) <= 4 && std::abs(p.b - 16) <= 4)
                    << name << ": the background shows through black texels at " << Describe(x, y);
            } else {
                EXPECT_TRUE(p.r < 8 && p.g < 8 && p.b < 8) << name << ": black texels drawn at " << Describe(x, y);
            }
        }
    }
}

} // namespace
