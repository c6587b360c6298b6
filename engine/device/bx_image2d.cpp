// bx_image2d.cpp: palette images copied into the locked frame buffer.
//
// Runs between BX_BeginScreen and BX_EndScreen. The image clips to the clip
// rectangle kept to the drawing surface (BX_ScreenClip); each pixel is one
// lookup in a 256-entry table built per call from the palette's 6-bit
// components: colour words (R*4, G*4, B*4, alpha 255) for 32-bit pixels,
// RGB 5-6-5 for 16-bit ones. The accelerator state is saved, its effects
// are disabled while the pixels are written, and the state is restored.
#include "device/bx_draw2d.h"

#include <glide.h>

#include "device/bx_draw2d_screen.h"
#include "texture/bx_image.h"

namespace {

void BuildTable(const Palette& palette, bool wide, std::int32_t transparency, std::uint32_t table[256])
{
    for (std::int32_t i = 0; i < 256; ++i) {
        const std::uint32_t r = palette.entry[i].red;
        const std::uint32_t g = palette.entry[i].green;
        const std::uint32_t b = palette.entry[i].blue;
        table[i] = wide ? (r << 26) + (g << 18) + (b << 10) + 255u
                        : (((r >> 1) << 11) + (g << 5) + (b >> 1)) & 0xFFFFu;
    }
    if (transparency == 1) {
        table[0] = 0;
    }
}

} // namespace

void BX_DrawImage(std::int32_t x, std::int32_t y, const IndexedImage* image, const Palette* palette,
                  std::int32_t transparency)
{
    if (!image || !palette) {
        return;
    }
    const std::int64_t width = image->width;
    const std::int64_t height = image->height;
    if (width <= 0 || height <= 0) {
        return;
    }
    const ScreenClip clip = BX_ScreenClip();
    std::int64_t left = x;
    std::int64_t top = y;
    std::int64_t sourceX = 0;
    std::int64_t sourceY = 0;
    std::int64_t drawnWidth = left + width > clip.x2 ? clip.x2 - left + 1 : width;
    if (left < clip.x1) {
        sourceX = clip.x1 - left;
        drawnWidth -= sourceX;
        left = clip.x1;
    }
    if (drawnWidth <= 0) {
        return;
    }
    std::int64_t lastRow = top + height - 1;
    if (lastRow > clip.y2) {
        lastRow = clip.y2;
    }
    if (top < clip.y1) {
        sourceY = clip.y1 - top;
        top = clip.y1;
    }

    std::uint32_t table[256];
    BuildTable(*palette, BX_DeviceRecord.pixelsize == 4, transparency, table);

    while (grBufferNumPending() != 0) {
    }
    GrState saved;
    grGlideGetState(&saved);
    grDisableAllEffects();
    const std::uint8_t* pixels = BX_ImagePixels(image);
    for (std::int64_t row = top; row <= lastRow; ++row) {
        const std::uint8_t* source = pixels + (sourceY + row - top) * width + sourceX;
        for (std::int64_t column = 0; column < drawnWidth; ++column) {
            const std::uint32_t value = table[source[column]];
            if (transparency == 0 || value != 0) {
                BX_StorePixel(left + column, row, value);
            }
        }
    }
    grGlideSetState(&saved);
}
