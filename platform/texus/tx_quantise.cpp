// tx_quantise.cpp: quantising float ARGB texels into the Glide texel formats,
// and the NCC (YIQ) table of the formats YIQ 4-2-2 and AYIQ 8-4-2-2.
//
// Every channel is first rounded to 8 bits, then scaled to its field width
// with rounding to nearest ((v * max + 127) / 255). NCC texels hold Y in bits
// 4-7, I in bits 2-3 and Q in bits 0-1; the decoder adds yRGB[Y], iRGB[I]
// and qRGB[Q] per channel. 16-bit texels are stored in the machine's order.
#include <cmath>
#include <cstring>

#include "tx_internal.h"

namespace texus {

namespace {

// Rounds half up; channels are never negative, so this is round to nearest.
int Channel(float v)
{
    return v <= 0.0f ? 0 : v >= 255.0f ? 255 : static_cast<int>(v + 0.5f);
}

unsigned Scale(int v, int max)
{
    return static_cast<unsigned>((v * max + 127) / 255);
}

int Intensity(int r, int g, int b)
{
    return Channel(0.299f * r + 0.587f * g + 0.114f * b);
}

struct Yiq {
    double y, i, q;
};

Yiq ToYiq(int r, int g, int b)
{
    return {0.299 * r + 0.587 * g + 0.114 * b, 0.596 * r - 0.274 * g - 0.322 * b,
            0.211 * r - 0.523 * g + 0.312 * b};
}

// Contribution of an I or Q value to R, G, B in the inverse transform.
constexpr double kIToRgb[3] = {0.956, -0.272, -1.106};
constexpr double kQToRgb[3] = {0.621, -0.647, 1.703};

// Index of the level nearest to v among count levels spread evenly from
// levels[0] to levels[count - 1].
int Nearest(const double* levels, int count, double v)
{
    const double range = levels[count - 1] - levels[0];
    if (range <= 0.0)
        return 0;
    const double k = (v - levels[0]) / range * (count - 1) + 0.5;
    return k <= 0.0 ? 0 : k >= count - 1 ? count - 1 : static_cast<int>(k);
}

short Clamp9(double v)
{
    const long r = std::lround(v);
    return static_cast<short>(r < -256 ? -256 : r > 255 ? 255 : r);
}

// Levels spread evenly over [lo, hi] (all equal when the range is empty).
void Spread(double lo, double hi, int count, double* levels)
{
    for (int k = 0; k < count; ++k)
        levels[k] = count > 1 ? lo + (hi - lo) * k / (count - 1) : lo;
}

// The YIQ code of one texel: the nearest Y, I and Q level each.
unsigned YiqCode(const NccLevels& ncc, int r, int g, int b)
{
    const Yiq v = ToYiq(r, g, b);
    return static_cast<unsigned>(Nearest(ncc.y, 16, v.y) << 4 | Nearest(ncc.i, 4, v.i) << 2 | Nearest(ncc.q, 4, v.q));
}

} // namespace

NccLevels ComputeNcc(const TxImage& image)
{
    double ylo = 255, yhi = 0, ilo = 1e9, ihi = -1e9, qlo = 1e9, qhi = -1e9;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const float* t = image.At(x, y);
            const Yiq v = ToYiq(Channel(t[1]), Channel(t[2]), Channel(t[3]));
            ylo = std::fmin(ylo, v.y), yhi = std::fmax(yhi, v.y);
            ilo = std::fmin(ilo, v.i), ihi = std::fmax(ihi, v.i);
            qlo = std::fmin(qlo, v.q), qhi = std::fmax(qhi, v.q);
        }
    NccLevels levels;
    Spread(ylo, yhi, 16, levels.y);
    Spread(ilo, ihi, 4, levels.i);
    Spread(qlo, qhi, 4, levels.q);
    const double* ys = levels.y;
    const double* is = levels.i;
    const double* qs = levels.q;

    GuNccTable* ncc = &levels.table;
    std::memset(ncc, 0, sizeof *ncc);
    for (int k = 0; k < 16; ++k)
        ncc->yRGB[k] = static_cast<FxU8>(Channel(static_cast<float>(ys[k])));
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 3; ++c) {
            ncc->iRGB[k][c] = Clamp9(is[k] * kIToRgb[c]);
            ncc->qRGB[k][c] = Clamp9(qs[k] * kQToRgb[c]);
        }
    // The hardware form: four Y bytes per word, then one word per I and Q
    // entry with the three signed 9-bit values at bits 18, 9 and 0.
    for (int w = 0; w < 4; ++w)
        ncc->packed_data[w] = static_cast<FxU32>(ncc->yRGB[w * 4]) | static_cast<FxU32>(ncc->yRGB[w * 4 + 1]) << 8 |
                              static_cast<FxU32>(ncc->yRGB[w * 4 + 2]) << 16 |
                              static_cast<FxU32>(ncc->yRGB[w * 4 + 3]) << 24;
    for (int k = 0; k < 4; ++k) {
        const FxI16* iv = ncc->iRGB[k];
        const FxI16* qv = ncc->qRGB[k];
        ncc->packed_data[4 + k] = (static_cast<FxU32>(iv[0]) & 0x1FF) << 18 |
                                  (static_cast<FxU32>(iv[1]) & 0x1FF) << 9 | (static_cast<FxU32>(iv[2]) & 0x1FF);
        ncc->packed_data[8 + k] = (static_cast<FxU32>(qv[0]) & 0x1FF) << 18 |
                                  (static_cast<FxU32>(qv[1]) & 0x1FF) << 9 | (static_cast<FxU32>(qv[2]) & 0x1FF);
    }
    return levels;
}

void QuantiseLevel(const TxImage& image, GrTextureFormat_t format, const NccLevels* ncc, std::uint8_t* out)
{
    const int bytes = BytesPerTexel(format);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const float* t = image.At(x, y);
            const int a = Channel(t[0]), r = Channel(t[1]), g = Channel(t[2]), b = Channel(t[3]);
            const unsigned rgb332 = Scale(r, 7) << 5 | Scale(g, 7) << 2 | Scale(b, 3);
            unsigned v = 0;
            switch (format) {
            case GR_TEXFMT_RGB_332: v = rgb332; break;
            case GR_TEXFMT_YIQ_422: v = YiqCode(*ncc, r, g, b); break;
            case GR_TEXFMT_ALPHA_8: v = static_cast<unsigned>(a); break;
            case GR_TEXFMT_INTENSITY_8: v = static_cast<unsigned>(Intensity(r, g, b)); break;
            case GR_TEXFMT_ALPHA_INTENSITY_44: v = Scale(a, 15) << 4 | Scale(Intensity(r, g, b), 15); break;
            case GR_TEXFMT_ARGB_8332: v = static_cast<unsigned>(a) << 8 | rgb332; break;
            case GR_TEXFMT_AYIQ_8422: v = static_cast<unsigned>(a) << 8 | YiqCode(*ncc, r, g, b); break;
            case GR_TEXFMT_RGB_565: v = Scale(r, 31) << 11 | Scale(g, 63) << 5 | Scale(b, 31); break;
            case GR_TEXFMT_ARGB_1555:
                v = (a >= 128 ? 0x8000u : 0u) | Scale(r, 31) << 10 | Scale(g, 31) << 5 | Scale(b, 31);
                break;
            case GR_TEXFMT_ARGB_4444: v = Scale(a, 15) << 12 | Scale(r, 15) << 8 | Scale(g, 15) << 4 | Scale(b, 15); break;
            case GR_TEXFMT_ALPHA_INTENSITY_88: v = static_cast<unsigned>(a) << 8 | static_cast<unsigned>(Intensity(r, g, b)); break;
            default: break;
            }
            if (bytes == 2) {
                const std::uint16_t word = static_cast<std::uint16_t>(v);
                std::memcpy(out, &word, 2);
            } else {
                *out = static_cast<std::uint8_t>(v);
            }
            out += bytes;
        }
}

} // namespace texus
