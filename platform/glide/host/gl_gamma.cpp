// host/gl_gamma.cpp: the video gamma ramp (gl_gamma.h); grGammaCorrectionValue
// (api/gl_modes.cpp) sets it.
//
// A gamma g maps each 8-bit channel value v to 255 (v / 255)^(1 / g),
// rounded; the board applies it to RGB 5-6-5 pixels channel by channel (the
// 5- and 6-bit fields widened by bit replication, corrected, and reduced to
// their field again by rounding). Until a program sets a gamma the ramp is
// the identity, so the pictures are those the pixel pipeline drew.
#include "gl_gamma.h"

#include <cmath>
#include <vector>

namespace {

struct Ramp {
    bool identity = true;
    uint16_t red[32] = {}, green[64] = {}, blue[32] = {};   // already in their fields of a 5-6-5 pixel
    std::vector<uint16_t> view;
};

Ramp& TheRamp()
{
    static Ramp ramp;
    return ramp;
}

uint32_t Correct(uint32_t field, uint32_t bits, double inverse_gamma)
{
    const uint32_t top = (1u << bits) - 1;
    const uint32_t v8 = bits == 5 ? (field << 3 | field >> 2) : (field << 2 | field >> 4);
    const double out8 = 255.0 * std::pow(double(v8) / 255.0, inverse_gamma);
    const double f = std::round(out8 * double(top) / 255.0);
    return uint32_t(f < 0 ? 0 : (f > top ? top : f));
}

} // namespace

void GL_ResetGamma()
{
    TheRamp().identity = true;
}

const uint16_t* GL_GammaView(const uint16_t* pixels, int width, int height, int stride_pixels)
{
    Ramp& r = TheRamp();
    if (r.identity || !pixels) return pixels;
    r.view.resize(size_t(stride_pixels) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uint16_t* src = pixels + size_t(y) * size_t(stride_pixels);
        uint16_t* dst = r.view.data() + size_t(y) * size_t(stride_pixels);
        for (int x = 0; x < width; ++x) {
            const uint16_t p = src[x];
            dst[x] = uint16_t(r.red[p >> 11] | r.green[p >> 5 & 63] | r.blue[p & 31]);
        }
    }
    return r.view.data();
}

void GL_SetGamma(float value)
{
    Ramp& r = TheRamp();
    const double inverse = 1.0 / double(value);
    r.identity = value == 1.0f;
    for (uint32_t v = 0; v < 32; ++v) {
        r.red[v] = uint16_t(Correct(v, 5, inverse) << 11);
        r.blue[v] = uint16_t(Correct(v, 5, inverse));
    }
    for (uint32_t v = 0; v < 64; ++v) r.green[v] = uint16_t(Correct(v, 6, inverse) << 5);
}
