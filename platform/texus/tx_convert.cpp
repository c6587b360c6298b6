// tx_convert.cpp: txConvertTexture, the conversion of a 32-bit ARGB image
// into a described Glide texture with all its mipmap levels.
//
// Order of work: check the description, resample the source to the largest
// level, compute the NCC table (YIQ formats), then quantise each level and
// box-filter it into the next. Writes only info->data (exactly the bytes the
// description's levels need) and, for YIQ formats, info->table.
#include <cstddef>
#include <cstdint>

#include "texus.h"
#include "tx_internal.h"

extern "C" FxBool txConvertTexture(Gu3dfInfo* info, int srcFormat, int srcWidth, int srcHeight, const void* src,
                                   FxU32 /*flags*/, const void* /*table*/)
{
    using namespace texus;
    if (!info || !info->data || !src || srcFormat != TX_FORMAT_ARGB_8888 || srcWidth < 1 || srcHeight < 1)
        return FXFALSE;
    const GrTextureFormat_t format = info->header.format;
    if (!DescribableFormat(format) || format == GR_TEXFMT_P_8 || format == GR_TEXFMT_AP_88)
        return FXFALSE;
    const std::vector<LevelSize> chain = LevelChain(info->header);
    if (chain.empty())
        return FXFALSE;

    TxImage level = ResampleArgb(static_cast<const std::uint32_t*>(src), srcWidth, srcHeight, chain[0].width,
                                 chain[0].height);
    NccLevels ncc{};
    const bool yiq = format == GR_TEXFMT_YIQ_422 || format == GR_TEXFMT_AYIQ_8422;
    if (yiq) {
        ncc = ComputeNcc(level);
        info->table.nccTable = ncc.table;
    }
    std::uint8_t* out = static_cast<std::uint8_t*>(info->data);
    for (std::size_t k = 0; k < chain.size(); ++k) {
        if (k > 0)
            level = HalveImage(level, chain[k].width, chain[k].height);
        QuantiseLevel(level, format, yiq ? &ncc : nullptr, out);
        out += static_cast<std::size_t>(chain[k].width) * chain[k].height * BytesPerTexel(format);
    }
    return FXTRUE;
}
