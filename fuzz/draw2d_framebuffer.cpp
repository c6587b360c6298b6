// Fuzz target of the frame-buffer writers: text in the built-in font or in a
// proportional font block taken from the input (drawn only when BX_CheckFont
// accepts it), and palette images, at any position and under any clip
// rectangle, into a frame buffer of the screen's size. Out-of-range writes
// or reads show up under the sanitizers.
//
// Input: int16 x, int16 y, int16 clip x1, y1, x2, y2, a mode byte (bit 0:
// 16-bit pixels, bit 1: proportional font, bit 2: image), a text length n
// (at most 32) and n text bytes; then, for the image, width and height bytes
// (at most 64 each), its pixels and a 768-byte palette; for a font, the rest
// is the font block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "device/bx_device.h"
#include "device/bx_draw2d.h"
#include "texture/bx_image.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

std::int16_t Int16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}

void DrawImage(std::int32_t x, std::int32_t y, const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return;
    }
    const int w = 1 + data[0] % 64, h = 1 + data[1] % 64;
    const std::size_t need = 2 + static_cast<std::size_t>(w * h) + sizeof(Palette);
    if (size < need) {
        return;
    }
    IndexedImage* image = BX_NewImage(w, h);
    if (!image) {
        return;
    }
    std::memcpy(BX_ImagePixels(image), data + 2, static_cast<std::size_t>(w * h));
    Palette palette;
    std::memcpy(&palette, data + 2 + w * h, sizeof palette);
    BX_DrawImage(x, y, image, &palette, data[0] >> 6);
    BX_FreeImage(image);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 14) {
        return 0;
    }
    static std::vector<std::uint32_t> frame(static_cast<std::size_t>(kWidth) * kHeight);
    const std::int32_t x = Int16(data), y = Int16(data + 2);
    BX_Target2D.width = kWidth;
    BX_Target2D.height = kHeight;
    BX_Target2D.clipx1 = Int16(data + 4);
    BX_Target2D.clipy1 = Int16(data + 6);
    BX_Target2D.clipx2 = Int16(data + 8);
    BX_Target2D.clipy2 = Int16(data + 10);
    const std::uint8_t mode = data[12];
    BX_DeviceRecord.framebuffer = frame.data();
    BX_DeviceRecord.pixelsize = (mode & 1) ? 2 : 4;
    BX_DeviceRecord.stride = kWidth;
    const std::size_t n = data[13] % 33;
    if (size < 14 + n) {
        return 0;
    }
    const std::uint8_t* rest = data + 14 + n;
    const std::size_t restSize = size - 14 - n;
    if (mode & 4) {
        DrawImage(x, y, rest, restSize);
        return 0;
    }
    const std::uint8_t* font = nullptr;
    if (mode & 2) {
        if (BX_CheckFont(rest, static_cast<std::int32_t>(restSize)) != 1) {
            return 0;
        }
        font = rest;
    }
    std::int16_t pen = static_cast<std::int16_t>(x);
    for (std::size_t i = 0; i < n; ++i) {
        pen = static_cast<std::int16_t>(pen + BX_DrawChar(static_cast<signed char>(data[14 + i]), pen, y, font));
    }
    return 0;
}
