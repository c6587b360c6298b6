// bx_region.cpp: reading and writing rectangles of 16-bit 5-6-5 pixels of
// the render buffer through the accelerator's region transfers.
//
// Both select the render buffer through the table and wait until no buffer
// swap is queued before they touch pixels. Only render buffers 0 (front) and
// 1 (back) are transferred. The block BX_ReadRegion returns is the caller's
// (std::free); it starts zeroed, so pixels the accelerator does not deliver
// (a region outside the screen) read as 0.
#include "device/bx_draw2d.h"

#include <cstdlib>

#include <glide.h>

namespace {

void WaitForSwaps()
{
    while (grBufferNumPending() != 0) {
    }
}

bool TransferBuffer(std::int32_t renderBuffer, GrBuffer_t* buffer)
{
    if (renderBuffer == 0) {
        *buffer = GR_BUFFER_FRONTBUFFER;
        return true;
    }
    if (renderBuffer == 1) {
        *buffer = GR_BUFFER_BACKBUFFER;
        return true;
    }
    return false;
}

} // namespace

std::uint16_t* BX_ReadRegion(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    const std::int64_t width = std::int64_t{x2} - x1 + 1;
    const std::int64_t height = std::int64_t{y2} - y1 + 1;
    if (width <= 0 || height <= 0 || width * height > BX_REGION_MAX_PIXELS) {
        return nullptr;
    }
    auto* block = static_cast<std::uint16_t*>(std::calloc(static_cast<std::size_t>(width * height), 2));
    if (!block) {
        return nullptr;
    }
    const std::int32_t renderBuffer = BX_DeviceRecord.renderbuffer;
    BX_Device.setRenderBuffer(renderBuffer);
    WaitForSwaps();
    GrBuffer_t buffer;
    if (TransferBuffer(renderBuffer, &buffer)) {
        grLfbReadRegion(buffer, static_cast<FxU32>(x1), static_cast<FxU32>(y1), static_cast<FxU32>(width),
                        static_cast<FxU32>(height), static_cast<FxU32>(2 * width), block);
    }
    return block;
}

void BX_WriteRegion(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                    const std::uint16_t* pixels)
{
    if (!pixels) {
        return;
    }
    const std::int32_t renderBuffer = BX_DeviceRecord.renderbuffer;
    BX_Device.setRenderBuffer(renderBuffer);
    WaitForSwaps();
    GrBuffer_t buffer;
    if (TransferBuffer(renderBuffer, &buffer)) {
        grLfbWriteRegion(buffer, static_cast<FxU32>(x), static_cast<FxU32>(y), GR_LFB_SRC_FMT_565,
                         static_cast<FxU32>(width), static_cast<FxU32>(height),
                         static_cast<FxI32>(2 * std::int64_t{width}), const_cast<std::uint16_t*>(pixels));
    }
    WaitForSwaps();
}
