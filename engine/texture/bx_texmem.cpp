// bx_texmem.cpp: texture memory of TMU 0: first-fit placement on 8-byte
// boundaries inside one 2 MB bank, least recently used eviction by frame
// number, download, and binding with palette download.
//
// Owns BX_TextureMemory and the last downloaded palette and NCC table
// (compared by pointer identity). Reads and writes only the residency fields of the slots
// (resident, lastused, address) and reads memorysize, glidepalette and the
// source info. A bind records BX_TextureFrame, which the frame set-up keeps
// equal to the frame number (and it clears every lastused when that wraps).
#include "texture/bx_texmem.h"

#include <cstdint>
#include <limits>

#include <glide.h>

#include "texture/bx_texture.h"

std::uint32_t BX_TextureMemory = 0;
std::int32_t BX_TextureFrame = 0;

namespace {

constexpr std::uint64_t kBank = 2097152;
constexpr std::int32_t kNeverEvicted = std::numeric_limits<std::int32_t>::max();

const void* lastPalette = nullptr;
const void* lastNcc = nullptr;

// The NCC table a YIQ texture decodes with: the one in its description
// (computed by the conversion or read from its 3DF file); null otherwise.
const GuNccTable* NccTableOf(std::int32_t k)
{
    const GrTextureFormat_t format = BX_TextureDownloads[k].sourceinfo.format;
    const Gu3dfInfo* description = BX_TextureDownloads[k].description;
    if (!description || (format != GR_TEXFMT_YIQ_422 && format != GR_TEXFMT_AYIQ_8422))
        return nullptr;
    return &description->table.nccTable;
}

bool HasTexture(std::int32_t k)
{
    return k >= 0 && k < BX_TextureCount && BX_Textures && BX_Textures[k].name && BX_Textures[k].data &&
           BX_TextureDownloads[k].sourceinfo.data;
}

std::uint64_t RoundUp8(std::uint64_t v)
{
    return (v + 7) & ~std::uint64_t{7};
}

// All place tests use 64-bit arithmetic, so a start near the top of the
// 32-bit range cannot wrap around.
struct Placement {
    std::uint64_t min;  // grTexMinAddress(0)
    std::uint64_t end;  // E
    std::uint64_t size; // S

    bool OneBank(std::uint64_t c) const { return (c - min) / kBank == (c + size - min) / kBank; }

    // Lowest start of a resident texture at or above c, or E.
    std::uint64_t NextStart(std::uint64_t c) const
    {
        std::uint64_t next = end;
        for (std::int32_t j = 0; j < BX_TextureCount; ++j) {
            const TextureSlot& s = BX_Textures[j];
            if (s.resident && s.address >= c && s.address < next)
                next = s.address;
        }
        return next;
    }

    bool FitsBefore(std::uint64_t c, std::uint64_t limit) const { return c >= min && c + size <= limit && OneBank(c); }
};

bool AnyResident()
{
    for (std::int32_t j = 0; j < BX_TextureCount; ++j)
        if (BX_Textures[j].resident)
            return true;
    return false;
}

std::uint64_t EndOf(const TextureSlot& s)
{
    return RoundUp8(static_cast<std::uint64_t>(s.address) + s.memorysize);
}

// Free place without evicting; false when there is none.
bool FindPlace(const Placement& p, std::uint64_t& at)
{
    if (!AnyResident()) {
        at = p.min;
        return true;
    }
    // After the texture that starts highest (ties: the higher slot).
    std::int32_t top = -1;
    for (std::int32_t j = 0; j < BX_TextureCount; ++j)
        if (BX_Textures[j].resident && (top < 0 || BX_Textures[j].address >= BX_Textures[top].address))
            top = j;
    const std::uint64_t c = EndOf(BX_Textures[top]);
    if (c + p.size < p.end && p.OneBank(c)) {
        at = c;
        return true;
    }
    // First gap after a resident texture, in slot order.
    for (std::int32_t j = 0; j < BX_TextureCount; ++j) {
        if (!BX_Textures[j].resident)
            continue;
        const std::uint64_t gap = EndOf(BX_Textures[j]);
        if (p.FitsBefore(gap, p.NextStart(gap))) {
            at = gap;
            return true;
        }
    }
    return false;
}

// Evicts least recently used textures until the new one fits where an
// evicted one began; false when none is left to evict.
bool EvictForPlace(const Placement& p, std::uint64_t& at)
{
    for (;;) {
        std::int32_t oldest = -1;
        for (std::int32_t j = 0; j < BX_TextureCount; ++j) {
            const TextureSlot& s = BX_Textures[j];
            if (s.resident && s.lastused < kNeverEvicted && (oldest < 0 || s.lastused < BX_Textures[oldest].lastused))
                oldest = j;
        }
        if (oldest < 0)
            return false;
        const std::uint64_t c = BX_Textures[oldest].address;
        BX_EvictTexture(oldest);
        if (p.FitsBefore(c, p.NextStart(c))) {
            at = c;
            return true;
        }
    }
}

} // namespace

std::uint32_t BX_TextureMemorySize()
{
    return grTexMaxAddress(GR_TMU0) - grTexMinAddress(GR_TMU0);
}

void BX_EvictTexture(std::int32_t slot)
{
    if (slot < 0 || slot >= BX_TextureCount || !BX_Textures)
        return;
    TextureSlot& s = BX_Textures[slot];
    s.resident = 0;
    s.address = 0;
    s.lastused = 0;
}

std::int32_t BX_DownloadTexture(std::int32_t slot, std::int32_t mayEvict)
{
    if (!HasTexture(slot))
        return 0;
    TextureSlot& s = BX_Textures[slot];
    GrTexInfo* info = &BX_TextureDownloads[slot].sourceinfo;
    if (s.memorysize > BX_TextureMemory)
        return 0;
    if (s.resident) {
        grTexDownloadMipMap(GR_TMU0, s.address, GR_MIPMAPLEVELMASK_BOTH, info);
        return 1;
    }
    const Placement p{grTexMinAddress(GR_TMU0), BX_TextureMemory, s.memorysize};
    std::uint64_t at = 0;
    if (!FindPlace(p, at) && !(mayEvict && EvictForPlace(p, at)))
        return 0;
    grTexDownloadMipMap(GR_TMU0, static_cast<FxU32>(at), GR_MIPMAPLEVELMASK_BOTH, info);
    s.resident = 1;
    s.address = static_cast<std::uint32_t>(at);
    return 1;
}

void BX_BindTexture(std::int32_t slot)
{
    if (!HasTexture(slot))
        return;
    TextureSlot& s = BX_Textures[slot];
    if (!s.resident)
        BX_DownloadTexture(slot, 1);
    if (s.glidepalette && s.glidepalette != lastPalette) {
        grTexDownloadTable(GR_TMU0, GR_TEXTABLE_PALETTE, s.glidepalette);
        lastPalette = s.glidepalette;
    }
    const GuNccTable* ncc = NccTableOf(slot);
    if (ncc && ncc != lastNcc) {
        grTexDownloadTable(GR_TMU0, GR_TEXTABLE_NCC0, const_cast<GuNccTable*>(ncc));
        lastNcc = ncc;
    }
    grTexSource(GR_TMU0, s.address, GR_MIPMAPLEVELMASK_BOTH, &BX_TextureDownloads[slot].sourceinfo);
    s.lastused = BX_TextureFrame;
}

void BX_ForgetTexturePalette()
{
    lastPalette = nullptr;
    lastNcc = nullptr;
}
