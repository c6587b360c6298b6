// bx_pak.cpp: the reader of the engine's own run-length format PAK.
//
// Layout (little-endian): int16 width, int16 height, then code pairs (count,
// value): count 1..255 writes value count times; (0, 0) does nothing; (0, 1)
// ends the image; (0, n >= 2) copies the next n file bytes as pixels. Pixels
// run on in image order without row marks. Images are limited to 65,530 pixels
// (header, pixels and a spare byte fit a 16-bit size); larger ones are refused.
// Untrusted data: pixels beyond the image are dropped (their bytes are still
// consumed), and a file without end code ends at the end of the file; either
// way the image is returned, pixels not written staying 0. Both, and a bad
// header, are named in the engine's log.
#include "texture/bx_image.h"
#include "texture/bx_imagefile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t PAK_MAX_STORAGE = 65536; // header + pixels + spare byte must stay below this
constexpr int PAK_END = 1;
constexpr char PAK_KIND[] = "PAK file";

} // namespace

IndexedImage* BX_LoadPAK(const char* path)
{
    ImageFile file(path);
    if (!file.IsOpen())
        return nullptr;
    int32_t width = 0;
    int32_t height = 0;
    if (!BX_ReadSides(file, width, height)) {
        BX_LogDamage(path, PAK_KIND, "truncated at byte %lld of its 4-byte header", static_cast<long long>(file.Size()));
        return nullptr;
    }
    if (width < 1 || height < 1 || width * height + 5 >= PAK_MAX_STORAGE) {
        BX_LogDamage(path, PAK_KIND, "bad header: a picture of %d x %d (at most 65,530 pixels)", width, height);
        return nullptr;
    }
    IndexedImage* image = BX_NewImage(width, height);
    if (image == nullptr)
        return nullptr;
    uint8_t* pixels = BX_ImagePixels(image);
    const int32_t total = width * height;
    int32_t at = 0;
    int64_t dropped = 0; // pixels the codes give beyond the image
    bool ended = false;
    for (;;) {
        const int count = file.Byte();
        const int value = file.Byte();
        if (count < 0 || value < 0)
            break;
        if (count > 0) {
            const int32_t n = std::min(count, total - at);
            std::memset(pixels + at, value, static_cast<size_t>(n));
            at += n;
            dropped += count - n;
        } else if (value == PAK_END) {
            ended = true;
            break;
        } else if (value > PAK_END) {
            const auto n = static_cast<size_t>(std::min(value, total - at));
            const size_t got = file.Read(pixels + at, n);
            at += static_cast<int32_t>(got);
            dropped += value - static_cast<int64_t>(n);
            if (got < n || !file.Skip(static_cast<uint64_t>(value) - n))
                break;
        }
    }
    if (!ended)
        BX_LogDamage(path, PAK_KIND, "truncated at byte %lld: no end code, %d of its %d pixels given",
                     static_cast<long long>(file.Size()), at, total);
    if (dropped > 0)
        BX_LogDamage(path, PAK_KIND, "its codes give %lld pixels beyond the %d x %d picture",
                     static_cast<long long>(dropped), width, height);
    return image;
}
