// bx_envmap.cpp: texture coordinates of the textured render methods, taken
// from the polygon or, for environment-mapped materials, from the vertices'
// rotated normals.
//
// Writes sow0 and tow0 of BX_Context's three screen vertices and sets
// BX_Context.premultiply = 1, so that the dispatcher multiplies them by oow
// afterwards; the values written here are in Glide's 0..256 range.
// Environment mapping reads each model vertex's rotatednormal (int16 x3,
// unit length 1024, written by the transform for segments with
// BX_SEG_NORMALS); each component is shifted right by 3 (unit length 128):
//   mode 0: s = 128 + nz, t = 128 - ny
//   mode 1: s = 128 + nx, t = 128 - nz
//   mode 2: s = 128 + nx, t = 128 - ny
//   other modes leave the coordinates as they are.
// The texture's aspect ratio is not taken into account. Missing vertices or a
// missing texture block are skipped.
#include "device/bx_methods.h"

#include <cstdint>

#include "render/bx_context.h"
#include "render/bx_screenvertex.h"
#include "world/bx_material.h"
#include "world/bx_model.h"

namespace {

float Scaled(std::int16_t component)
{
    return static_cast<float>(component >> 3);
}

void FromPolygon(const TexCoordBlock& block)
{
    for (std::int32_t k = 0; k < 3; ++k) {
        ScreenVertex* v = BX_Context.screenVertex[k];
        if (v) {
            v->sow0 = block.value[BX_TC_S + k];
            v->tow0 = block.value[BX_TC_T + k];
        }
    }
}

void FromNormals(std::uint8_t mode)
{
    for (std::int32_t k = 0; k < 3; ++k) {
        ScreenVertex* v = BX_Context.screenVertex[k];
        const Vertex* model = BX_Context.modelVertex[k];
        if (!v || !model) {
            continue;
        }
        const float nx = Scaled(model->rotatednormal[0]);
        const float ny = Scaled(model->rotatednormal[1]);
        const float nz = Scaled(model->rotatednormal[2]);
        switch (mode) {
        case 0:
            v->sow0 = 128.0f + nz;
            v->tow0 = 128.0f - ny;
            break;
        case 1:
            v->sow0 = 128.0f + nx;
            v->tow0 = 128.0f - nz;
            break;
        case 2:
            v->sow0 = 128.0f + nx;
            v->tow0 = 128.0f - ny;
            break;
        default:
            break;
        }
    }
}

} // namespace

void BX_MethodTexCoords()
{
    PolygonContext& c = BX_Context;
    c.premultiply = 1;
    if (!c.material) {
        return;
    }
    if (c.material->envmapping == 0) {
        if (c.texCoords) {
            FromPolygon(*c.texCoords);
        }
    } else {
        FromNormals(c.material->envmapmode);
    }
}
