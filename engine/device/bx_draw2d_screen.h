// bx_draw2d_screen.h: the locked linear frame buffer as the text and image
// writers see it: the clip rectangle kept to the drawing surface, and single
// pixel stores in the buffer's pixel size.
//
// Valid only between BX_BeginScreen and BX_EndScreen (it reads the pointer,
// stride and pixel size they recorded in BX_DeviceRecord). Owns nothing.
#pragma once

#include <cstdint>

#include "device/bx_device.h"

// Clip rectangle (inclusive) intersected with the drawing surface
// 0..width-1 x 0..height-1; empty (x1 > x2 or y1 > y2) when nothing can be
// drawn, also when no frame buffer is locked or its pixel size is neither 2
// nor 4.
struct ScreenClip {
    std::int64_t x1;
    std::int64_t y1;
    std::int64_t x2;
    std::int64_t y2;
};
ScreenClip BX_ScreenClip();

// Stores a pixel value already in the buffer's form (colour word for pixel
// size 4, 5-6-5 in the low 16 bits for 2) at (x, y), which must lie inside
// BX_ScreenClip().
inline void BX_StorePixel(std::int64_t x, std::int64_t y, std::uint32_t value)
{
    const DeviceRecord& d = BX_DeviceRecord;
    const std::int64_t index = y * d.stride + x;
    if (d.pixelsize == 4) {
        static_cast<std::uint32_t*>(d.framebuffer)[index] = value;
    } else {
        static_cast<std::uint16_t*>(d.framebuffer)[index] = static_cast<std::uint16_t>(value);
    }
}
