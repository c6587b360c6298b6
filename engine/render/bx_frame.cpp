// bx_frame.cpp: the per-frame reset, the render list of deferred triangles,
// its depth keys and the flush that draws it farthest first.
//
// Owns BX_RenderList and its arrays (std::malloc / std::free). The sort itself
// is in bx_sort.cpp. The list is usable only while capacity > 0 and every
// array exists; otherwise appends drop their triangle. A full list is flushed
// early and started again, so nothing is written past the arrays.
#include "render/bx_frame.h"

#include <cstdlib>
#include <limits>

#include "render/bx_context.h"
#include "render/bx_dispatch.h"
#include "texture/bx_texmem.h"
#include "texture/bx_texture.h"
#include "world/bx_camera.h"
#include "world/bx_light.h"
#include "world/bx_material.h"

RenderList BX_RenderList = {0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, BX_SORT_FARTHEST, 0, 1.0f};

namespace {

std::int32_t* AllocIndexArray(std::int32_t capacity)
{
    return static_cast<std::int32_t*>(std::malloc(static_cast<std::size_t>(capacity) * sizeof(std::int32_t)));
}

void FreeIndexArrays()
{
    std::free(BX_RenderList.keys);
    std::free(BX_RenderList.order);
    std::free(BX_RenderList.scratchA);
    std::free(BX_RenderList.scratchB);
    BX_RenderList.keys = nullptr;
    BX_RenderList.order = nullptr;
    BX_RenderList.scratchA = nullptr;
    BX_RenderList.scratchB = nullptr;
}

// Entries that may be appended: capacity when every array exists, else 0.
std::int32_t UsableCapacity()
{
    const RenderList& list = BX_RenderList;
    if (list.capacity <= 0 || !list.entries || !list.keys || !list.order || !list.scratchA || !list.scratchB) {
        return 0;
    }
    return list.capacity;
}

} // namespace

void BX_InitRenderList(std::int32_t capacity)
{
    FreeIndexArrays();
    std::free(BX_RenderList.entries);
    BX_RenderList.entries = nullptr;
    BX_RenderList.capacity = capacity > 0 ? capacity : 0;
    BX_RenderList.length = 0;
    if (BX_RenderList.capacity > 0) {
        BX_RenderList.keys = AllocIndexArray(BX_RenderList.capacity);
        BX_RenderList.order = AllocIndexArray(BX_RenderList.capacity);
        BX_RenderList.scratchA = AllocIndexArray(BX_RenderList.capacity);
        BX_RenderList.scratchB = AllocIndexArray(BX_RenderList.capacity);
    }
    BX_RenderList.sortMode = BX_SORT_FARTHEST;
    BX_UseImagePalette = 1;
}

void BX_AllocRenderListEntries()
{
    std::free(BX_RenderList.entries);
    BX_RenderList.entries = nullptr;
    BX_RenderList.length = 0;
    if (BX_RenderList.capacity > 0) {
        BX_RenderList.entries = static_cast<RenderListEntry*>(
            std::calloc(static_cast<std::size_t>(BX_RenderList.capacity), sizeof(RenderListEntry)));
    }
}

void BX_FreeRenderList()
{
    FreeIndexArrays();
    std::free(BX_RenderList.entries);
    BX_RenderList.entries = nullptr;
    BX_RenderList.capacity = 0;
    BX_RenderList.length = 0;
}

void BX_BeginFrame()
{
    if (BX_RenderList.frameNumber == std::numeric_limits<std::int32_t>::max()) {
        BX_RenderList.frameNumber = 0;
        if (BX_Textures) {
            for (std::int32_t i = 0; i < BX_TextureCount; ++i) {
                BX_Textures[i].lastused = 0;
            }
        }
    } else {
        ++BX_RenderList.frameNumber;
    }
    BX_TextureFrame = BX_RenderList.frameNumber;
    BX_RenderList.length = 0;
    BX_FrameLights.count = 0;
    BX_Context.lastStateMaterial = nullptr;
}

std::int32_t BX_TruncateFloat(float value)
{
    if (!(value == value)) {
        return 0;
    }
    if (value >= 2147483648.0f) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= -2147483648.0f) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t BX_DepthKey(float z0, float z1, float z2)
{
    float depth;
    switch (BX_RenderList.sortMode) {
    case BX_SORT_NEAREST:
        depth = z0;
        if (z1 < depth) depth = z1;
        if (z2 < depth) depth = z2;
        break;
    case BX_SORT_AVERAGE:
        depth = (z0 + z1 + z2) * 0.33333f;
        break;
    default:
        depth = z0;
        if (z1 > depth) depth = z1;
        if (z2 > depth) depth = z2;
        break;
    }
    return BX_TruncateFloat(depth);
}

void BX_AppendRenderList(const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2,
                         Material* material)
{
    const std::int32_t capacity = UsableCapacity();
    if (capacity == 0) {
        return;
    }
    if (BX_RenderList.length >= capacity) {
        // Full: draw what the list holds and start it again. The flush uses
        // the context as its own; the triangle in hand still needs it.
        const PolygonContext saved = BX_Context;
        BX_FlushRenderList();
        Material* const lastState = BX_Context.lastStateMaterial;
        BX_Context = saved;
        BX_Context.lastStateMaterial = lastState;
        BX_RenderList.length = 0;
    }
    const std::int32_t i = BX_RenderList.length;
    RenderListEntry& entry = BX_RenderList.entries[i];
    entry.vertex[0] = v0;
    entry.vertex[1] = v1;
    entry.vertex[2] = v2;
    entry.material = material;
    BX_RenderList.keys[i] = BX_DepthKey(v0.z, v1.z, v2.z);
    BX_RenderList.length = i + 1;
}

void BX_FlushRenderList()
{
    std::int32_t length = BX_RenderList.length;
    if (length <= 0) {
        return;
    }
    const std::int32_t capacity = UsableCapacity();
    if (length > capacity) {
        length = capacity;
        BX_RenderList.length = length;
        if (length == 0) {
            return;
        }
    }
    // Keys never exceed the far distance (farther polygons are clipped), so
    // the low 16 bits suffice below 65536. Without a camera all 32 bits count.
    const bool fourPasses = !BX_CurrentCamera || BX_CurrentCamera->fardistance >= 65536.0f;
    BX_SortRenderList(fourPasses ? 4 : 2);

    for (std::int32_t i = 0; i < length; ++i) {
        const RenderListEntry& entry = BX_RenderList.entries[BX_RenderList.order[i]];
        BX_Context.material = entry.material;
        BX_Context.drawNow = 1;
        BX_Context.computeAttributes = 0;
        if (entry.material) {
            const RenderMethodEntry* method = BX_MethodOf(entry.material);
            if (method && method->state) {
                method->state();
            }
        }
        BX_DrawScreenTriangle(&entry.vertex[0], &entry.vertex[1], &entry.vertex[2], BX_Context.material);
    }
}

void BX_Set2DDepth(float z)
{
    BX_RenderList.depth2D = 1.0f / z;
}
