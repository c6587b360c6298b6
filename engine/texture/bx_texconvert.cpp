// bx_texconvert.cpp: turning an 8-bit palette image into the texture of a
// slot, always with the current palette, in the format BX_TextureFormat asks
// for.
//
// Two paths. Palettised (formats 11 and 12): the image itself becomes the
// texels after its sides are rounded to Glide sizes (nearest-neighbour
// resize in 16.16 fixed point), one level, with a Glide palette shared
// between slots made with equal palettes. Converted (all others): the image
// is expanded to 32-bit ARGB (pure black transparent), the colour of
// transparent texels next to opaque ones filled in for the formats with
// alpha, and Texus makes every level. Writes only slot k and its
// TextureDownload; reads other slots to find a palette to share.
#include <cstdlib>
#include <cstring>

#include <texus.h>

#include "device/bx_device.h"
#include "texture/bx_texture.h"

namespace {

struct FormatInfo {
    GrTextureFormat_t glide;
    bool palettised;
    bool edgefill;
};

FormatInfo FormatOf(std::int32_t value)
{
    static const FormatInfo kFormats[BX_TEXFORMAT_COUNT] = {
        {GR_TEXFMT_RGB_565, false, false},   {GR_TEXFMT_ARGB_1555, false, true},
        {GR_TEXFMT_RGB_332, false, false},   {GR_TEXFMT_ARGB_8332, false, true},
        {GR_TEXFMT_ARGB_4444, false, true},  {GR_TEXFMT_YIQ_422, false, false},
        {GR_TEXFMT_AYIQ_8422, false, true},  {GR_TEXFMT_INTENSITY_8, false, false},
        {GR_TEXFMT_ALPHA_8, false, false},   {GR_TEXFMT_ALPHA_INTENSITY_44, false, false},
        {GR_TEXFMT_ALPHA_INTENSITY_88, false, false}, {GR_TEXFMT_P_8, true, false},
        {GR_TEXFMT_AP_88, true, false},
    };
    return kFormats[value >= 0 && value < BX_TEXFORMAT_COUNT ? value : BX_TEXFORMAT_RGB565];
}

bool IsBlack(const PaletteEntry& e)
{
    return e.red + e.green + e.blue == 0;
}

// Palettised side rounding: up to the next power of two from 2 (heights of 1
// stay 1), at most 256.
std::int32_t RoundWidth(std::int32_t w)
{
    std::int32_t p = 2;
    while (p < w && p < 256)
        p <<= 1;
    return p;
}

std::int32_t RoundHeight(std::int32_t h)
{
    return h <= 1 ? 1 : RoundWidth(h);
}

std::int32_t LevelOf(std::int32_t side)
{
    std::int32_t code = GR_LOD_256;
    for (std::int32_t s = 256; s > side && code < GR_LOD_1; s >>= 1)
        ++code;
    return code;
}

std::int32_t AspectOf(std::int32_t w, std::int32_t h)
{
    if (w > h)
        return w / h >= 8 ? GR_ASPECT_8x1 : w / h >= 4 ? GR_ASPECT_4x1 : GR_ASPECT_2x1;
    return h / w >= 8 ? GR_ASPECT_1x8 : h / w >= 4 ? GR_ASPECT_1x4 : h / w >= 2 ? GR_ASPECT_1x2 : GR_ASPECT_1x1;
}

// Nearest-neighbour scaling in 16.16 fixed point into a new rounded image;
// null when it cannot be made.
IndexedImage* Resize(const IndexedImage* image, std::int32_t w, std::int32_t h)
{
    IndexedImage* out = BX_NewImage(w, h);
    if (!out)
        return nullptr;
    const std::int64_t stepX = static_cast<std::int64_t>(image->width) * 65536 / w;
    const std::int64_t stepY = static_cast<std::int64_t>(image->height) * 65536 / h;
    const std::uint8_t* src = BX_ImagePixels(image);
    std::uint8_t* dst = BX_ImagePixels(out);
    for (std::int32_t y = 0; y < h; ++y) {
        const std::int64_t sy = y * stepY / 65536;
        for (std::int32_t x = 0; x < w; ++x)
            dst[y * w + x] = src[sy * image->width + x * stepX / 65536];
    }
    return out;
}

// The slot whose palette copy equals palette (any slot but k, index order).
const TextureSlot* PaletteLender(std::int32_t k, const Palette& palette)
{
    for (std::int32_t j = 0; j < BX_TextureCount; ++j) {
        const TextureSlot& other = BX_Textures[j];
        if (j != k && other.palettecopy && other.glidepalette &&
            std::memcmp(other.palettecopy, &palette, sizeof palette) == 0)
            return &other;
    }
    return nullptr;
}

// Palettised path. False when memory ran out (the caller cleans up).
bool MakePalettised(std::int32_t k, IndexedImage*& image, GrTextureFormat_t format, Gu3dfInfo& description)
{
    TextureSlot& slot = BX_Textures[k];
    GrTexInfo& info = BX_TextureDownloads[k].sourceinfo;

    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& e = BX_CurrentPalette.entry[i];
        description.table.palette.data[i] = static_cast<FxU32>(e.red) * 4 << 16 |
                                            static_cast<FxU32>(e.green) * 4 << 8 | static_cast<FxU32>(e.blue) * 4;
    }
    slot.palettecopy = static_cast<Palette*>(std::malloc(sizeof(Palette)));
    if (!slot.palettecopy)
        return false;
    *slot.palettecopy = BX_CurrentPalette;
    if (const TextureSlot* lender = PaletteLender(k, BX_CurrentPalette)) {
        slot.glidepalette = lender->glidepalette;
    } else {
        slot.glidepalette = static_cast<GuTexPalette*>(std::malloc(sizeof(GuTexPalette)));
        if (!slot.glidepalette)
            return false;
        *slot.glidepalette = description.table.palette;
    }

    // Glide sizes; sides more than 8:1 apart lose texels on the longer side.
    std::int32_t w = RoundWidth(image->width);
    std::int32_t h = RoundHeight(image->height);
    while (w > 8 * h)
        w >>= 1;
    while (h > 8 * w)
        h >>= 1;
    if (w != image->width || h != image->height) {
        IndexedImage* resized = Resize(image, w, h);
        if (!resized)
            return false;
        BX_FreeImage(image);
        image = resized;
    }
    slot.data = image;
    slot.width = w;
    slot.height = h;

    const std::int32_t level = LevelOf(w > h ? w : h);
    info.smallLod = level;
    info.largeLod = level;
    info.aspectRatio = AspectOf(w, h);
    info.format = format;
    info.data = BX_ImagePixels(image);
    if (format == GR_TEXFMT_AP_88) {
        // Alpha 0 for indices whose colour is black, 255 otherwise; the index
        // in the low byte.
        std::uint16_t* texels = static_cast<std::uint16_t*>(std::malloc(sizeof(std::uint16_t) * w * h));
        if (!texels)
            return false;
        const std::uint8_t* pixels = BX_ImagePixels(image);
        for (std::int32_t i = 0; i < w * h; ++i)
            texels[i] = static_cast<std::uint16_t>((IsBlack(BX_CurrentPalette.entry[pixels[i]]) ? 0 : 0xFF00) | pixels[i]);
        info.data = texels;
    }
    description.header.width = static_cast<FxU32>(w);
    description.header.height = static_cast<FxU32>(h);
    description.header.small_lod = level;
    description.header.large_lod = level;
    description.header.aspect_ratio = info.aspectRatio;
    description.header.format = format;
    description.data = info.data;
    slot.memorysize = grTexTextureMemRequired(GR_MIPMAPLEVELMASK_BOTH, &info);
    description.mem_required = slot.memorysize;
    BX_AspectScales(info.aspectRatio, &slot.sscale, &slot.tscale);
    return true;
}

// Transparent-edge fill: every inner pixel with a non-zero index gives its
// colour to its 3 x 3 neighbours of index 0, which keep their alpha.
void FillTransparentEdges(const IndexedImage* image, std::uint32_t* argb)
{
    const std::int32_t w = image->width, h = image->height;
    const std::uint8_t* pixels = BX_ImagePixels(image);
    for (std::int32_t y = 1; y < h - 1; ++y)
        for (std::int32_t x = 1; x < w - 1; ++x) {
            if (pixels[y * w + x] == 0)
                continue;
            const std::uint32_t colour = argb[y * w + x] & 0x00FFFFFFu;
            for (std::int32_t dy = -1; dy <= 1; ++dy)
                for (std::int32_t dx = -1; dx <= 1; ++dx) {
                    const std::int32_t n = (y + dy) * w + (x + dx);
                    if (pixels[n] == 0)
                        argb[n] = (argb[n] & 0xFF000000u) | colour;
                }
        }
}

// Converted path. False when memory ran out (the caller cleans up).
bool MakeConverted(std::int32_t k, IndexedImage*& image, const FormatInfo& format, Gu3dfInfo& description)
{
    TextureSlot& slot = BX_Textures[k];
    GrTexInfo& info = BX_TextureDownloads[k].sourceinfo;
    int w = image->width, h = image->height;
    const FxU32 bytes = txDescribeTexture(&description, format.glide, &w, &h, BX_TextureMipLevels, TX_DESCRIBE_MIPMAP);
    description.data = std::malloc(bytes);
    if (!description.data)
        return false;

    std::uint32_t table[256];
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& e = BX_CurrentPalette.entry[i];
        table[i] = (IsBlack(e) ? 0u : 0xFF000000u) | static_cast<std::uint32_t>(e.red) * 4 << 16 |
                   static_cast<std::uint32_t>(e.green) * 4 << 8 | static_cast<std::uint32_t>(e.blue) * 4;
    }
    const std::size_t count = static_cast<std::size_t>(image->width) * image->height;
    std::uint32_t* argb = static_cast<std::uint32_t*>(std::malloc(count * sizeof(std::uint32_t)));
    if (!argb) {
        std::free(description.data);
        description.data = nullptr;
        return false;
    }
    const std::uint8_t* pixels = BX_ImagePixels(image);
    for (std::size_t i = 0; i < count; ++i)
        argb[i] = table[pixels[i]];
    if (format.edgefill)
        FillTransparentEdges(image, argb);
    txConvertTexture(&description, TX_FORMAT_ARGB_8888, image->width, image->height, argb, TX_CONVERT_DEFAULT,
                     nullptr);
    std::free(argb);

    slot.width = w;
    slot.height = h;
    slot.memorysize = bytes;
    BX_AspectScales(description.header.aspect_ratio, &slot.sscale, &slot.tscale);
    info.smallLod = description.header.small_lod;
    info.largeLod = description.header.large_lod;
    info.aspectRatio = description.header.aspect_ratio;
    info.format = description.header.format;
    info.data = description.data;
    BX_FreeImage(image);
    image = nullptr;
    slot.data = description.data;
    return true;
}

} // namespace

void BX_ConvertTexture(std::int32_t k, IndexedImage* image)
{
    TextureSlot& slot = BX_Textures[k];
    TextureDownload& download = BX_TextureDownloads[k];
    std::free(download.description);
    download.description = static_cast<Gu3dfInfo*>(std::calloc(1, sizeof(Gu3dfInfo)));
    slot.data = nullptr;
    download.sourceinfo = GrTexInfo{};

    const FormatInfo format = FormatOf(BX_TextureFormat);
    bool made = false;
    if (download.description)
        made = format.palettised ? MakePalettised(k, image, format.glide, *download.description)
                                 : MakeConverted(k, image, format, *download.description);
    if (!made) {
        // Out of memory: give back what this conversion made; the name stays.
        if (slot.glidepalette && !PaletteLender(k, BX_CurrentPalette))
            std::free(slot.glidepalette);
        std::free(slot.palettecopy);
        std::free(download.description);
        BX_FreeImage(image);
        char* name = slot.name;
        slot = TextureSlot{};
        slot.name = name;
        download = TextureDownload{};
        return;
    }
    if (BX_Hooks.downloadTexture)
        BX_Hooks.downloadTexture(k, 0);
}
