// bx_image.cpp: making and releasing IndexedImages (one allocation: the 4-byte
// header and the pixels). Never touches a palette or a file.
#include "texture/bx_image.h"

#include <cstdlib>
#include <cstring>

IndexedImage* BX_NewImage(int32_t width, int32_t height)
{
    // The header holds 16-bit values: the sides are what those words will say.
    const int32_t w = static_cast<int16_t>(width);
    const int32_t h = static_cast<int16_t>(height);
    if (w < 1 || h < 1 || static_cast<int64_t>(w) * h > BX_IMAGE_MAX_PIXELS)
        return nullptr;
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    auto* image = static_cast<IndexedImage*>(std::malloc(sizeof(IndexedImage) + pixels));
    if (image == nullptr)
        return nullptr;
    image->width = static_cast<int16_t>(w);
    image->height = static_cast<int16_t>(h);
    std::memset(BX_ImagePixels(image), 0, pixels);
    return image;
}

void BX_FreeImage(IndexedImage* image)
{
    std::free(image);
}
