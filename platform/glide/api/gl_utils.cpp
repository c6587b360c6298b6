// api/gl_utils.cpp: the utility functions that compute without touching the
// board: the exponential fog tables (guFogGenerateExp, guFogGenerateExp2),
// 16-bit run-length encoding (guEncodeRLE16), byte-order swaps
// (guEndianSwapWords, guEndianSwapBytes) and the test mipmap of solid
// colours (guTexCreateColorMipMap).
//
// RLE16: each 32-bit word is (run length << 16) | pixel, runs of 1..65535
// equal pixels; a run never continues past the end of a row, so an image
// decodes row by row. grLfbWriteRegion reads this form (GR_LFB_SRC_FMT_RLE16).
#include "base/gl_tables.h"
#include "host/gl_host.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Fills the table with 255 x fog(w_i) / fog(w_63) for fog(w) = 1 - e^(-x(w)).
template <typename Exponent>
void GenerateFog(GrFog_t* table, Exponent exponent)
{
    if (!table) return;
    const double last = 1.0 - std::exp(-exponent(double(GL_FogIndexToW(GR_FOG_TABLE_SIZE - 1))));
    for (int i = 0; i < GR_FOG_TABLE_SIZE; ++i) {
        const double f = 1.0 - std::exp(-exponent(double(GL_FogIndexToW(i))));
        const double v = last > 0.0 ? 255.0 * f / last : 0.0;
        table[i] = GrFog_t(std::isfinite(v) ? (v < 0.0 ? 0.0 : (v > 255.0 ? 255.0 : v)) : 0.0);
    }
}

// The colours of the test mipmap's levels, largest first, repeating.
constexpr uint16_t kLevelColours[] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000};

} // namespace

extern "C" {

void FX_CALL guFogGenerateExp(GrFog_t fogtable[GR_FOG_TABLE_SIZE], float density)
{
    if (GL_Tracing()) GL_TraceLine("guFogGenerateExp(%s, %g)", GL_PointerText(fogtable).text, double(density));
    GenerateFog(fogtable, [density](double w) { return double(density) * w; });
}

void FX_CALL guFogGenerateExp2(GrFog_t fogtable[GR_FOG_TABLE_SIZE], float density)
{
    if (GL_Tracing()) GL_TraceLine("guFogGenerateExp2(%s, %g)", GL_PointerText(fogtable).text, double(density));
    GenerateFog(fogtable, [density](double w) { return (double(density) * w) * (double(density) * w); });
}

int FX_CALL guEncodeRLE16(void* dst, void* src, FxU32 width, FxU32 height)
{
    if (GL_Tracing())
        GL_TraceLine("guEncodeRLE16(%s, %s, %u, %u)", GL_PointerText(dst).text, GL_PointerText(src).text, width, height);
    if (!src) return 0;
    const uint16_t* in = static_cast<const uint16_t*>(src);
    uint8_t* out = static_cast<uint8_t*>(dst);
    size_t words = 0;
    for (FxU32 y = 0; y < height; ++y) {
        const uint16_t* row = in + size_t(y) * width;
        for (FxU32 x = 0; x < width;) {
            FxU32 run = 1;
            while (x + run < width && run < 0xFFFF && row[x + run] == row[x]) ++run;
            if (out) {
                const uint32_t word = run << 16 | row[x];
                std::memcpy(out + words * 4, &word, 4);
            }
            ++words;
            x += run;
        }
    }
    return int(words * 4);
}

FxU32 FX_CALL guEndianSwapWords(FxU32 value)
{
    return value << 16 | value >> 16;
}

FxU16 FX_CALL guEndianSwapBytes(FxU16 value)
{
    return FxU16(value << 8 | value >> 8);
}

FxU16* FX_CALL guTexCreateColorMipMap(void)
{
    if (GL_Tracing()) GL_TraceLine("guTexCreateColorMipMap()");
    size_t texels = 0;
    for (int side = 256; side >= 1; side /= 2) texels += size_t(side) * size_t(side);
    FxU16* mipmap = static_cast<FxU16*>(std::malloc(texels * sizeof(FxU16)));
    if (!mipmap) return nullptr;
    FxU16* level = mipmap;
    int index = 0;
    for (int side = 256; side >= 1; side /= 2, ++index) {
        const size_t n = size_t(side) * size_t(side);
        const uint16_t colour = kLevelColours[index % (sizeof kLevelColours / sizeof kLevelColours[0])];
        for (size_t i = 0; i < n; ++i) level[i] = colour;
        level += n;
    }
    return mipmap;
}

} // extern "C"
