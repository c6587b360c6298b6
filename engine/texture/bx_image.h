// bx_image.h: the engine's one in-memory image form, the 8-bit palette image
// IndexedImage, its Palette, and the readers of the five image file formats
// (PCX, BMP, IFF ILBM/PBM, and the engine's own PAK and BLK).
//
// IndexedImage is one allocation: a 4-byte header (signed 16-bit width, signed
// 16-bit height) followed by width x height pixel bytes, row after row, top row
// first; the pixel of row y, column x is BX_ImagePixels(image)[y * width + x].
// Every image this file makes has width >= 1 and height >= 1 and at most
// BX_IMAGE_MAX_PIXELS pixels, so consumers may rely on a non-empty image.
//
// Palette: 256 entries of red, green, blue, each 0..63 (the file's 8-bit
// components shifted right by 2); consumers multiply by 4.
//
// Readers open the file by name in "rb" mode (relative names against the
// current directory), close it on every path, and return a new image owned by
// the caller, or null when the file is missing, not of the reader's kind,
// unreadable, or describes an image larger than BX_IMAGE_MAX_PIXELS. Files come
// from users: no reader reads or writes out of bounds, allocates more than the
// image and one row, or loops longer than the file lasts. Palette entries a
// file does not supply keep what the caller's buffer held. Readers are not
// re-entrant (one call at a time, on the visualisation thread).
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct IndexedImage {
    int16_t width;
    int16_t height;
    // width * height pixel bytes follow in the same allocation.
};

struct PaletteEntry {
    uint8_t red;   // 0..63
    uint8_t green; // 0..63
    uint8_t blue;  // 0..63
};

struct Palette {
    PaletteEntry entry[256];
};
#pragma pack(pop)

static_assert(sizeof(IndexedImage) == 4, "IndexedImage header is two 16-bit words");
static_assert(offsetof(IndexedImage, height) == 2, "height follows width");
static_assert(sizeof(PaletteEntry) == 3, "a palette entry is three bytes R, G, B");
static_assert(sizeof(Palette) == 768, "a palette is 256 entries of three bytes");

// Largest image (in pixels) that BX_NewImage makes and the readers accept:
// 16 Mi pixels, e.g. 4096 x 4096. It bounds what a hostile header can make the
// engine allocate; every texture and screen image is far smaller.
constexpr int32_t BX_IMAGE_MAX_PIXELS = 4096 * 4096;

// The pixels that follow the header.
inline uint8_t* BX_ImagePixels(IndexedImage* image)
{
    return reinterpret_cast<uint8_t*>(image) + sizeof(IndexedImage);
}
inline const uint8_t* BX_ImagePixels(const IndexedImage* image)
{
    return reinterpret_cast<const uint8_t*>(image) + sizeof(IndexedImage);
}

// New image of width x height (each taken as a signed 16-bit value), pixels 0.
// Null when memory runs out, when a side is below 1, or when the image would
// exceed BX_IMAGE_MAX_PIXELS.
IndexedImage* BX_NewImage(int32_t width, int32_t height);

// Releases an image made by BX_NewImage or a reader; null is allowed.
void BX_FreeImage(IndexedImage* image);

// PCX, 8 bits per pixel, one plane, run-length coded; fills all 256 entries
// from the palette that follows the pixel data.
IndexedImage* BX_LoadPCX(const char* path, Palette* palette);

// BMP, uncompressed, 1, 4, 8 or 24 bits per pixel. Entry 0 becomes black and
// entry 1 white first; 4 and 8 bits read the file's colour table; 24 bits
// become grey indices with the grey ramp (i/4, i/4, i/4) as palette.
IndexedImage* BX_LoadBMP(const char* path, Palette* palette);

// IFF "FORM"/"LIST"/"CAT " of type "ILBM" (1..8 bit planes) or "PBM " (chunky
// bytes), uncompressed or ByteRun1; fills the entries that the CMAP supplies.
IndexedImage* BX_LoadLBM(const char* path, Palette* palette);

// The engine's run-length format (at most 65,530 pixels); no palette.
IndexedImage* BX_LoadPAK(const char* path);

// The engine's raw format; no palette.
IndexedImage* BX_LoadBLK(const char* path);
