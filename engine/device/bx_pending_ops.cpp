// bx_pending_ops.cpp: do-nothing stand-ins for device operations and the
// start-up step that other parts of the engine implement; the real
// operations replace them one by one (see bx_pending_ops.h). Nothing here
// touches the accelerator or any engine state.
#include "device/bx_pending_ops.h"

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

void BX_PendingDrawSprite(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
void BX_PendingDrawScaledSprite(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                std::int32_t)
{
}

void BX_PendingInitRenderMethods() {}
