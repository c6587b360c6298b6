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
    uint8_t header[4];
    if (!file.ReadAll(header, sizeof header))
        return nullptr;
    IndexedImage* image =
        BX_NewImage(static_cast<int16_t>(BX_ReadLE16(header)), static_cast<int16_t>(BX_ReadLE16(header + 2)));
    if (image == nullptr)
        return nullptr;
    file.Read(BX_ImagePixels(image), static_cast<size_t>(image->width) * static_cast<size_t>(image->height));
    return image;
}
