// tx_internal.h: what the Texus operations share: the level chain of a
// described texture and the float image the conversion works on.
//
// A level chain is the list of level sizes from the large level down to the
// small level of a Gu3dfHeader; every size is at least 1 x 1. TxImage holds
// four float channels per texel (A, R, G, B, each 0..255), row by row.
#pragma once

#include <cstdint>
#include <vector>

#include <glide.h>

namespace texus {

struct LevelSize {
    int width;
    int height;
};

// Bytes per texel of a Glide format: 2 for formats 8 and up, 1 below.
int BytesPerTexel(GrTextureFormat_t format);

// True for the formats txDescribeTexture accepts (0..5, 8..14).
bool DescribableFormat(GrTextureFormat_t format);

// Aspect code (0..6) of a rounded size whose ratio is at most 8:1.
int AspectCode(int width, int height);

// Level code (0 = 256 ... 8 = 1) of a power-of-two side 1..256.
int LevelCode(int side);

// Level sizes of a header, largest first; empty when the header is not one
// txDescribeTexture could have made.
std::vector<LevelSize> LevelChain(const Gu3dfHeader& header);

struct TxImage {
    int width = 0;
    int height = 0;
    std::vector<float> texels; // width * height * 4: A, R, G, B

    float* At(int x, int y) { return &texels[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const float* At(int x, int y) const { return &texels[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// Resamples 32-bit ARGB pixels to width x height with an area-weighted box
// filter (each destination texel averages the source area it covers).
TxImage ResampleArgb(const std::uint32_t* pixels, int srcWidth, int srcHeight, int width, int height);

// The next smaller level: 2 x 2 box filter (2 x 1 or 1 x 2 once a side is 1).
TxImage HalveImage(const TxImage& image, int width, int height);

// An NCC table with the Y, I and Q levels it was made from.
struct NccLevels {
    GuNccTable table;
    double y[16];
    double i[4];
    double q[4];
};

// NCC table for the texels of image: 16 Y levels and 4 I and 4 Q levels
// spread evenly over the ranges the image uses; packed_data filled as well.
NccLevels ComputeNcc(const TxImage& image);

// Writes a level's texels in format at out (BytesPerTexel(format) each).
// For formats 1 and 9, ncc must be what ComputeNcc made; else it may be null.
void QuantiseLevel(const TxImage& image, GrTextureFormat_t format, const NccLevels* ncc, std::uint8_t* out);

} // namespace texus
