// Every render method's state, set on the software board by the engine as it
// draws (a triangle dispatched to the device's polygon operation, deferred
// methods through the render-list flush), gets a specialised span routine
// for each triangle and line it draws, on the video mode's state and after
// every other method. The board runs with dithering on and fog off, as the
// plug-in does (its fog hooks are never called). A state that legitimately
// cannot be specialised would be named in kGenericAllowed with the reason.
#include <gtest/gtest.h>

#include <glide.h>
#include <glide_host.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "device/bx_device.h"
#include "methods_support.h"
#include "render/bx_frame.h"
#include "render_method_states.h"

namespace {

// Methods whose state may fall to the generic routine, with the reason.
const std::map<std::int32_t, const char*> kGenericAllowed = {};

struct Draws {
    int triangles = 0, lines = 0;
    std::map<std::string, int> generic;   // call name -> draws on the generic routine
};

// Called for every traced call before it draws: the routine the current
// state selects is the one the draw uses.
void OnCall(void* user, const char* line)
{
    auto* draws = static_cast<Draws*>(user);
    const bool triangle = std::strncmp(line, "grDrawTriangle(", 15) == 0;
    const bool drawn_line = std::strncmp(line, "grDrawLine(", 11) == 0;
    if (!triangle && !drawn_line) return;
    ++(triangle ? draws->triangles : draws->lines);
    if (GH_SpanPath() == -1) ++draws->generic[triangle ? "triangle" : "line"];
}

class MethodSpanPaths : public mtest::BoardTest {
protected:
    Vertex model[3] = {};
    ScreenVertex screen[3] = {};
    Polygon polygon = {};

    void SetUp() override
    {
        BoardTest::SetUp();
        GH_Config config;
        GH_GetConfig(&config);
        config.dither = 1;
        GH_SetConfig(&config);
        for (int k = 0; k < 3; ++k) {
            model[k].screenvertex = &screen[k];
            polygon.texcoords.value[BX_TC_S + k] = 40.0f * static_cast<float>(k);
            polygon.texcoords.value[BX_TC_T + k] = 30.0f * static_cast<float>(k);
            polygon.texcoords.value[BX_TC_SHADE + k] = 1.0f;
        }
        polygon.a = &model[0];
        polygon.b = &model[1];
        polygon.c = &model[2];
        polygon.flags = BX_FACE_FRONT;
        polygon.frontmaterial = polygon.backmaterial = 1;
        Material& m = BX_Materials[1];
        BX_SetMaterialColour(&m, 200.0f, 100.0f, 50.0f);
        m.alpha = 160.0f;
        m.texture = mtest::MakeTexture(32, 32, [](int x, int y) { return (x ^ y) & 7; }, 0);
        for (int i = 0; i < 8; ++i) mtest::SetPaletteEntry(i, 8 * i, 63 - 8 * i, 4 * i);
    }

    // Draws the triangle with method m as the engine does, in a frame of its
    // own, and returns what the draws ran on.
    Draws Draw(std::int32_t m)
    {
        for (int k = 0; k < 3; ++k) {
            ScreenVertex& v = screen[k];
            const float corners[3][2] = {{100.0f, 100.0f}, {300.0f, 120.0f}, {140.0f, 260.0f}};
            v.x = corners[k][0];
            v.y = corners[k][1];
            v.z = 20.0f;
            v.oow = 0.5f;
            v.litMaterial = BX_LIT_NONE;
        }
        BX_BeginFrame();
        BX_Materials[1].rendermethod = m;
        Draws draws;
        GH_SetTraceSink(OnCall, &draws);
        BX_Device.drawPolygons(&polygon, nullptr, nullptr, 1);
        BX_Device.flushRenderList();
        GH_SetTraceSink(nullptr, nullptr);
        return draws;
    }
};

TEST_F(MethodSpanPaths, EveryMethodDrawsOnASpecialisedRoutineAfterAnyOther)
{
    // A method leaves the settings it does not make to the ones before it
    // (the alpha combine and reference of a keyed method stay in force), so
    // each is drawn first on the video mode's state, then after every method.
    const std::vector<method_states::Method>& methods = method_states::Methods();
    ASSERT_EQ(methods.size(), 70u);
    std::vector<const method_states::Method*> earlier = {nullptr};
    for (const method_states::Method& m : methods) earlier.push_back(&m);
    for (const method_states::Method* before : earlier) {
        for (const method_states::Method& method : methods) {
            if (before) Draw(before->number);
            const Draws draws = Draw(method.number);
            const std::string what = std::string(method.name) + (before ? std::string(" after ") + before->name : "");
            EXPECT_EQ(draws.triangles + draws.lines, 1) << what << " draws its triangle once";
            EXPECT_EQ(draws.lines, method.number == T_WIREFRAME ? 1 : 0) << what;
            if (kGenericAllowed.count(method.number)) continue;
            for (const auto& [kind, count] : draws.generic)
                ADD_FAILURE() << what << ": " << count << " " << kind << " draw(s) on the generic routine";
        }
    }
}

} // namespace
