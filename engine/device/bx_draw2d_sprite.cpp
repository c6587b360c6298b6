// bx_draw2d_sprite.cpp: texture sprites, drawn as two screen-space triangles
// with the texture decalled, blending and alpha test off and (keyed) black
// texels chroma-keyed out.
//
// Reads the texture slot's width, height, s scale and t scale; binds it
// through the bind hook. Leaves the colour, texture and alpha state of the
// sprite in force and chroma-keying off; with depth2D exactly 1.0 the depth
// buffer is off while drawing and set back to w-buffering afterwards. The
// accelerator's clip window clips the triangles. A slot outside the table or
// without a texture draws nothing and makes no Glide call.
#include "device/bx_draw2d.h"

#include <glide.h>

#include "render/bx_frame.h"
#include "texture/bx_texture.h"

namespace {

const TextureSlot* SpriteSlot(std::int32_t texture)
{
    if (!BX_Textures || texture < 0 || texture >= BX_TextureCount) {
        return nullptr;
    }
    const TextureSlot* slot = &BX_Textures[texture];
    return slot->data ? slot : nullptr;
}

GrVertex Corner(float x, float y, float s, float t, float w)
{
    GrVertex v = {};
    v.x = x;
    v.y = y;
    v.r = v.g = v.b = v.a = 255.0f;
    v.oow = w;
    v.tmuvtx[0].sow = s * w;
    v.tmuvtx[0].tow = t * w;
    return v;
}

// right and bottom are exclusive: the first column and row past the sprite.
void DrawQuad(float left, float top, float right, float bottom, std::int32_t texture, const TextureSlot& slot,
              std::int32_t keyed)
{
    guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
    grTexCombineFunction(GR_TMU0, GR_TEXTURECOMBINE_DECAL);
    grDepthBiasLevel(0);
    grAlphaTestFunction(GR_CMP_ALWAYS);
    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ZERO);
    if (BX_Hooks.bindTexture) {
        BX_Hooks.bindTexture(texture);
    }
    if (keyed == 1) {
        grChromakeyValue(0);
        grChromakeyMode(GR_CHROMAKEY_ENABLE);
    } else {
        grChromakeyMode(GR_CHROMAKEY_DISABLE);
    }
    const float w = BX_RenderList.depth2D;
    if (w == 1.0f) {
        grDepthBufferMode(GR_DEPTHBUFFER_DISABLE);
    }
    // t starts at 1, not 0, at the top edge.
    const float s = slot.sscale * 255.0f;
    const float t = slot.tscale * 255.0f;
    const GrVertex leftTop = Corner(left, top, 0.0f, 1.0f, w);
    const GrVertex rightTop = Corner(right, top, s, 1.0f, w);
    const GrVertex leftBottom = Corner(left, bottom, 0.0f, t, w);
    const GrVertex rightBottom = Corner(right, bottom, s, t, w);
    guDrawTriangleWithClip(&leftTop, &rightBottom, &leftBottom);
    guDrawTriangleWithClip(&leftTop, &rightTop, &rightBottom);
    grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
    grChromakeyMode(GR_CHROMAKEY_DISABLE);
}

} // namespace

void BX_DrawSprite(std::int32_t x, std::int32_t y, std::int32_t texture, std::int32_t keyed)
{
    const TextureSlot* slot = SpriteSlot(texture);
    if (!slot) {
        return;
    }
    const float left = static_cast<float>(x);
    const float top = static_cast<float>(y);
    DrawQuad(left, top, left + static_cast<float>(slot->width), top + static_cast<float>(slot->height), texture,
             *slot, keyed);
}

void BX_DrawScaledSprite(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                         std::int32_t texture, std::int32_t keyed)
{
    const TextureSlot* slot = SpriteSlot(texture);
    if (!slot) {
        return;
    }
    DrawQuad(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2) + 1.0f,
             static_cast<float>(y2) + 1.0f, texture, *slot, keyed);
}
