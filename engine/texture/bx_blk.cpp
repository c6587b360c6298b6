// bx_blk.cpp: the reader of the engine's own raw format BLK.
//
// Layout (little-endian): int16 width, int16 height, then width x height pixel
// bytes, row after row, top row first. A file that ends early gives the image
// with the pixels not in the file left 0; it and a bad header are named in the
// engine's log.
#include "texture/bx_image.h"
#include "texture/bx_imagefile.h"

IndexedImage* BX_LoadBLK(const char* path)
{
    ImageFile file(path);
    if (!file.IsOpen())
        return nullptr;
    int32_t width = 0;
    int32_t height = 0;
    if (!BX_ReadSides(file, width, height)) {
        BX_LogDamage(path, "BLK file", "truncated at byte %lld of its 4-byte header", static_cast<long long>(file.Size()));
        return nullptr;
    }
    IndexedImage* image = BX_NewImage(width, height);
    if (image == nullptr) {
        BX_LogDamage(path, "BLK file", "bad header: a picture of %d x %d", width, height);
        return nullptr;
    }
    const size_t pixels = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    if (file.Read(BX_ImagePixels(image), pixels) < pixels)
        BX_LogDamage(path, "BLK file", "truncated at byte %lld of the %lld its %d x %d pixels need",
                     static_cast<long long>(file.Size()), static_cast<long long>(4 + pixels), width, height);
    return image;
}
