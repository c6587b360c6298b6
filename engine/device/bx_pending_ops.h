// bx_pending_ops.h: stand-ins for the device operations and the start-up step
// whose real implementations live in other parts of the engine and
// are not built yet (2D drawing and sprites, render methods).
//
// Each stand-in does nothing and returns null where a result is due, so that a started device can clear, lock
// and swap before the rest of the engine exists. BX_StartDevice installs them
// in the slots the real operations will occupy; when an operation
// is built, its stand-in is removed here and the start-up installs the real
// function under its own name instead.
#pragma once

#include <cstdint>

#include "device/bx_device.h"

// Slots (real operation in the comment).
void BX_PendingFillRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2); // BX_FillRect
void BX_PendingDrawBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);  // BX_DrawBox
void BX_PendingDrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2); // BX_DrawLine
void BX_PendingDrawVLine(std::int32_t x, std::int32_t y1, std::int32_t y2);               // BX_DrawVLine
void BX_PendingDrawHLine(std::int32_t x1, std::int32_t x2, std::int32_t y);               // BX_DrawHLine
void BX_PendingDrawText(std::int32_t x, std::int32_t y, const std::uint8_t* font, const char* text); // BX_DrawText
std::uint16_t* BX_PendingReadRegion(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2); // BX_ReadRegion
void BX_PendingWriteRegion(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                           const std::uint16_t* pixels);                                  // BX_WriteRegion
void BX_PendingDrawImage(std::int32_t x, std::int32_t y, const IndexedImage* image, const Palette* palette,
                         std::int32_t transparency);                                      // BX_DrawImage
void BX_PendingDrawSprite(std::int32_t x, std::int32_t y, std::int32_t texture, std::int32_t keyed); // BX_DrawSprite
void BX_PendingDrawScaledSprite(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                std::int32_t texture, std::int32_t keyed);                // BX_DrawScaledSprite

// Start-up step of the render methods: BX_InitRenderMethods().
void BX_PendingInitRenderMethods();
