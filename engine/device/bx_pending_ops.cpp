// bx_pending_ops.cpp: do-nothing stand-ins for device operations, hooks and
// start-up steps that other parts of the engine implement; the real
// operations replace them one by one (see bx_pending_ops.h). Nothing here
// touches the accelerator or any engine state.
#include "device/bx_pending_ops.h"

#include "world/bx_status.h"

void BX_PendingFillRect(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
void BX_PendingDrawBox(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
void BX_PendingDrawLine(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
void BX_PendingDrawVLine(std::int32_t, std::int32_t, std::int32_t) {}
void BX_PendingDrawHLine(std::int32_t, std::int32_t, std::int32_t) {}
void BX_PendingDrawText(std::int32_t, std::int32_t, const std::uint8_t*, const char*) {}

std::uint16_t* BX_PendingReadRegion(std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    return nullptr;
}

void BX_PendingWriteRegion(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const std::uint16_t*) {}
void BX_PendingDrawImage(std::int32_t, std::int32_t, const IndexedImage*, const Palette*, std::int32_t) {}

std::int32_t BX_PendingAddTexture(const char*, IndexedImage*)
{
    return BX_ERROR_TEXTURE_ARRAY_FULL;
}

void BX_PendingSetTextureCount(std::int32_t) {}
void BX_PendingFreeTextures() {}

std::int32_t BX_PendingLoadTexture(const char*)
{
    return BX_ERROR_TEXTURE_ARRAY_FULL;
}

void BX_PendingDrawSprite(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
void BX_PendingDrawScaledSprite(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                std::int32_t)
{
}

std::uint32_t BX_PendingTextureMemorySize()
{
    return 0;
}

void BX_PendingEvictTexture(std::int32_t) {}

std::int32_t BX_PendingDownloadTexture(std::int32_t, std::int32_t)
{
    return 0;
}

void BX_PendingBindTexture(std::int32_t) {}

void BX_PendingStartSettings() {}
void BX_PendingInitRenderMethods() {}
