// tx_resample.cpp: the filters of the conversion: resampling a 32-bit ARGB
// image to the size of the largest level, and halving a level into the next.
//
// Both work on float channels (TxImage) and average colour and alpha alike,
// without weighting colour by alpha: transparent texels keep their own colour
// in the average (which is why the engine fills the colour of transparent
// texels next to opaque ones before converting).
#include <cstddef>
#include <vector>

#include "tx_internal.h"

namespace texus {

namespace {

struct Tap {
    int index;
    double weight;
};

// For every destination position, the source positions it covers with their
// share of its area (shares sum to 1).
std::vector<std::vector<Tap>> AreaTaps(int srcSize, int dstSize)
{
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(dstSize));
    const double scale = static_cast<double>(srcSize) / dstSize;
    for (int i = 0; i < dstSize; ++i) {
        const double begin = i * scale;
        const double end = (i + 1) * scale;
        int first = static_cast<int>(begin);
        int last = static_cast<int>(end);
        if (last >= srcSize)
            last = srcSize - 1;
        for (int j = first; j <= last; ++j) {
            const double lo = begin > j ? begin : j;
            const double hi = end < j + 1 ? end : j + 1;
            if (hi > lo)
                taps[static_cast<std::size_t>(i)].push_back({j, (hi - lo) / scale});
        }
    }
    return taps;
}

} // namespace

TxImage ResampleArgb(const std::uint32_t* pixels, int srcWidth, int srcHeight, int width, int height)
{
    const auto columns = AreaTaps(srcWidth, width);
    const auto rows = AreaTaps(srcHeight, height);
    const auto channel = [pixels, srcWidth](int x, int y, int c) {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * srcWidth + x];
        return static_cast<float>((p >> (24 - 8 * c)) & 0xFF); // c: 0 A, 1 R, 2 G, 3 B
    };

    // First along the axis that leaves the smaller intermediate image, so a
    // tall or wide source never needs more than 256 texels times its
    // shorter side.
    const bool acrossFirst = static_cast<std::size_t>(srcHeight) * width <= static_cast<std::size_t>(height) * srcWidth;
    TxImage mid;
    mid.width = acrossFirst ? width : srcWidth;
    mid.height = acrossFirst ? srcHeight : height;
    mid.texels.assign(static_cast<std::size_t>(mid.width) * mid.height * 4, 0.0f);
    for (int y = 0; y < mid.height; ++y)
        for (int x = 0; x < mid.width; ++x) {
            float* out = mid.At(x, y);
            for (const Tap& tap : acrossFirst ? columns[static_cast<std::size_t>(x)] : rows[static_cast<std::size_t>(y)])
                for (int c = 0; c < 4; ++c)
                    out[c] += static_cast<float>(tap.weight) *
                              (acrossFirst ? channel(tap.index, y, c) : channel(x, tap.index, c));
        }

    TxImage image;
    image.width = width;
    image.height = height;
    image.texels.assign(static_cast<std::size_t>(width) * height * 4, 0.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float* out = image.At(x, y);
            for (const Tap& tap : acrossFirst ? rows[static_cast<std::size_t>(y)] : columns[static_cast<std::size_t>(x)]) {
                const float* in = acrossFirst ? mid.At(x, tap.index) : mid.At(tap.index, y);
                for (int c = 0; c < 4; ++c)
                    out[c] += static_cast<float>(tap.weight) * in[c];
            }
        }
    return image;
}

TxImage HalveImage(const TxImage& image, int width, int height)
{
    TxImage half;
    half.width = width;
    half.height = height;
    half.texels.assign(static_cast<std::size_t>(width) * height * 4, 0.0f);
    const int fx = image.width / width;   // 2, or 1 once the width is 1
    const int fy = image.height / height;
    const float share = 1.0f / static_cast<float>(fx * fy);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float* out = half.At(x, y);
            for (int dy = 0; dy < fy; ++dy)
                for (int dx = 0; dx < fx; ++dx) {
                    const float* in = image.At(x * fx + dx, y * fy + dy);
                    for (int c = 0; c < 4; ++c)
                        out[c] += in[c];
                }
            for (int c = 0; c < 4; ++c)
                out[c] *= share;
        }
    }
    return half;
}

} // namespace texus
