// Speed of the world model's per-frame work: matrix products, entity turns and
// keyframe poses of a Model with many spline tracks.
#include <benchmark/benchmark.h>

#include "../tests/world/model_fixture.h"
#include "world/bx_entity.h"
#include "world/bx_model.h"
#include "world/bx_pose.h"

namespace {

void BM_MultiplyMatrix(benchmark::State& state)
{
    // Both inputs are built once, outside the timed loop, so the figure covers the product alone
    // and not the rotation setup.
    Matrix4 a, b, out;
    BX_RotationMatrix(a, 10.0f, 20.0f, 30.0f);
    BX_RotationMatrix(b, -5.0f, 7.0f, 1.0f);
    for (auto _ : state) {
        BX_MultiplyMatrix(a, b, out);
        // The inputs never change, so unless the result counts as used and memory as touched, the
        // compiler could drop the product or move it out of the loop.
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MultiplyMatrix);

void BM_TurnEntity(benchmark::State& state)
{
    Model* model = fixture::NewModel(1);
    Entity* e = BX_MakeEntity(model, "turned");
    for (auto _ : state) {
        // Turns accumulate: each pass starts from the orientation the previous one left, not from
        // a fresh entity.
        BX_TurnEntity(e, 0.5f, -0.7f, -3.1f);
        benchmark::DoNotOptimize(e->orientation);
    }
    BX_DeleteEntity(e);
    BX_DeleteModel(model);
}
BENCHMARK(BM_TurnEntity);

// 32 segments, each with rotation, position and scale tracks of 10 spline keys.
void BM_PoseEntity(benchmark::State& state)
{
    // The segment count 32 is repeated in the loop bound, the index 31 and the item count below;
    // change them together.
    Model* model = fixture::NewModel(32);
    for (int32_t i = 0; i < 32; i++) {
        const float k = static_cast<float>(i);
        fixture::SetPositionKeys(model, i, {{0, 0, 0, 0}, {10, k, 1, 2}, {20, 2 * k, 0, 1}, {30, k, 3, 0},
                                            {40, 0, 1, k}, {50, k, k, 1}, {60, 1, 2, 3}, {70, 3, 2, 1},
                                            {80, k, 0, 0}, {90, 0, 0, 0}});
        fixture::SetScaleKeys(model, i, {{0, 1, 1, 1}, {10, 2, 1, 1}, {20, 1, 2, 1}, {30, 1, 1, 2},
                                         {40, 1, 1, 1}, {50, 2, 2, 2}, {60, 1, 1, 1}, {70, 3, 1, 1},
                                         {80, 1, 3, 1}, {90, 1, 1, 1}});
        fixture::SetRotationKeys(model, i, {{0, 0, 0, 1, 0}, {10, 0, 1, 0, 30}, {20, 1, 0, 0, 30},
                                            {30, 0, 0, 1, 30}, {40, 0, 1, 0, 30}, {50, 1, 0, 0, 30},
                                            {60, 0, 0, 1, 30}, {70, 0, 1, 0, 30}, {80, 1, 0, 0, 30},
                                            {90, 0, 0, 1, 30}});
        // The frame number below rises by one per pass and is never reset, so after frame 90 it
        // lies beyond the last key.
        model->segments[i].flags |= BX_SEG_LOOP;
    }
    Entity* e = BX_MakeEntity(model, "posed");
    int32_t frame = 0;
    for (auto _ : state) {
        BX_PoseEntity(e, frame++);
        benchmark::DoNotOptimize(e->states[31].position);
    }
    // Items are segments, not poses: 1000 passes report 32000 items.
    state.SetItemsProcessed(state.iterations() * 32);
    BX_DeleteEntity(e);
    BX_DeleteModel(model);
}
BENCHMARK(BM_PoseEntity);

} // namespace

BENCHMARK_MAIN();
