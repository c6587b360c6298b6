// The model files: the ones the build writes pass bxo-dump's checks; and the
// scene on small model files written here: an ondrel whose segment 0 has
// fewer or more vertices than the 576 the scene bends, or no segment at all.
#include <cmath>

#include "../host/host_child.h"
#include "bxo_writer.h"
#include "device/bx_methods.h"
#include "scene_support.h"

namespace {

using namespace scene_test;

// A one-triangle walls model.
void WriteWalls(const std::string& dir) {
    bxo::ModelFile walls;
    const uint16_t flat = walls.material("PLAIN", T_CFLAT);
    bxo::Segment& s = walls.segment("plate");
    s.vertex(-100, -100, -500);
    s.vertex(100, -100, -500);
    s.vertex(0, 100, -500);
    s.triangle(0, 1, 2, flat);
    ASSERT_TRUE(walls.save(dir + "/walls.bxo"));
}

// An ondrel whose segment 0 has n vertices, vertex j at height 7 j.
void WriteOndrel(const std::string& dir, int n, bool segments = true) {
    bxo::ModelFile ondrel;
    const uint16_t flat = ondrel.material("SPIKE", T_CFLAT);
    if (segments) {
        bxo::Segment& s = ondrel.segment("crown");
        for (int j = 0; j < n; ++j) s.vertex(static_cast<float>(j % 50), 7.0f * j, static_cast<float>(j / 50));
        for (int j = 0; j + 2 < n; j += 3) s.triangle(j, j + 1, j + 2, flat);
    } else {
        ondrel.extra.push_back({BX_CHUNK_GEOMETRY, {0, 0, 0, 0}});  // a geometry chunk of no segments
    }
    ASSERT_TRUE(ondrel.save(dir + "/ondrel.bxo"));
}

TEST(SceneModelFiles, TheBuiltModelsAreWellFormed) {
    const std::string dir = ScratchFolder("scene_dump");
    for (const char* file : {"ondrel.bxo", "walls.bxo"}) {
        const hosttest::ChildResult r = hosttest::RunChild(dir, {"--summary", std::string(BX_BIN_DIR) + "/" + file},
                                                           {}, std::string(BX_BIN_DIR) + "/bxo-dump");
        EXPECT_EQ(r.status, 0) << file << ":\n" << r.out << r.err;
        EXPECT_NE(r.out.find("no problems found"), std::string::npos) << r.out;
    }
}

class SceneModels : public ::testing::TestWithParam<int> {};

TEST_P(SceneModels, BendsTheVerticesSegmentZeroHasAndNoOthers) {
    const int n = GetParam();
    const std::string dir = ScratchFolder("scene_models_" + std::to_string(n));
    WriteWalls(dir);
    WriteOndrel(dir, n);
    SetUpIn(dir);
    ASSERT_NE(Scene.ondrel, nullptr);
    EXPECT_EQ(Scene.bentcount, std::min(n, 576));
    Spectrum spectrum;
    for (int i = 0; i < 576; ++i) spectrum.bins()[i] = static_cast<std::uint8_t>((i + 1) % 256);
    for (int frame = 0; frame < 2; ++frame) EXPECT_EQ(RenderScene(&spectrum.module), 0);
    const Segment& s = Scene.ondrel->segments[0];
    ASSERT_EQ(s.vertexcount, n);
    for (int j = 0; j < n; ++j) {
        const float rest = 7.0f * (j % 4);
        const float want = j < 576 ? rest + 25.0f * ((j / 4 + 1) % 256) : 7.0f * j;
        EXPECT_EQ(s.vertices[j].y, want) << "vertex " << j << " of " << n;
    }
    TearDownScene();
}

INSTANTIATE_TEST_SUITE_P(VertexCounts, SceneModels, ::testing::Values(0, 3, 10, 575, 576, 600));

TEST(SceneModelsNoSegments, AnOndrelWithoutSegmentsIsDrawnWithoutBending) {
    const std::string dir = ScratchFolder("scene_models_empty");
    WriteWalls(dir);
    WriteOndrel(dir, 0, false);
    SetUpIn(dir);
    ASSERT_NE(Scene.ondrel, nullptr);
    EXPECT_EQ(Scene.bentcount, 0);
    Spectrum spectrum;
    spectrum.fill(255);
    EXPECT_EQ(RenderScene(&spectrum.module), 0);
    TearDownScene();
}

}  // namespace
