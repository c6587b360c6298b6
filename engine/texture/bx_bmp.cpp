// bx_bmp.cpp: the BMP reader, uncompressed 1, 4, 8 and 24 bits per pixel.
//
// Layout read (little-endian): "BM", the pixel data offset at 10 (from the
// start of the file), the information header size at 14 (at least 40), width
// at 18, height at 22 (positive: rows stored bottom-up; negative: top-down),
// bits per pixel at 28, compression at 30 (must be 0), colours used at 46; the
// colour table (B, G, R, reserved) follows the information header. Each file
// row is padded to a multiple of 4 bytes.
//
// Palette: entry 0 black and entry 1 white before anything else; 4 and 8 bits
// store the file's table (the colours it says it uses, at most 16 or 256) in
// entries 0 up; 24 bits give the grey ramp (i/4, i/4, i/4) and each pixel the
// grey index R*30/100 + G*59/100 + B*11/100 (at most 254); 1 bit keeps the two
// fixed entries, a set bit giving index 1. A file whose rows or colour table
// are not all there gives null. A damaged file (bad header, truncated) is named
// in the engine's log.
#include "texture/bx_image.h"
#include "texture/bx_imagefile.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int BMP_HEADERS = 54;      // file header (14) and the classic information header (40)
constexpr int BMP_FILE_HEADER = 14;
constexpr uint32_t BMP_INFO_MIN = 40;
constexpr char BMP_KIND[] = "BMP file";

long long Bytes(int64_t n) { return static_cast<long long>(n); }

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// Reads count table entries (B, G, R, reserved) into palette entries 0 up.
bool ReadColourTable(ImageFile& file, Palette* palette, int32_t count)
{
    uint8_t table[256 * 4];
    if (!file.ReadAll(table, static_cast<size_t>(count) * 4))
        return false;
    if (palette != nullptr) {
        for (int32_t i = 0; i < count; ++i) {
            palette->entry[i].red = static_cast<uint8_t>(table[i * 4 + 2] >> 2);
            palette->entry[i].green = static_cast<uint8_t>(table[i * 4 + 1] >> 2);
            palette->entry[i].blue = static_cast<uint8_t>(table[i * 4] >> 2);
        }
    }
    return true;
}

// One file row into width index bytes.
void ConvertRow(const uint8_t* in, uint8_t* out, int32_t width, int bits)
{
    switch (bits) {
    case 1:
        for (int32_t x = 0; x < width; ++x)
            out[x] = static_cast<uint8_t>((in[x >> 3] >> (7 - (x & 7))) & 1);
        break;
    case 4:
        for (int32_t x = 0; x < width; ++x)
            out[x] = static_cast<uint8_t>((x & 1) ? (in[x >> 1] & 0x0F) : (in[x >> 1] >> 4));
        break;
    case 8:
        std::memcpy(out, in, static_cast<size_t>(width));
        break;
    default: // 24: B, G, R to a grey index, each term truncated on its own
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = in + 3 * x;
            out[x] = static_cast<uint8_t>(p[2] * 30 / 100 + p[1] * 59 / 100 + p[0] * 11 / 100);
        }
        break;
    }
}

} // namespace

IndexedImage* BX_LoadBMP(const char* path, Palette* palette)
{
    if (palette != nullptr) {
        palette->entry[0] = {0, 0, 0};
        palette->entry[1] = {63, 63, 63};
    }
    ImageFile file(path);
    if (!file.IsOpen())
        return nullptr;
    const int64_t start = file.Position();
    uint8_t header[BMP_HEADERS];
    if (!file.ReadAll(header, sizeof header)) {
        BX_LogDamage(path, BMP_KIND, "truncated at byte %lld of its 54-byte headers", Bytes(file.Size()));
        return nullptr;
    }
    if (header[0] != 'B' || header[1] != 'M') {
        BX_LogDamage(path, BMP_KIND, "bad header: it does not start with \"BM\"");
        return nullptr;
    }
    const uint32_t offset = BX_ReadLE32(header + 10);
    const uint32_t infosize = BX_ReadLE32(header + 14);
    const auto width = static_cast<int32_t>(BX_ReadLE32(header + 18));
    const auto height = static_cast<int32_t>(BX_ReadLE32(header + 22));
    const int bits = BX_ReadLE16(header + 28);
    const uint32_t compression = BX_ReadLE32(header + 30);
    const uint32_t used = BX_ReadLE32(header + 46);
    if (compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24) || infosize < BMP_INFO_MIN) {
        BX_LogDamage(path, BMP_KIND,
                     "bad header: compression %u, %d bits per pixel, information header of %u bytes "
                     "(0; 1, 4, 8 or 24; 40 or more are read)",
                     compression, bits, infosize);
        return nullptr;
    }
    const bool topdown = height < 0;
    const int64_t rows = topdown ? -static_cast<int64_t>(height) : height;
    if (width < 1 || width > INT16_MAX || rows < 1 || rows > INT16_MAX) {
        BX_LogDamage(path, BMP_KIND, "bad header: a picture of %d x %lld", width, Bytes(rows));
        return nullptr;
    }

    int64_t rowsize = 0;
    switch (bits) {
    case 1: rowsize = (width + 7) / 8; break;
    case 4: rowsize = ((width + 7) / 8) * 4; break;
    case 8: rowsize = width; break;
    default: rowsize = 3 * static_cast<int64_t>(width); break;
    }
    rowsize = (rowsize + 3) & ~int64_t{3};
    // Every row must be in the file; finding out before allocating costs nothing.
    if (start + offset + rowsize * rows > file.Size()) {
        BX_LogDamage(path, BMP_KIND, "truncated at byte %lld of the %lld its %d x %lld pixels need", Bytes(file.Size()),
                     Bytes(start + offset + rowsize * rows), width, Bytes(rows));
        return nullptr;
    }

    IndexedImage* image = BX_NewImage(width, static_cast<int32_t>(rows));
    if (image == nullptr) {
        BX_LogDamage(path, BMP_KIND, "bad header: a picture of %d x %lld", width, Bytes(rows));
        return nullptr;
    }
    if (bits == 4 || bits == 8) {
        const int32_t most = 1 << bits;
        const int32_t count = (used >= 1 && used < static_cast<uint32_t>(most)) ? static_cast<int32_t>(used) : most;
        if (!file.Seek(start + BMP_FILE_HEADER + infosize) || !ReadColourTable(file, palette, count)) {
            BX_LogDamage(path, BMP_KIND, "truncated at byte %lld inside its colour table of %d entries at byte %lld",
                         Bytes(file.Size()), count, Bytes(start + BMP_FILE_HEADER + infosize));
            BX_FreeImage(image);
            return nullptr;
        }
    } else if (bits == 24 && palette != nullptr) {
        for (int i = 0; i < 256; ++i) {
            const auto grey = static_cast<uint8_t>(i / 4);
            palette->entry[i] = {grey, grey, grey};
        }
    }

    std::unique_ptr<uint8_t, FreeDeleter> row(static_cast<uint8_t*>(std::malloc(static_cast<size_t>(rowsize))));
    if (row == nullptr || !file.Seek(start + offset)) {
        BX_FreeImage(image);
        return nullptr;
    }
    uint8_t* pixels = BX_ImagePixels(image);
    for (int64_t r = 0; r < rows; ++r) {
        if (!file.ReadAll(row.get(), static_cast<size_t>(rowsize))) {
            BX_FreeImage(image);
            return nullptr;
        }
        const int64_t y = topdown ? r : rows - 1 - r;
        ConvertRow(row.get(), pixels + y * width, width, bits);
    }
    return image;
}
