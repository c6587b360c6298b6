// tx_describe.cpp: txDescribeTexture and the level arithmetic of Glide
// textures (level codes, aspect codes, level chains, bytes per texel).
//
// Sizes: each side rounded up to a power of two and capped at 256, then the
// longer side halved while the ratio exceeds 8:1. Touches only the header and
// mem_required of the description it is given.
#include "texus.h"

#include "tx_internal.h"

namespace texus {

int BytesPerTexel(GrTextureFormat_t format)
{
    return format >= GR_TEXFMT_16BIT ? 2 : 1;
}

bool DescribableFormat(GrTextureFormat_t format)
{
    return (format >= GR_TEXFMT_RGB_332 && format <= GR_TEXFMT_P_8) ||
           (format >= GR_TEXFMT_ARGB_8332 && format <= GR_TEXFMT_AP_88);
}

int LevelCode(int side)
{
    int code = GR_LOD_256;
    for (int s = 256; s > side && code < GR_LOD_1; s >>= 1)
        ++code;
    return code;
}

int AspectCode(int width, int height)
{
    if (width >= height) {
        const int ratio = width / height;
        return ratio >= 8 ? GR_ASPECT_8x1 : ratio >= 4 ? GR_ASPECT_4x1 : ratio >= 2 ? GR_ASPECT_2x1 : GR_ASPECT_1x1;
    }
    const int ratio = height / width;
    return ratio >= 8 ? GR_ASPECT_1x8 : ratio >= 4 ? GR_ASPECT_1x4 : GR_ASPECT_1x2;
}

namespace {

// Ratio longer : shorter side of an aspect code (1, 2, 4 or 8).
int AspectRatio(int aspect)
{
    static const int ratios[7] = {8, 4, 2, 1, 2, 4, 8};
    return ratios[aspect];
}

// The smallest level of a full chain: one texel on the shorter side.
int SmallestLevel(int aspect)
{
    return LevelCode(AspectRatio(aspect));
}

int RoundSide(int side)
{
    if (side < 1)
        side = 1;
    int p = 1;
    while (p < side && p < 256)
        p <<= 1;
    return p;
}

} // namespace

std::vector<LevelSize> LevelChain(const Gu3dfHeader& h)
{
    std::vector<LevelSize> chain;
    if (h.aspect_ratio < GR_ASPECT_8x1 || h.aspect_ratio > GR_ASPECT_1x8)
        return chain;
    if (h.large_lod < GR_LOD_256 || h.small_lod > SmallestLevel(h.aspect_ratio) || h.small_lod < h.large_lod)
        return chain;
    const int ratio = AspectRatio(h.aspect_ratio);
    const bool wide = h.aspect_ratio <= GR_ASPECT_1x1;
    for (int lod = h.large_lod; lod <= h.small_lod; ++lod) {
        const int longer = 256 >> lod;
        const int shorter = longer / ratio;
        chain.push_back(wide ? LevelSize{longer, shorter} : LevelSize{shorter, longer});
    }
    if (chain.front().width != static_cast<int>(h.width) || chain.front().height != static_cast<int>(h.height))
        chain.clear();
    return chain;
}

} // namespace texus

extern "C" FxU32 txDescribeTexture(Gu3dfInfo* info, GrTextureFormat_t format, int* width, int* height,
                                   int maxLevels, FxU32 /*flags*/)
{
    using namespace texus;
    if (!info || !width || !height || !DescribableFormat(format))
        return 0;
    int w = RoundSide(*width);
    int h = RoundSide(*height);
    while (w > 8 * h)
        w >>= 1;
    while (h > 8 * w)
        h >>= 1;
    *width = w;
    *height = h;

    Gu3dfHeader& header = info->header;
    header.width = static_cast<FxU32>(w);
    header.height = static_cast<FxU32>(h);
    header.aspect_ratio = AspectCode(w, h);
    header.large_lod = LevelCode(w > h ? w : h);
    header.small_lod = SmallestLevel(header.aspect_ratio);
    if (maxLevels >= 1 && header.small_lod - header.large_lod + 1 > maxLevels)
        header.small_lod = header.large_lod + maxLevels - 1;
    header.format = format;

    FxU32 bytes = 0;
    for (const LevelSize& level : LevelChain(header))
        bytes += static_cast<FxU32>(level.width * level.height * BytesPerTexel(format));
    info->mem_required = bytes;
    return bytes;
}
