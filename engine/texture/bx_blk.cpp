// bx_blk.cpp: the reader of the engine's own raw format BLK.
//
// Layout (little-endian): int16 width, int16 height, then width x height pixel
// bytes, row after row, top row first. A file that ends early gives the image
// with the pixels not in the file left 0.
#include "texture/bx_image.h"
#include "texture/bx_imagefile.h"

IndexedImage* BX_LoadBLK(const char* path)
{
    ImageFile file(path);
    if (!file.IsOpen())
        return nullptr;
    int32_t width = 0;
    int32_t height = 0;
    IndexedImage* image = BX_ReadSides(file, width, height) ? BX_NewImage(width, height) : nullptr;
    if (image == nullptr)
        return nullptr;
    file.Read(BX_ImagePixels(image), static_cast<size_t>(image->width) * static_cast<size_t>(image->height));
    return image;
}
