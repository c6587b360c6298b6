// The attribute half of every state function: which colour rule gives the
// three vertices their colour and alpha, which methods write texture
// coordinates (and ask for the multiplication by oow), the lit-material tags,
// environment mapping in modes 0, 1, 2 and others, and that the flush
// (computeAttributes 0) leaves the vertices alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/bx_methods.h"
#include "methods_support.h"
#include "render/bx_context.h"
#include "render/bx_screenvertex.h"
#include "world/bx_material.h"

namespace {

// How the colour is formed. The flat rules use the shade factor of vertex 0 for all three
// vertices, the vertex rules use each vertex's own, and AlphaOnly leaves red, green and blue as
// they were.
enum class Rule { ConstantFlat, ConstantVertex, LitFlat, LitVertex, AlphaOnly };
// What the method leaves in litMaterial: the old value, the material's number, or BX_LIT_AGAIN
// where a positive shade factor went into the colour.
enum class Tag { Untouched, Material, AgainAfterShade };

struct AttributeCase {
    const char* name;
    RenderStateFunction function;
    Rule rule;
    bool textured;
    Tag tag;
};

// Methods that differ only by a leading X share the same expectations, with one exception:
// GouraudTextured tags with BX_LIT_AGAIN, while XGouraudTextured tags with the material number.
const AttributeCase kCases[] = {
    {"CFlat", BX_MethodCFlat, Rule::ConstantFlat, false, Tag::Untouched},
    {"Flat", BX_MethodFlat, Rule::LitFlat, false, Tag::Untouched},
    {"CGouraud", BX_MethodCGouraud, Rule::ConstantVertex, false, Tag::Untouched},
    {"Gouraud", BX_MethodGouraud, Rule::LitVertex, false, Tag::Material},
    {"Textured", BX_MethodTextured, Rule::AlphaOnly, true, Tag::Untouched},
    {"XTextured", BX_MethodXTextured, Rule::AlphaOnly, true, Tag::Untouched},
    {"CFlatTextured", BX_MethodCFlatTextured, Rule::ConstantFlat, true, Tag::Untouched},
    {"XCFlatTextured", BX_MethodXCFlatTextured, Rule::ConstantFlat, true, Tag::Untouched},
    {"FlatTextured", BX_MethodFlatTextured, Rule::LitFlat, true, Tag::Untouched},
    {"XFlatTextured", BX_MethodXFlatTextured, Rule::LitFlat, true, Tag::Untouched},
    {"CGouraudTextured", BX_MethodCGouraudTextured, Rule::ConstantVertex, true, Tag::Untouched},
    {"XCGouraudTextured", BX_MethodXCGouraudTextured, Rule::ConstantVertex, true, Tag::Untouched},
    {"GouraudTextured", BX_MethodGouraudTextured, Rule::LitVertex, true, Tag::AgainAfterShade},
    {"XGouraudTextured", BX_MethodXGouraudTextured, Rule::LitVertex, true, Tag::Material},
    {"Translucent", BX_MethodTranslucent, Rule::AlphaOnly, true, Tag::Untouched},
    {"XTranslucent", BX_MethodXTranslucent, Rule::AlphaOnly, true, Tag::Untouched},
    {"Lightmap", BX_MethodLightmap, Rule::AlphaOnly, true, Tag::Untouched},
};

constexpr std::uint16_t kMaterial = 3;
// Material colour (100, 50, 20), alpha 128; shade factors 0.5, 1.0, 1.5 and
// no lights, so the four rules give four different pictures:
//   constant flat       every vertex 0.5 x colour
//   constant per-vertex vertex j f_j x colour
//   lit flat            every vertex 1 + 0.5 x colour (the lower clamp plus f0)
//   lit per-vertex      vertex j 1 + f_j x colour
const float kColour[3] = {100.0f, 50.0f, 20.0f};
// Three different factors make a flat result distinguishable from a per-vertex one. The largest
// colour they give is 1 + 1.5 x 100 = 151, below 255, so an upper limit does not blur the results.
const float kShade[3] = {0.5f, 1.0f, 1.5f};

class MethodAttributes : public mtest::BoardTest {
protected:
    // The state functions take no arguments, so they reach this triangle only after Publish has
    // made it the current one.
    mtest::Triangle triangle;
    void SetUp() override
    {
        // The board has to be set up by the base class first; the material and the triangle build
        // on it.
        BoardTest::SetUp();
        RecordBinds();
        Material& m = BX_Materials[kMaterial];
        BX_SetMaterialColour(&m, kColour[0], kColour[1], kColour[2]);
        m.alpha = 128.0f;
        Reset();
    }
    // Fresh vertices with recognisable old attributes, the triangle in hand.
    void Reset()
    {
        for (int k = 0; k < 3; ++k) {
            ScreenVertex& v = triangle.screen[k];
            v = ScreenVertex{};
            v.r = 7.0f;
            v.g = 8.0f;
            v.b = 9.0f;
            v.a = 10.0f;
            // Old coordinates 11 and 12 differ from the polygon's 20 + k and 30 + k, so a check
            // can tell "not written" from "copied".
            v.sow0 = 11.0f;
            v.tow0 = 12.0f;
            // A value other than 1 exposes a method that multiplies by oow itself: vertex 0 would
            // then hold s = 10 instead of 20. The methods should only request the multiplication.
            v.oow = 0.5f;
            v.litMaterial = BX_LIT_NONE;
            // The polygon stores its values by kind, three in a row for the three vertices, so
            // vertex k is found at the kind's offset plus k.
            triangle.polygon.texcoords.value[BX_TC_S + k] = 20.0f + static_cast<float>(k);
            triangle.polygon.texcoords.value[BX_TC_T + k] = 30.0f + static_cast<float>(k);
            triangle.polygon.texcoords.value[BX_TC_SHADE + k] = kShade[k];
        }
        triangle.Publish(kMaterial);
    }
    // Expects add + f x colour in each channel. For the lit rules add is the lower clamp of 1:
    // with f = 1.0 the material gives 101, 51 and 21.
    void ExpectColour(const char* name, int k, float f, float add) const
    {
        const ScreenVertex& v = triangle.screen[k];
        EXPECT_FLOAT_EQ(v.r, add + f * kColour[0]) << name << " vertex " << k << " red";
        EXPECT_FLOAT_EQ(v.g, add + f * kColour[1]) << name << " vertex " << k << " green";
        EXPECT_FLOAT_EQ(v.b, add + f * kColour[2]) << name << " vertex " << k << " blue";
    }
};

TEST_F(MethodAttributes, EachStateFunctionAppliesItsColourRuleTexCoordsAndTags)
{
    for (const AttributeCase& c : kCases) {
        // Needed in every round. A vertex still tagged with this material from the case before
        // would keep its colour, and the next method would seem to do nothing.
        Reset();
        c.function();
        for (int k = 0; k < 3; ++k) {
            const ScreenVertex& v = triangle.screen[k];
            switch (c.rule) {
            case Rule::ConstantFlat: ExpectColour(c.name, k, kShade[0], 0.0f); break;
            case Rule::ConstantVertex: ExpectColour(c.name, k, kShade[k], 0.0f); break;
            case Rule::LitFlat: ExpectColour(c.name, k, kShade[0], 1.0f); break;
            case Rule::LitVertex: ExpectColour(c.name, k, kShade[k], 1.0f); break;
            case Rule::AlphaOnly:
                EXPECT_EQ(v.r, 7.0f) << c.name << ": colour left to the texture";
                EXPECT_EQ(v.g, 8.0f) << c.name;
                EXPECT_EQ(v.b, 9.0f) << c.name;
                break;
            }
            EXPECT_EQ(v.a, 128.0f) << c.name << " vertex " << k << " takes the material alpha";
            if (c.textured) {
                EXPECT_EQ(v.sow0, 20.0f + static_cast<float>(k)) << c.name << " vertex " << k << " s";
                EXPECT_EQ(v.tow0, 30.0f + static_cast<float>(k)) << c.name << " vertex " << k << " t";
            } else {
                EXPECT_EQ(v.sow0, 11.0f) << c.name << " writes no texture coordinates";
                EXPECT_EQ(v.tow0, 12.0f) << c.name;
            }
            const std::int16_t tag = c.tag == Tag::Untouched ? BX_LIT_NONE
                                     : c.tag == Tag::Material ? static_cast<std::int16_t>(kMaterial)
                                                              : BX_LIT_AGAIN;
            EXPECT_EQ(v.litMaterial, tag) << c.name << " vertex " << k;
        }
        // The flag is the request for the multiplication by oow. The coordinates checked above are
        // still the raw ones.
        EXPECT_EQ(BX_Context.premultiply, c.textured ? 1 : 0) << c.name;
    }
}

TEST_F(MethodAttributes, GouraudTexturedTagsOnlyVerticesThatReceivedAShadeFactor)
{
    // Vertex 0 keeps its factor of 0.5, so one triangle covers a positive, a zero and a negative
    // factor. Only the positive one is added to the light.
    triangle.polygon.texcoords.value[BX_TC_SHADE + 1] = 0.0f;
    triangle.polygon.texcoords.value[BX_TC_SHADE + 2] = -1.0f;
    BX_MethodGouraudTextured();
    EXPECT_EQ(triangle.screen[0].litMaterial, BX_LIT_AGAIN) << "positive shade factor added";
    EXPECT_EQ(triangle.screen[1].litMaterial, static_cast<std::int16_t>(kMaterial)) << "factor 0";
    EXPECT_EQ(triangle.screen[2].litMaterial, static_cast<std::int16_t>(kMaterial)) << "negative factor";
    EXPECT_FLOAT_EQ(triangle.screen[1].r, 1.0f) << "no light, no shade: the lower clamp";
}

TEST_F(MethodAttributes, AVertexLitForThisMaterialKeepsItsColour)
{
    // The tag equals the current material, so the method must skip this vertex. Vertex 0 is
    // untagged and shows that the method did run: its red becomes 1 + 0.5 x 100 = 51.
    triangle.screen[1].litMaterial = static_cast<std::int16_t>(kMaterial);
    BX_MethodGouraud();
    EXPECT_EQ(triangle.screen[1].r, 7.0f) << "already lit this frame for material " << kMaterial;
    ExpectColour("Gouraud", 0, kShade[0], 1.0f);
}

TEST_F(MethodAttributes, TheFlushLeavesTheStoredVerticesAlone)
{
    for (const AttributeCase& c : kCases) {
        Reset();
        // Set after Reset in each round, because Reset publishes the triangle afresh.
        BX_Context.computeAttributes = 0;
        c.function();
        for (int k = 0; k < 3; ++k) {
            const ScreenVertex& v = triangle.screen[k];
            EXPECT_EQ(v.r, 7.0f) << c.name;
            EXPECT_EQ(v.a, 10.0f) << c.name;
            EXPECT_EQ(v.sow0, 11.0f) << c.name;
            EXPECT_EQ(v.litMaterial, BX_LIT_NONE) << c.name;
        }
        // The textured methods must not request the multiplication either, since they wrote no new
        // coordinates.
        EXPECT_EQ(BX_Context.premultiply, 0) << c.name;
    }
}

struct EnvCase {
    std::uint8_t mode;
    std::int16_t nx, ny, nz;
    float s, t;
};

TEST_F(MethodAttributes, EnvironmentMappingTakesTexCoordsFromTheRotatedNormal)
{
    // Each coordinate is 128 plus or minus a normal component shifted right by 3. In mode 2, s =
    // 128 + (x >> 3) and t = 128 - (y >> 3), so x = 1024 and y = -1024 both give 256. Modes 0 and
    // 1 use the same sums with z in place of x or of y.
    const EnvCase cases[] = {
        {2, 0, 0, 1024, 128.0f, 128.0f},
        {2, 1024, -1024, 0, 256.0f, 256.0f},
        {2, -1, 1, 0, 127.0f, 128.0f},      // -1 >> 3 is -1 (rounds down), 1 >> 3 is 0
        {0, 0, 512, 1024, 256.0f, 64.0f},   // s from z, t from y
        {0, 1024, 0, -1024, 0.0f, 128.0f},
        {1, -1024, 0, 512, 0.0f, 64.0f},    // s from x, t from z
        {1, 512, 1024, 0, 192.0f, 128.0f},
    };
    Material& m = BX_Materials[kMaterial];
    m.envmapping = 1;
    for (const EnvCase& c : cases) {
        Reset();
        m.envmapmode = c.mode;
        for (int k = 0; k < 3; ++k) {
            triangle.model[k].rotatednormal[0] = c.nx;
            triangle.model[k].rotatednormal[1] = c.ny;
            triangle.model[k].rotatednormal[2] = c.nz;
            // Were this component used, mode 2 would give s = 128 + (99 >> 3) = 140, which matches
            // no case.
            triangle.model[k].normal[0] = 99;  // the model-space normal is not the one used
        }
        BX_MethodTextured();
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(triangle.screen[k].sow0, c.s)
                << "mode " << int(c.mode) << " normal (" << c.nx << ", " << c.ny << ", " << c.nz << ")";
            EXPECT_EQ(triangle.screen[k].tow0, c.t)
                << "mode " << int(c.mode) << " normal (" << c.nx << ", " << c.ny << ", " << c.nz << ")";
        }
        // Mapped coordinates need the multiplication by oow just as copied ones do.
        EXPECT_EQ(BX_Context.premultiply, 1);
    }
}

TEST_F(MethodAttributes, EnvironmentMappingInAnotherModeKeepsTheCoordinates)
{
    Material& m = BX_Materials[kMaterial];
    m.envmapping = 1;
    // 3 is the first value past the known modes and 255 the largest the field can hold.
    for (std::uint8_t mode : {3, 255}) {
        Reset();
        m.envmapmode = mode;
        // With z = 1024, vertex 0 would get s = 256 in mode 0, t = 0 in mode 1 and 128 for both in
        // mode 2. None equals the old 11 and 12, so treating the mode as a known one would show.
        triangle.model[0].rotatednormal[2] = 1024;
        BX_MethodFlatTextured();
        for (int k = 0; k < 3; ++k) {
            // The old vertex values stay. The polygon's own 20 + k and 30 + k are not used as a
            // substitute when the mode is unknown.
            EXPECT_EQ(triangle.screen[k].sow0, 11.0f) << "mode " << int(mode);
            EXPECT_EQ(triangle.screen[k].tow0, 12.0f) << "mode " << int(mode);
        }
    }
}

} // namespace
