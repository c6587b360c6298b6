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

    // Horizontal pass: srcHeight rows of width texels.
    std::vector<double> across(static_cast<std::size_t>(srcHeight) * width * 4, 0.0);
    for (int y = 0; y < srcHeight; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * srcWidth;
        double* out = &across[static_cast<std::size_t>(y) * width * 4];
        for (int x = 0; x < width; ++x) {
            double a = 0, r = 0, g = 0, b = 0;
            for (const Tap& tap : columns[static_cast<std::size_t>(x)]) {
                const std::uint32_t p = row[tap.index];
                a += tap.weight * (p >> 24);
                r += tap.weight * ((p >> 16) & 0xFF);
                g += tap.weight * ((p >> 8) & 0xFF);
                b += tap.weight * (p & 0xFF);
            }
            out[x * 4 + 0] = a;
            out[x * 4 + 1] = r;
            out[x * 4 + 2] = g;
            out[x * 4 + 3] = b;
        }
    }

    // Vertical pass.
    TxImage image;
    image.width = width;
    image.height = height;
    image.texels.assign(static_cast<std::size_t>(width) * height * 4, 0.0f);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum[4] = {0, 0, 0, 0};
            for (const Tap& tap : rows[static_cast<std::size_t>(y)]) {
                const double* in = &across[(static_cast<std::size_t>(tap.index) * width + x) * 4];
                for (int c = 0; c < 4; ++c)
                    sum[c] += tap.weight * in[c];
            }
            float* texel = image.At(x, y);
            for (int c = 0; c < 4; ++c)
                texel[c] = static_cast<float>(sum[c]);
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
