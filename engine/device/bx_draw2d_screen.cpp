// bx_draw2d_screen.cpp: the clip rectangle of the frame-buffer writers and
// the 5-6-5 form of colour words.
//
// Reads BX_Target2D and BX_DeviceRecord; writes nothing.
#include "device/bx_draw2d_screen.h"

#include <algorithm>

#include "device/bx_draw2d.h"

std::uint16_t BX_Colour565(ColourWord colour)
{
    const std::uint32_t red = colour >> 24;
    const std::uint32_t green = (colour >> 16) & 0xFFu;
    const std::uint32_t blue = (colour >> 8) & 0xFFu;
    return static_cast<std::uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
}

ScreenClip BX_ScreenClip()
{
    const Target2D& t = BX_Target2D;
    const DeviceRecord& d = BX_DeviceRecord;
    const bool usable = d.framebuffer && (d.pixelsize == 2 || d.pixelsize == 4) && d.stride >= t.width;
    if (!usable) {
        return ScreenClip{0, 0, -1, -1};
    }
    return ScreenClip{std::max<std::int64_t>(t.clipx1, 0), std::max<std::int64_t>(t.clipy1, 0),
                      std::min<std::int64_t>(t.clipx2, std::int64_t{t.width} - 1),
                      std::min<std::int64_t>(t.clipy2, std::int64_t{t.height} - 1)};
}
