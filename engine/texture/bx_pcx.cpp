// bx_pcx.cpp: the PCX reader, 8 bits per pixel in one plane, run-length coded,
// with the 256-entry palette after the pixel data.
//
// Layout read: a 128-byte header (byte 0 manufacturer 10, byte 3 bits per
// pixel 8, byte 65 planes, little-endian Xmin/Ymin/Xmax/Ymax at 4/6/8/10 and
// bytes per line at 66), the coded rows, one marker byte, 768 palette bytes.
// Files with several planes (24-bit PCX) are refused: their rows are not one
// index per byte. A file that ends early is not an error: decoding stops at
// the end of the file, the pixels not reached stay 0, palette entries not
// reached keep the caller's values.
#include "texture/bx_image.h"
#include "texture/bx_imagefile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int PCX_HEADER = 128;
constexpr uint8_t PCX_MANUFACTURER = 10;
constexpr int PCX_RUN = 192; // a byte with both top bits set starts a run of (byte - 192)

// Decodes the rows into image; false when the file ended before the last row.
bool DecodeRows(ImageFile& file, IndexedImage* image, int32_t bytesperline)
{
    const int32_t width = image->width;
    uint8_t* row = BX_ImagePixels(image);
    for (int32_t y = 0; y < image->height; ++y, row += width) {
        int32_t produced = 0;
        while (produced < bytesperline) {
            int value = file.Byte();
            if (value < 0)
                return false;
            int32_t count = 1;
            if (value >= PCX_RUN) {
                count = value - PCX_RUN;
                value = file.Byte();
                if (value < 0)
                    return false;
            }
            // Bytes past the width (line padding, runs over the line's end) are dropped.
            if (produced < width)
                std::memset(row + produced, value, static_cast<size_t>(std::min(count, width - produced)));
            produced += count;
        }
    }
    return true;
}

} // namespace

IndexedImage* BX_LoadPCX(const char* path, Palette* palette)
{
    ImageFile file(path);
    if (!file.IsOpen())
        return nullptr;
    uint8_t header[PCX_HEADER];
    if (!file.ReadAll(header, sizeof header) || header[0] != PCX_MANUFACTURER || header[3] != 8 || header[65] > 1)
        return nullptr;
    // Sides from the window, on unsigned 16-bit values as the format defines them.
    const auto width = static_cast<uint16_t>(BX_ReadLE16(header + 8) - BX_ReadLE16(header + 4) + 1);
    const auto height = static_cast<uint16_t>(BX_ReadLE16(header + 10) - BX_ReadLE16(header + 6) + 1);
    const int32_t bytesperline = BX_ReadLE16(header + 66);
    IndexedImage* image = BX_NewImage(static_cast<int16_t>(width), static_cast<int16_t>(height));
    if (image == nullptr)
        return nullptr;
    if (!DecodeRows(file, image, bytesperline) || file.Byte() < 0)
        return image;
    uint8_t colours[sizeof(Palette)];
    BX_StoreColours(palette, colours, file.Read(colours, sizeof colours));
    return image;
}
