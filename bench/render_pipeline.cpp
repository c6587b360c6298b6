// Render pipeline throughput: the radix sort of a full render list, the
// entity transform (projection and outcodes) and the dispatch of deferred
// triangles into the render list (no drawing, so the board's fill rate does
// not enter).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "render/bx_context.h"
#include "render/bx_dispatch.h"
#include "render/bx_frame.h"
#include "render/bx_object.h"
#include "render/bx_viewport.h"
#include "world/bx_camera.h"
#include "world/bx_entity.h"
#include "world/bx_material.h"
#include "world/bx_math.h"
#include "world/bx_model.h"

namespace {

// Measures three stages of the render path separately: sorting the list, transforming an entity
// and dispatching its triangles. Setup runs its body once and leaves shared global state: a
// material, a render list for 3000 entries, a camera, matrices and a viewport. The transform and
// dispatch benchmarks build a grid model, wrap it in an entity and delete both afterwards, while
// the sort fills the list's keys directly. This camera is global because BX_CurrentCamera keeps
// pointing to it after Setup returns.
Camera g_camera;

void Setup()
{
    static bool done = false;
    if (done) return;
    done = true;
    BX_InitMaterials(4);
    BX_Materials[1].rendermethod = 100;
    // The method is an empty function, so whatever calls it adds no drawing cost. Its number must
    // match the rendermethod of material 1, which the grid's polygons use.
    BX_SetRenderMethod(100, [] {}, 1);
    BX_InitRenderList(3000);
    BX_AllocRenderListEntries();
    g_camera.neardistance = 1.0f;
    g_camera.fardistance = 65535.0f;
    BX_CurrentCamera = &g_camera;
    BX_IdentityMatrix(BX_ViewMatrix);
    BX_IdentityMatrix(BX_ProjectionMatrix);
    BX_CurrentViewport.halfWidth = 320.1f;
    BX_CurrentViewport.halfHeight = 240.1f;
    BX_CurrentViewport.centreX = 320.4f;
    BX_CurrentViewport.centreY = 240.4f;
}

// A grid of n x n vertices facing the viewer at depth 50, 2 (n - 1)^2 triangles.
Model* Grid(int n)
{
    Model* model = BX_NewModel();
    model->segmentcount = 1;
    // calloc zeroes the memory, so fields that are not set below start at zero.
    model->segments = static_cast<Segment*>(std::calloc(1, sizeof(Segment)));
    Segment& s = model->segments[0];
    s.flags = BX_SEG_NOCULL;
    s.vertexcount = n * n;
    s.vertices = static_cast<Vertex*>(std::calloc(s.vertexcount, sizeof(Vertex)));
    s.screenvertices = static_cast<ScreenVertex*>(std::calloc(s.vertexcount, sizeof(ScreenVertex)));
    s.polygoncount = 2 * (n - 1) * (n - 1);
    s.polygons = static_cast<Polygon*>(std::calloc(s.polygoncount, sizeof(Polygon)));
    for (int i = 0; i < s.vertexcount; ++i) {
        Vertex& v = s.vertices[i];
        // For n = 40 the step is 1.5, so x and y run from -30 to 28.5.
        v.x = (i % n) * 60.0f / n - 30.0f;
        v.y = (i / n) * 60.0f / n - 30.0f;
        // The sine keeps z between 47 and 53, well inside the camera's near and far distances.
        v.z = 50.0f + 3.0f * std::sin(0.1f * i);
        v.normal[2] = -1024;
        v.screenvertex = &s.screenvertices[i];
    }
    int p = 0;
    for (int y = 0; y + 1 < n; ++y) {
        for (int x = 0; x + 1 < n; ++x) {
            const int k = y * n + x;
            // Both triangles share the diagonal from k + 1 to k + n and turn the same way. For n =
            // 30 the first cell gives (0, 1, 30) and (1, 31, 30).
            const int quads[2][3] = {{k, k + 1, k + n}, {k + 1, k + n + 1, k + n}};
            for (const auto& q : quads) {
                Polygon& polygon = s.polygons[p++];
                polygon.frontmaterial = polygon.backmaterial = 1;
                polygon.a = &s.vertices[q[0]];
                polygon.b = &s.vertices[q[1]];
                polygon.c = &s.vertices[q[2]];
                polygon.flags = BX_FACE_FRONT | BX_FACE_BACK;
            }
        }
    }
    model->lastkeyframe = -1;
    // Bounds come from the vertex positions, so this follows the loop that fills them.
    BX_ComputeModelBounds(model);
    return model;
}

void BM_RadixSort(benchmark::State& state)
{
    Setup();
    const int passes = static_cast<int>(state.range(0));
    // The fixed seed gives the same keys on every run, so the 2-pass and 4-pass cases sort equal
    // input.
    std::mt19937 random(7);
    BX_RenderList.length = 3000;
    // The remainder keeps the keys in 0..65535, so none is negative or needs more than 16 bits.
    for (int i = 0; i < 3000; ++i) BX_RenderList.keys[i] = static_cast<std::int32_t>(random() % 65536);
    for (auto _ : state) {
        BX_SortRenderList(passes);
        benchmark::DoNotOptimize(BX_RenderList.order[0]);
    }
    state.SetItemsProcessed(state.iterations() * 3000);
}
BENCHMARK(BM_RadixSort)->Arg(2)->Arg(4);

void BM_TransformEntity(benchmark::State& state)
{
    Setup();
    Model* model = Grid(40);
    Entity* entity = BX_MakeEntity(model, "grid");
    for (auto _ : state) {
        BX_TransformEntity(entity);
        benchmark::DoNotOptimize(model->segments[0].screenvertices[0].x);
    }
    state.SetItemsProcessed(state.iterations() * model->segments[0].vertexcount);
    // The entity was made from the model, so it goes first.
    BX_DeleteEntity(entity);
    BX_DeleteModel(model);
}
BENCHMARK(BM_TransformEntity);

void BM_DispatchDeferred(benchmark::State& state)
{
    Setup();
    Model* model = Grid(30);  // 1682 triangles
    Entity* entity = BX_MakeEntity(model, "grid");
    // Done once, outside the timing, since the dispatch below takes the screen vertices as input.
    BX_TransformEntity(entity);
    Segment& s = model->segments[0];
    for (auto _ : state) {
        // Each pass opens its own frame; two passes in one frame would send 3364 triangles to a
        // list set up for 3000.
        BX_BeginFrame();
        BX_DrawPolygons(s.polygons, s.vertices, s.screenvertices, s.polygoncount);
        benchmark::DoNotOptimize(BX_RenderList.length);
    }
    state.SetItemsProcessed(state.iterations() * s.polygoncount);
    BX_DeleteEntity(entity);
    BX_DeleteModel(model);
}
BENCHMARK(BM_DispatchDeferred);

} // namespace
BENCHMARK_MAIN();
