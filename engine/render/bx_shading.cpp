// bx_shading.cpp: light evaluation and the four colour rules.
//
// Works on BX_Context (material, polygon, model and screen vertices, texture
// block with the shade factors f0..f2) and the frame light list; writes the
// three screen vertices' r, g, b, a and litMaterial, LightSum and
// BX_OneSided. The directional term is integer arithmetic (64-bit, so that
// directions an application sets cannot overflow it); only point lights
// take a square root. Nothing is done when the context has no material or
// no texture block.
#include "render/bx_shading.h"

#include <cmath>
#include <cstdint>

#include "render/bx_context.h"
#include "render/bx_screenvertex.h"
#include "world/bx_light.h"
#include "world/bx_material.h"
#include "world/bx_model.h"

// Gives the three context vertices their colours by one of four rules. The constant rules multiply
// shade factor and material colour straight into the vertices, while the lit rules build a colour
// in the shared LightSum, add a positive shade factor, then copy it out. LightSum is overwritten
// by each evaluation, so it must be copied to a vertex before the next one. BX_OneSided must
// likewise be set from the polygon before its vertices are lit, as both lit rules do.
LightSumRecord LightSum = {0.0f, 0.0f, 0.0f};
// Holds its value between calls, so BX_LightVertex called on its own uses what the last lit rule
// left here.
std::int32_t BX_OneSided = 1;
// Starts each sum as it stands, without being multiplied by the material colour.
float BX_AmbientColour[3] = {0.0f, 0.0f, 0.0f};

namespace {

void ClampComponent(float& c)
{
    if (c > 255.0f) {
        c = 255.0f;
    }
    // The negated test also catches NaN, which fails every comparison; written as c < 1.0f it
    // would let NaN through.
    if (!(c >= 1.0f)) {
        c = 1.0f;
    }
}

void ClampLightSum()
{
    ClampComponent(LightSum.red);
    ClampComponent(LightSum.green);
    ClampComponent(LightSum.blue);
}

// LightSum from the frame lights for a surface with this normal, lit from
// both sides when twoSided, and (for point lights) at this camera-space point.
void Evaluate(const std::int16_t normal[3], bool twoSided, const ScreenVertex* at, const Material& material)
{
    LightSum.red = BX_AmbientColour[0];
    LightSum.green = BX_AmbientColour[1];
    LightSum.blue = BX_AmbientColour[2];
    const LightList& frame = BX_FrameLights;
    // A null light array gives 0 lights, and a count above capacity is cut so the loop stays
    // inside the array.
    const std::int32_t count = frame.lights ? (frame.count < frame.capacity ? frame.count : frame.capacity) : 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const Light& light = frame.lights[i];
        if (!light.on) {
            continue;
        }
        float k;
        if (light.type == BX_LIGHT_DIRECTION) {
            const std::int64_t d = std::int64_t{normal[0]} * light.direction[0] +
                                   std::int64_t{normal[1]} * light.direction[1] +
                                   std::int64_t{normal[2]} * light.direction[2];
            // The shift rounds down, not toward zero: d = 1500 gives 1, but d = -1500 gives -2,
            // which a two-sided surface turns into 2.
            std::int64_t e = d >> 10;
            if (e < 0) {
                e = twoSided ? -e : 0;
            }
            k = static_cast<float>(e) * light.brightness;
        } else {
            // Without a position only point lights drop out; directional ones still count.
            if (!at) {
                continue;
            }
            const float dx = at->camX - light.cameraposition.x;
            const float dy = at->camY - light.cameraposition.y;
            const float dz = at->z - light.cameraposition.z;
            const float squared = dx * dx + dy * dy + dz * dz;
            const float distance = squared > 0.0f ? std::sqrt(squared) : 0.0f;
            if (distance >= light.range) {
                continue;
            }
            // Falls linearly to 0 at the range: range 10, distance 4 and falloff 0.5 give k = 3.
            k = (light.range - distance) * light.falloff;
            if (k < 0.0f) {
                k = 0.0f;
            }
        }
        LightSum.red += light.colour[0] * material.colour[0] * k;
        LightSum.green += light.colour[1] * material.colour[1] * k;
        LightSum.blue += light.colour[2] * material.colour[2] * k;
    }
    ClampLightSum();
}

// Adds to a sum already clamped to at least 1, then clamps again: an unlit 1 with f = 0.5 and
// colour 200 becomes 101.
void AddShade(float f, const Material& material)
{
    LightSum.red += f * material.colour[0];
    LightSum.green += f * material.colour[1];
    LightSum.blue += f * material.colour[2];
    ClampLightSum();
}

void SetColour(ScreenVertex* v, float r, float g, float b, float a)
{
    v->r = r;
    v->g = g;
    v->b = b;
    v->a = a;
}

// Guards the pointers the rules dereference, but not polygon or modelVertex, which are tested
// where they are used.
bool ContextReady()
{
    const PolygonContext& c = BX_Context;
    return c.material && c.texCoords && c.screenVertex[0] && c.screenVertex[1] && c.screenVertex[2];
}

float ShadeFactor(std::int32_t j)
{
    return BX_Context.texCoords->value[BX_TC_SHADE + j];
}

// The sense is inverted: BX_FACE_BACK set gives 0, meaning two-sided; a missing polygon counts as
// one-sided.
void SetOneSided()
{
    BX_OneSided = (BX_Context.polygon && (BX_Context.polygon->flags & BX_FACE_BACK)) ? 0 : 1;
}

} // namespace

void BX_LightFace(const Polygon* polygon)
{
    const Material* material = BX_Context.material;
    if (!polygon || !material) {
        return;
    }
    // Point lights are measured at the polygon's own vertex a, so one distance serves the whole
    // face.
    const ScreenVertex* first = polygon->a ? polygon->a->screenvertex : nullptr;
    Evaluate(polygon->normal, (polygon->flags & BX_FACE_BACK) != 0, first, *material);
}

void BX_LightVertex(const Vertex* modelVertex, const ScreenVertex* screenVertex)
{
    const Material* material = BX_Context.material;
    if (!modelVertex || !material) {
        return;
    }
    Evaluate(modelVertex->normal, BX_OneSided == 0, screenVertex, *material);
}

// Factor 0 colours all three vertices and LightSum is bypassed, so no clamp applies: 0.5 with
// colour 200 stores 100.
void BX_ShadeConstantFlat()
{
    if (!ContextReady()) {
        return;
    }
    const Material& m = *BX_Context.material;
    const float f = ShadeFactor(0);
    for (ScreenVertex* v : BX_Context.screenVertex) {
        SetColour(v, f * m.colour[0], f * m.colour[1], f * m.colour[2], m.alpha);
    }
}

void BX_ShadeConstantVertex()
{
    if (!ContextReady()) {
        return;
    }
    const Material& m = *BX_Context.material;
    for (std::int32_t j = 0; j < 3; ++j) {
        const float f = ShadeFactor(j);
        SetColour(BX_Context.screenVertex[j], f * m.colour[0], f * m.colour[1], f * m.colour[2], m.alpha);
    }
}

void BX_ShadeLitFlat()
{
    if (!ContextReady() || !BX_Context.polygon) {
        return;
    }
    const Material& m = *BX_Context.material;
    SetOneSided();
    // Takes two-sidedness from the polygon's flag itself, not from BX_OneSided.
    BX_LightFace(BX_Context.polygon);
    const float f = ShadeFactor(0);
    if (f > 0.0f) {
        AddShade(f, m);
    }
    for (ScreenVertex* v : BX_Context.screenVertex) {
        SetColour(v, LightSum.red, LightSum.green, LightSum.blue, m.alpha);
    }
}

void BX_ShadeLitVertex(bool retagAfterShade)
{
    if (!ContextReady()) {
        return;
    }
    const Material& m = *BX_Context.material;
    const std::uint16_t tag = BX_Context.materialIndex;
    SetOneSided();
    for (std::int32_t j = 0; j < 3; ++j) {
        ScreenVertex* v = BX_Context.screenVertex[j];
        // A matching tag keeps the colour an earlier polygon gave this shared vertex. The cast
        // matters: index 40000 is stored as -25536 and would not match without it.
        if (static_cast<std::uint16_t>(v->litMaterial) == tag) {
            continue;
        }
        v->litMaterial = static_cast<std::int16_t>(tag);
        BX_LightVertex(BX_Context.modelVertex[j], v);
        const float f = ShadeFactor(j);
        if (f > 0.0f) {
            AddShade(f, m);
            if (retagAfterShade) {
                // The colour now includes this polygon's own shade factor, so the tag is replaced
                // to make the next polygon sharing the vertex light it afresh.
                v->litMaterial = BX_LIT_AGAIN;
            }
        }
        SetColour(v, LightSum.red, LightSum.green, LightSum.blue, m.alpha);
    }
}
