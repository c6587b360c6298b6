// Shared fixture of the model-file reader tests: engine tables of the scene's
// sizes, a texture loader in the device slot that registers named slots of
// chosen sizes without reading image files, a scratch folder per test, and a
// check that a loaded Model is safe to transform and draw.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bxo_writer.h"
#include "device/bx_device.h"
#include "texture/bx_shade.h"
#include "texture/bx_texture.h"
#include "world/bx_camera.h"
#include "world/bx_material.h"
#include "world/bx_model.h"
#include "world/bx_modelfile.h"
#include "world/bx_status.h"

namespace mf {

// How the fake loader answers a texture name.
struct FakeTexture {
    int32_t width = 64, height = 64;
    float sscale = 1.0f, tscale = 1.0f;
    StatusCode status = 0; // non-zero: returned instead of loading
};

struct FakeTextures {
    std::map<std::string, FakeTexture> known;
    std::vector<std::string> calls;
};
inline FakeTextures& Fake() {
    static FakeTextures f;
    return f;
}

// Stands in the device's texture-load slot: -8 for a name already in the
// table, the configured status, or a named slot with the configured size.
inline StatusCode FakeLoadTexture(const char* name) {
    Fake().calls.push_back(name);
    if (BX_FindTexture(name) >= 0) return BX_ERROR_TEXTURE_LOADED;
    const FakeTexture t = Fake().known.count(name) ? Fake().known[name] : FakeTexture{};
    if (t.status) return t.status;
    for (int32_t i = 0; i < BX_TextureCount; i++) {
        TextureSlot& s = BX_Textures[i];
        if (s.name) continue;
        s.name = static_cast<char*>(std::malloc(std::strlen(name) + 1));
        std::strcpy(s.name, name);
        s.width = t.width;
        s.height = t.height;
        s.sscale = t.sscale;
        s.tscale = t.tscale;
        return i;
    }
    return BX_ERROR_TEXTURE_ARRAY_FULL;
}

class ModelFileTest : public ::testing::Test {
protected:
    std::string dir;
    decltype(BX_Device.loadTexture) savedLoad = nullptr;

    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::string(BX_TEST_TMP) + "/modelfile_" + std::to_string(getpid()) + "_" + info->test_suite_name() +
              "_" + info->name();
        const std::string mk = "mkdir -p '" + dir + "'";
        ASSERT_EQ(std::system(mk.c_str()), 0);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        BX_InitMaterials(32);
        BX_SetShadeTableCount(2);
        BX_SetTextureCount(32);
        Fake() = FakeTextures{};
        savedLoad = BX_Device.loadTexture;
        BX_Device.loadTexture = FakeLoadTexture;
        BX_FloatTexCoords = 0;
        BX_DebugFlags = 0;
        BX_LogFileName = nullptr;
    }

    void TearDown() override {
        BX_Device.loadTexture = savedLoad;
        BX_FreeShadeTables();
        BX_FreeTextures();
        BX_FreeMaterials();
        BX_DebugFlags = 0;
        BX_LogFileName = nullptr;
        BX_FloatTexCoords = 0;
        // Cameras that loads linked stay in the engine's list; release them
        // here so each test starts with an empty list.
        for (Camera* c = BX_CameraList; c;) {
            Camera* next = c->next;
            std::free(c->keys);
            std::free(c);
            c = next;
        }
        BX_CameraList = nullptr;
        BX_CurrentCamera = nullptr;
        const std::string rm = "rm -rf '" + dir + "'";
        if (chdir(BX_TEST_TMP) == 0) {
            EXPECT_EQ(std::system(rm.c_str()), 0);
        }
    }

    std::string Save(const std::vector<uint8_t>& bytes, const std::string& name = "model.bxo") {
        const std::string path = dir + "/" + name;
        std::string error;
        EXPECT_TRUE(bxo::SaveBytes(path, bytes, &error)) << error;
        return path;
    }

    Model* Load(const bxo::ModelFile& f, int32_t flags = 0) { return BX_LoadModel(Save(f.serialise()).c_str(), flags); }
    Model* Load(const std::vector<uint8_t>& bytes, int32_t flags = 0) { return BX_LoadModel(Save(bytes).c_str(), flags); }
};

// Everything the entity transform and the dispatcher follow stays inside the
// Model's own arrays and the engine's tables, and the hierarchy is a forest.
inline void ExpectSafeToDraw(const Model* m, const std::string& what) {
    ASSERT_NE(m, nullptr) << what;
    ASSERT_GE(+(m->segmentcount), 0) << what;
    ASSERT_TRUE(m->segmentcount == 0 || m->segments) << what;
    std::vector<int32_t> incoming(m->segmentcount, 0);
    auto index = [&](const Segment* s) -> int32_t {
        if (!s) return -1;
        const ptrdiff_t d = s - m->segments;
        EXPECT_TRUE(d >= 0 && d < m->segmentcount) << what << ": link outside the segment array";
        return static_cast<int32_t>(d);
    };
    for (int32_t i = 0; i < m->segmentcount; i++) {
        const Segment& s = m->segments[i];
        EXPECT_EQ(+(s.index), i) << what;
        ASSERT_GE(+(s.vertexcount), 0) << what;
        ASSERT_GE(+(s.polygoncount), 0) << what;
        ASSERT_TRUE(s.vertexcount == 0 || (s.vertices && s.screenvertices)) << what;
        ASSERT_TRUE(s.polygoncount == 0 || s.polygons) << what;
        for (int32_t v = 0; v < s.vertexcount; v++)
            ASSERT_EQ(+(s.vertices[v].screenvertex), &s.screenvertices[v]) << what << ": segment " << i << " vertex " << v;
        for (int32_t p = 0; p < s.polygoncount; p++) {
            const Polygon& poly = s.polygons[p];
            for (const Vertex* v : {poly.a, poly.b, poly.c}) {
                const ptrdiff_t d = v - s.vertices;
                ASSERT_TRUE(v && d >= 0 && d < s.vertexcount) << what << ": segment " << i << " polygon " << p;
            }
            EXPECT_LT(+(poly.frontmaterial), BX_MaterialCount) << what;
            EXPECT_LT(+(poly.backmaterial), BX_MaterialCount) << what;
        }
        ASSERT_GE(+(s.rotationkeycount), 0) << what;
        ASSERT_GE(+(s.positionkeycount), 0) << what;
        ASSERT_GE(+(s.scalekeycount), 0) << what;
        for (const Segment* t : {s.firstchild, s.nextsibling}) {
            const int32_t k = index(t);
            if (k >= 0) incoming[k]++;
        }
        index(s.thirdlink);
    }
    for (int32_t i = 0; i < m->segmentcount; i++) EXPECT_LE(incoming[i], 1) << what << ": segment " << i;
    // A forest: walking the links from every segment ends within the count.
    for (int32_t i = 0; i < m->segmentcount; i++) {
        std::vector<const Segment*> stack{&m->segments[i]};
        int32_t steps = 0;
        while (!stack.empty() && steps <= m->segmentcount) {
            const Segment* s = stack.back();
            stack.pop_back();
            steps++;
            if (s->firstchild) stack.push_back(s->firstchild);
            if (s->nextsibling) stack.push_back(s->nextsibling);
        }
        ASSERT_LE(steps, m->segmentcount) << what << ": the links from segment " << i << " loop";
    }
    for (int32_t i = 0; i < BX_MaterialCount; i++) {
        const Material& mat = BX_Materials[i];
        EXPECT_TRUE(mat.rendermethod >= 0 && mat.rendermethod <= 255) << what << ": material " << i;
        EXPECT_TRUE(mat.texture >= 0) << what << ": material " << i;
    }
}

} // namespace mf
