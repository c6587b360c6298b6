// Fixtures for the render pipeline tests (see render_support.h).
#include "render_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <glide.h>
#include <glide_host.h>

#include "device/bx_device.h"
#include "render/bx_context.h"
#include "render/bx_dispatch.h"
#include "render/bx_frame.h"
#include "render/bx_object.h"
#include "render/bx_shading.h"
#include "render/bx_viewport.h"
#include "texture/bx_texmem.h"
#include "world/bx_light.h"
#include "world/bx_math.h"

// Filled by stateHalf in the order of the calls, and emptied by ResetPipeline.
std::vector<StateCall> g_stateCalls;
// BX_CurrentCamera points here after ResetPipeline. CameraVertex reads its near and far distances,
// so the reset has to run first.
Camera g_camera;

namespace {

// Logs the call, then tells whether the caller must program the board: only when drawing now and
// the material differs from the last one set. Immediate draws of M1, M1, M2 return true, false,
// true, yet all three are logged.
bool stateHalf()
{
    PolygonContext& c = BX_Context;
    const bool set = c.drawNow == 1 && c.material != c.lastStateMaterial;
    g_stateCalls.push_back(StateCall{c.material, c.materialIndex, c.drawNow, c.computeAttributes, set});
    if (set) {
        c.lastStateMaterial = c.material;
    }
    return set;
}

} // namespace

void RecordingState()
{
    stateHalf();
}

void RecordingFlatState()
{
    stateHalf();
    // Independent of the state half: a call that only prepares a triangle for later can shade its
    // vertices without touching the board.
    if (BX_Context.computeAttributes == 1) {
        BX_ShadeConstantFlat();
    }
}

void LitVertexState()
{
    stateHalf();
    if (BX_Context.computeAttributes == 1) {
        BX_ShadeLitVertex(false);
    }
}

void LitVertexRetagState()
{
    stateHalf();
    if (BX_Context.computeAttributes == 1) {
        BX_ShadeLitVertex(true);
    }
}

void TranslucentState()
{
    // Board state persists between draws, so it is written only when the material changes.
    if (stateHalf()) {
        guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
        guAlphaSource(GR_ALPHASOURCE_ITERATED_ALPHA);
        // Result is source times alpha plus destination times one minus alpha; an alpha of 128
        // mixes the two about equally.
        grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO);
    }
    if (BX_Context.computeAttributes == 1) {
        BX_ShadeConstantFlat();
    }
}

void OpaqueState()
{
    if (stateHalf()) {
        guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
        // Blending is switched back to plain overwriting, because a translucent material drawn
        // earlier leaves its own blend function active.
        grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ZERO);
    }
    if (BX_Context.computeAttributes == 1) {
        BX_ShadeConstantFlat();
    }
}

// Opens the window on the first call only. Later calls reset the drawing state, clear the picture
// and empty the trace, so a test does not inherit them from the one before.
void OpenBoard()
{
    static bool open = false;
    if (!open) {
        GH_Config config;
        // The current settings are read first so that only dithering changes. With dithering on,
        // one flat colour could give different values in neighbouring pixels and upset the
        // comparisons.
        GH_GetConfig(&config);
        config.dither = 0;
        GH_SetConfig(&config);
        grGlideInit();
        GrHwConfiguration hw;
        grSstQueryHardware(&hw);
        grSstSelect(0);
        grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_RGBA, GR_ORIGIN_UPPER_LEFT, 2, 1);
        open = true;
    }
    grRenderBuffer(GR_BUFFER_BACKBUFFER);
    grDepthBufferMode(GR_DEPTHBUFFER_DISABLE);
    grCullMode(GR_CULL_DISABLE);
    guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ZERO);
    ClearBoard();
    GH_SetTrace(1);
    // Comes last so that GH_TraceCount sees only calls made by the test, not this setup.
    GH_TraceClear();
}

void ClearBoard()
{
    // Glide clears only inside the clip window, so it is opened to the full screen first; a
    // smaller window left by an earlier draw would keep old pixels.
    grClipWindow(0, 0, 640, 480);
    grBufferClear(0x000000FFu, 0, 0xFFFF);
}

Rgb BackPixel(int x, int y)
{
    const std::uint16_t p = GH_ReadPixel(1, x, y);
    const int r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    // Widens the 5-6-5 channels to 8 bits by repeating their top bits at the bottom, so full
    // intensity becomes 255 instead of 248 or 252. A 5-bit 16 becomes 132.
    return Rgb{(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// The right and bottom limits are excluded, so 0, 0, 640, 480 covers the whole screen. Any pixel
// that is not pure black counts, however dim.
int CountLit(int x0, int y0, int x1, int y1)
{
    int lit = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (GH_ReadPixel(1, x, y) != 0) {
                ++lit;
            }
        }
    }
    return lit;
}

// Call this before setting materials, methods or the sort mode, since it replaces them all. The
// board itself is left alone; OpenBoard handles that.
void ResetPipeline(std::int32_t capacity, float far)
{
    g_stateCalls.clear();
    BX_InitMaterials(16);
    for (std::int32_t i = 1; i < 16; ++i) {
        std::snprintf(BX_Materials[i].name, sizeof BX_Materials[i].name, "M%d", i);
    }
    for (std::int32_t m = 0; m < BX_METHOD_COUNT; ++m) {
        BX_SetRenderMethod(m, nullptr, 0);
    }
    BX_InitRenderList(capacity);
    // Entries are allocated separately from the key and order arrays; without them deferred
    // triangles are dropped.
    BX_AllocRenderListEntries();
    // The closing BX_BeginFrame moves this on, so a test starts in frame 1.
    BX_RenderList.frameNumber = 0;
    BX_TextureFrame = 0;
    BX_InitLights(&BX_FrameLights, 4);

    std::memset(&g_camera, 0, sizeof g_camera);
    g_camera.neardistance = 1.0f;
    g_camera.fardistance = far;
    BX_CurrentCamera = &g_camera;
    // With an identity view matrix, world coordinates serve directly as camera coordinates, which
    // lets tests predict screen positions by hand.
    BX_IdentityMatrix(BX_ViewMatrix);
    BX_IdentityMatrix(BX_ProjectionMatrix);

    Viewport& vp = BX_CurrentViewport;
    vp = Viewport{};
    vp.left = 0;
    vp.top = 0;
    vp.right = 639;
    vp.bottom = 479;
    vp.width = 640.0f;
    vp.height = 480.0f;
    vp.halfWidth = 320.1f;
    vp.halfHeight = 240.1f;
    vp.centreX = 320.4f;
    vp.centreY = 240.4f;

    BX_DeviceRecord.kind = 0;
    // The table is filled by hand because BX_StartDevice is not run here.
    BX_Device.drawPolygons = BX_DrawPolygons;
    BX_Device.flushRenderList = BX_FlushRenderList;
    // Also forgets the last state material. Otherwise a new material at the same address could
    // look already set, and stateHalf would skip its board state.
    BX_Context = PolygonContext{};
    BX_BeginFrame();
}

Material& MaterialNo(std::int32_t index)
{
    return BX_Materials[index];
}

// Builds a vertex as if it had already been transformed, using the distances in g_camera and the
// current viewport.
ScreenVertex CameraVertex(float camX, float camY, float z)
{
    ScreenVertex v{};
    v.camX = camX;
    v.camY = camY;
    v.z = z;
    v.litMaterial = BX_LIT_NONE;
    // Written as a negated comparison so that NaN also counts as nearer than the near distance.
    // Returning here keeps z = 0 away from the division below; oow stays 0.
    if (!(z >= g_camera.neardistance)) {
        v.outcode = BX_OUT_NEAR;
        return v;
    }
    v.oow = 1.0f / z;
    v.oow0 = v.oow;
    v.outcode = BX_Outcode(camX, camY, z, g_camera.fardistance);
    // Only a vertex inside all limits gets screen coordinates; for the others x and y remain zero.
    if (v.outcode == 0) {
        BX_ProjectXY(v, false);
    }
    return v;
}

namespace {

void fillSegment(Segment& s, std::int32_t index, const std::vector<TestVertex>& vertices,
                 const std::vector<TestTriangle>& triangles, std::int32_t flags)
{
    s.index = index;
    s.flags = flags;
    s.vertexcount = static_cast<std::int32_t>(vertices.size());
    s.polygoncount = static_cast<std::int32_t>(triangles.size());
    // The extra element keeps the size above zero for an empty list, as with the triangles from
    // MakeSegments. Zeroed memory also covers the fields not set here.
    s.vertices = static_cast<Vertex*>(std::calloc(vertices.size() + 1, sizeof(Vertex)));
    s.screenvertices = static_cast<ScreenVertex*>(std::calloc(vertices.size() + 1, sizeof(ScreenVertex)));
    s.polygons = static_cast<Polygon*>(std::calloc(triangles.size() + 1, sizeof(Polygon)));
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        Vertex& v = s.vertices[i];
        v.x = vertices[i].x;
        v.y = vertices[i].y;
        v.z = vertices[i].z;
        v.normal[0] = vertices[i].nx;
        v.normal[1] = vertices[i].ny;
        v.normal[2] = vertices[i].nz;
        // Vertices point into screenvertices and polygons point into vertices, so neither array
        // may be moved after this.
        v.screenvertex = &s.screenvertices[i];
    }
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        Polygon& p = s.polygons[i];
        const TestTriangle& t = triangles[i];
        p.frontmaterial = t.front;
        p.backmaterial = t.back;
        // Indices are turned into pointers without a range check, so they must be below the number
        // of vertices.
        p.a = &s.vertices[t.a];
        p.b = &s.vertices[t.b];
        p.c = &s.vertices[t.c];
        p.flags = t.flags;
        for (int j = 0; j < 3; ++j) {
            p.texcoords.value[BX_TC_SHADE + j] = t.shade[j];
        }
    }
    BX_IdentityMatrix(s.localmatrix);
}

} // namespace

// Builds a model with a single segment. The caller owns it and releases it with BX_DeleteModel,
// after deleting any entity made from it.
Model* MakeModel(const std::vector<TestVertex>& vertices, const std::vector<TestTriangle>& triangles,
                 std::int32_t segmentFlags)
{
    Model* model = BX_NewModel();
    model->segmentcount = 1;
    model->segments = static_cast<Segment*>(std::calloc(1, sizeof(Segment)));
    fillSegment(model->segments[0], 0, vertices, triangles, segmentFlags);
    model->lastkeyframe = -1;
    // Runs after the segment is filled, so the bounds reflect the final vertices.
    BX_ComputeModelBounds(model);
    return model;
}

// Gives the segments separate copies of the same vertices and no polygons, leaving the flags as
// the difference between them. flags must hold at least count values.
Model* MakeSegments(std::int32_t count, const std::vector<TestVertex>& vertices,
                    const std::vector<std::int32_t>& flags)
{
    Model* model = BX_NewModel();
    model->segmentcount = count;
    model->segments = static_cast<Segment*>(std::calloc(static_cast<std::size_t>(count), sizeof(Segment)));
    for (std::int32_t i = 0; i < count; ++i) {
        fillSegment(model->segments[i], i, vertices, {}, flags[static_cast<std::size_t>(i)]);
    }
    model->lastkeyframe = -1;
    BX_ComputeModelBounds(model);
    return model;
}
