// bx_pcx.cpp: the PCX reader, 8 bits per pixel in one plane, run-length coded,
// with the 256-entry palette after the pixel data.
//
// Layout read: a 128-byte header (byte 0 manufacturer 10, byte 3 bits per
// pixel 8, byte 65 planes, little-endian Xmin/Ymin/Xmax/Ymax at 4/6/8/10 and
// bytes per line at 66), the coded rows, one marker byte, 768 palette bytes.
// Files with several planes (24-bit PCX) are refused: their rows are not one
// index per byte. A file that ends early is not an error: decoding stops at
// the end of the file, the pixels not reached stay 0, palette entries not
// reached keep the caller's values. A bad header, a file that ends early and a
// palette marker other than 12 are named in the engine's log.
#include "texture/bx_image.h"
#include "texture/bx_imagefile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int PCX_HEADER = 128;
constexpr uint8_t PCX_MANUFACTURER = 10;
constexpr int PCX_RUN = 192; // a byte with both top bits set starts a run of (byte - 192)
constexpr int PCX_PALETTE_MARKER = 12;
constexpr char PCX_KIND[] = "PCX file";

// Decodes the rows into image; returns the rows completed (the height unless
// the file ended first).
int32_t DecodeRows(ImageFile& file, IndexedImage* image, int32_t bytesperline)
{
    const int32_t width = image->width;
    uint8_t* row = BX_ImagePixels(image);
    for (int32_t y = 0; y < image->height; ++y, row += width) {
        int32_t produced = 0;
        while (produced < bytesperline) {
            int value = file.Byte();
            if (value < 0)
                return y;
            int32_t count = 1;
            if (value >= PCX_RUN) {
                count = value - PCX_RUN;
                value = file.Byte();
                if (value < 0)
                    return y;
            }
            // Bytes past the width (line padding, runs over the line's end) are dropped.
            if (produced < width)
                std::memset(row + produced, value, static_cast<size_t>(std::min(count, width - produced)));
            produced += count;
        }
    }
    return image->height;
}

} // namespace

IndexedImage* BX_LoadPCX(const char* path, Palette* palette)
{
    ImageFile file(path);
    if (!file.IsOpen())
        return nullptr;
    uint8_t header[PCX_HEADER];
    if (!file.ReadAll(header, sizeof header)) {
        BX_LogDamage(path, PCX_KIND, "truncated at byte %lld of its 128-byte header", static_cast<long long>(file.Size()));
        return nullptr;
    }
    if (header[0] != PCX_MANUFACTURER || header[3] != 8 || header[65] > 1) {
        BX_LogDamage(path, PCX_KIND, "bad header: manufacturer %d, %d bits per pixel, %d planes (10, 8 and 1 are read)",
                     header[0], header[3], header[65]);
        return nullptr;
    }
    // Sides from the window, on unsigned 16-bit values as the format defines them.
    const auto width = static_cast<uint16_t>(BX_ReadLE16(header + 8) - BX_ReadLE16(header + 4) + 1);
    const auto height = static_cast<uint16_t>(BX_ReadLE16(header + 10) - BX_ReadLE16(header + 6) + 1);
    const int32_t bytesperline = BX_ReadLE16(header + 66);
    IndexedImage* image = BX_NewImage(static_cast<int16_t>(width), static_cast<int16_t>(height));
    if (image == nullptr) {
        BX_LogDamage(path, PCX_KIND, "bad header: a picture of %d x %d", static_cast<int16_t>(width),
                     static_cast<int16_t>(height));
        return nullptr;
    }
    if (bytesperline < image->width)
        BX_LogDamage(path, PCX_KIND, "bad header: %d bytes per line for a width of %d", bytesperline, image->width);
    const int32_t rows = DecodeRows(file, image, bytesperline);
    if (rows < image->height) {
        BX_LogDamage(path, PCX_KIND, "truncated at byte %lld in row %d of %d", static_cast<long long>(file.Size()), rows,
                     image->height);
        return image;
    }
    const int marker = file.Byte();
    if (marker < 0) {
        BX_LogDamage(path, PCX_KIND, "truncated at byte %lld before its palette", static_cast<long long>(file.Size()));
        return image;
    }
    if (marker != PCX_PALETTE_MARKER)
        BX_LogDamage(path, PCX_KIND, "palette marker %d at byte %lld, not 12", marker,
                     static_cast<long long>(file.Position() - 1));
    uint8_t colours[sizeof(Palette)];
    const size_t got = file.Read(colours, sizeof colours);
    if (got < sizeof colours)
        BX_LogDamage(path, PCX_KIND, "truncated at byte %lld inside its palette", static_cast<long long>(file.Size()));
    BX_StoreColours(palette, colours, got);
    return image;
}
