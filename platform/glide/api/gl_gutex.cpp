// api/gl_gutex.cpp: the utility texture manager: guTexAllocateMemory,
// guTexChangeAttributes, guTexDownloadMipMap, guTexDownloadMipMapLevel,
// guTexSource, guTexGetCurrentMipMap, guTexGetMipMapInfo,
// guTexMemQueryAvail, guTexMemReset and guTexCombineFunction.
//
// Texture memory of TMU 0 is handed out from address 0 upwards, each
// mipmap taking grTexTextureMemRequired bytes for its levels and even/odd
// mask (a multiple of 8); one that would cross a 2 MB boundary starts at the
// boundary instead. Handles are 0, 1, 2 ... in allocation order, at most
// MAX_MIPMAPS_PER_SST; memory and handles come back only with
// guTexMemReset (and grSstWinOpen). guTexMemQueryAvail is the memory above
// the last allocation.
#include "base/gl_presets.h"
#include "board/gl_board.h"
#include "board/gl_context.h"
#include "board/gl_texlayout.h"
#include "gl_gutex.h"
#include "host/gl_host.h"

#include <cmath>
#include <cstring>

namespace {

// Keeps a record for each texture handle and turns it into plain grTex* calls. Allocation only
// reserves an address range and fills a record; a download sends texels to that range, and
// guTexSource replays the record's stored settings to the texture unit. The handle is the index
// into mipmaps, so count is both the number of handles given out and the next one. All calls share
// this one state, and a handle has to come from guTexAllocateMemory before the others accept it.
struct Manager {
    GrMipMapInfo mipmaps[MAX_MIPMAPS_PER_SST] = {};
    uint32_t count = 0;
    uint32_t next_free = 0;   // first free byte of TMU 0
    // The last handle guTexSource selected successfully; null before the first one and after a
    // reset.
    GrMipMapId_t current = GR_NULL_MIPMAP_HANDLE;
};

Manager& TheManager()
{
    static Manager manager;
    return manager;
}

GrMipMapInfo* Find(GrMipMapId_t id)
{
    Manager& m = TheManager();
    // The bound is tested before the array is indexed. The valid flag is tested too because
    // guTexGetMipMapInfo hands out writable records.
    return id < m.count && m.mipmaps[id].valid ? &m.mipmaps[id] : nullptr;
}

// The LOD bias of a record in 4.2 fixed point (two's complement in 6 bits) and back.
FxU32 BiasBits(float bias)
{
    // NaN and both infinities become 0; finite values are clamped to -8 .. 7.75, the range that 6
    // signed bits hold in quarter steps.
    const float limited = std::isfinite(bias) ? (bias < -8.0f ? -8.0f : (bias > 7.75f ? 7.75f : bias)) : 0.0f;
    // Rounds to the nearest quarter: -1.5 becomes -6, stored as 0x3A; 0.3 becomes 1, which reads
    // back as 0.25.
    return FxU32(std::lround(limited * 4.0f)) & 0x3Fu;
}
// The shift up puts bit 5 in the sign position and the arithmetic shift down extends it: 0x3A
// gives -6, then -1.5.
float BiasValue(FxU32 bits) { return float(int32_t(bits << 26) >> 26) / 4.0f; }

bool UsesNcc(int32_t format) { return format == GR_TEXFMT_YIQ_422 || format == GR_TEXFMT_AYIQ_8422; }

GrTexInfo InfoOf(const GrMipMapInfo& mm, const void* data)
{
    return GrTexInfo{mm.lod_min, mm.lod_max, mm.aspect_ratio, mm.format, const_cast<void*>(data)};
}

} // namespace

void GL_ResetTextureManager()
{
    Manager& m = TheManager();
    // Clearing the records also clears their valid flags. Pointers from guTexGetMipMapInfo still
    // point at this storage but now see zeroes.
    std::memset(m.mipmaps, 0, sizeof m.mipmaps);
    m.count = 0;
    m.next_free = 0;
    m.current = GR_NULL_MIPMAP_HANDLE;
}

extern "C" {

GrMipMapId_t FX_CALL guTexAllocateMemory(GrChipID_t tmu, FxU8 odd_even_mask, int width, int height, GrTextureFormat_t fmt,
                                 GrMipMapMode_t mm_mode, GrLOD_t smallest_lod, GrLOD_t largest_lod,
                                 GrAspectRatio_t aspect, GrTextureClampMode_t s_clamp_mode,
                                 GrTextureClampMode_t t_clamp_mode, GrTextureFilterMode_t minfilter_mode,
                                 GrTextureFilterMode_t magfilter_mode, float lod_bias, FxBool trilinear)
{
    Manager& m = TheManager();
    const GLBoard& b = gl_board;
    GrMipMapId_t id = GR_NULL_MIPMAP_HANDLE;
    const uint32_t mask = odd_even_mask;
    // The layout is checked before GL_TextureMemRequired is asked for its size. Masks 1, 2 and 3
    // select the even levels, the odd levels or both.
    if (tmu != GR_TMU0 || b.tmu.empty() || mask < 1 || mask > 3 || !GL_ValidTexLayout(smallest_lod, largest_lod, aspect, fmt)) {
        GL_Error("guTexAllocateMemory", "bad texture description");
    } else if (m.count >= MAX_MIPMAPS_PER_SST) {
        GL_Error("guTexAllocateMemory", "no mipmap handles left");
    } else {
        const uint32_t bytes = GL_TextureMemRequired(smallest_lod, largest_lod, aspect, fmt, mask);
        uint32_t address = m.next_free;
        // The -1 tests the last byte used, so a texture ending exactly at a boundary stays put.
        // With 2 MB banks, 1024 bytes at 2097000 would end at 2098023, so the texture moves to
        // 2097152; the 152 bytes skipped are not handed out until a reset.
        if (address / GL_TMU_BANK != (address + bytes - 1) / GL_TMU_BANK) address = (address / GL_TMU_BANK + 1) * GL_TMU_BANK;
        // The move to a boundary can land at or past the end of memory, so that is tested first;
        // otherwise the unsigned subtraction could wrap.
        if (address >= b.tmu_size || bytes > b.tmu_size - address) {
            GL_Error("guTexAllocateMemory", "texture memory exhausted");
        } else {
            // The manager changes only from here on, after every check has passed: a refused
            // request uses up no handle and no memory, and returns the null handle.
            id = m.count++;
            m.next_free = address + bytes;
            GrMipMapInfo& mm = m.mipmaps[id];
            std::memset(&mm, 0, sizeof mm);
            mm.sst = 0;
            mm.valid = FXTRUE;
            mm.width = width, mm.height = height;
            mm.aspect_ratio = aspect;
            mm.format = fmt;
            mm.mipmap_mode = mm_mode;
            mm.magfilter_mode = magfilter_mode, mm.minfilter_mode = minfilter_mode;
            mm.s_clamp_mode = s_clamp_mode, mm.t_clamp_mode = t_clamp_mode;
            mm.lod_bias = BiasBits(lod_bias);
            mm.lod_min = smallest_lod, mm.lod_max = largest_lod;
            mm.tmu = tmu;
            mm.odd_even_mask = mask;
            mm.tmu_base_address = address;
            mm.trilinear = trilinear ? FXTRUE : FXFALSE;
        }
    }
    if (GL_Tracing())
        GL_TraceLine("guTexAllocateMemory(%d, %u, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %g, %d) -> %u", tmu,
                     unsigned(odd_even_mask), width, height, fmt, mm_mode, smallest_lod, largest_lod, aspect,
                     s_clamp_mode, t_clamp_mode, minfilter_mode, magfilter_mode, double(lod_bias), trilinear, id);
    return id;
}

// Changes the record only: the address, the even/odd mask, the LOD bias and the trilinear flag
// stay as allocated, and the texture unit sees the new values at the next guTexSource.
FxBool FX_CALL guTexChangeAttributes(GrMipMapId_t mmid, int width, int height, GrTextureFormat_t fmt, GrMipMapMode_t mm_mode,
                             GrLOD_t smallest_lod, GrLOD_t largest_lod, GrAspectRatio_t aspect,
                             GrTextureClampMode_t s_clamp_mode, GrTextureClampMode_t t_clamp_mode,
                             GrTextureFilterMode_t minFilterMode, GrTextureFilterMode_t magFilterMode)
{
    if (GL_Tracing())
        GL_TraceLine("guTexChangeAttributes(%u, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d)", mmid, width, height, fmt,
                     mm_mode, smallest_lod, largest_lod, aspect, s_clamp_mode, t_clamp_mode, minFilterMode,
                     magFilterMode);
    GrMipMapInfo* mm = Find(mmid);
    if (!mm) {
        GL_Error("guTexChangeAttributes", "no such mipmap");
        return FXFALSE;
    }
    // -1 leaves an attribute as it is.
    const auto set = [](auto& field, int value) {
        if (value != -1) field = value;
    };
    set(mm->width, width);
    set(mm->height, height);
    set(mm->format, fmt);
    set(mm->mipmap_mode, mm_mode);
    set(mm->lod_min, smallest_lod);
    set(mm->lod_max, largest_lod);
    set(mm->aspect_ratio, aspect);
    set(mm->s_clamp_mode, s_clamp_mode);
    set(mm->t_clamp_mode, t_clamp_mode);
    set(mm->minfilter_mode, minFilterMode);
    set(mm->magfilter_mode, magFilterMode);
    return FXTRUE;
}

void FX_CALL guTexDownloadMipMap(GrMipMapId_t mmid, const void* src, const GuNccTable* table)
{
    if (GL_Tracing())
        GL_TraceLine("guTexDownloadMipMap(%u, %s, %s)", mmid, GL_PointerText(src).text, GL_PointerText(table).text);
    GrMipMapInfo* mm = Find(mmid);
    if (!mm || !src) {
        GL_Error("guTexDownloadMipMap", "no such mipmap or no texels");
        return;
    }
    // The table is copied into the record so that guTexSource can load it later. A null table
    // keeps the earlier one, and other formats ignore the argument.
    if (UsesNcc(mm->format) && table) mm->ncc_table = *table;
    // Only the pointer is kept, not a copy of the texels; guTexSource passes it on in its
    // GrTexInfo.
    mm->data = const_cast<void*>(src);
    GrTexInfo info = InfoOf(*mm, src);
    grTexDownloadMipMap(GrChipID_t(mm->tmu), mm->tmu_base_address, mm->odd_even_mask, &info);
}

void FX_CALL guTexDownloadMipMapLevel(GrMipMapId_t mmid, GrLOD_t lod, const void** src)
{
    if (GL_Tracing()) GL_TraceLine("guTexDownloadMipMapLevel(%u, %d, %s)", mmid, lod, GL_PointerText(src).text);
    GrMipMapInfo* mm = Find(mmid);
    // LOD numbers grow as the images shrink, so lod_max, the largest image, is the lower bound and
    // lod_min the upper one.
    if (!mm || !src || !*src || lod < mm->lod_max || lod > mm->lod_min) {
        GL_Error("guTexDownloadMipMapLevel", "no such mipmap, level or texels");
        return;
    }
    grTexDownloadMipMapLevel(GrChipID_t(mm->tmu), mm->tmu_base_address, lod, mm->lod_max, mm->aspect_ratio, mm->format,
                             mm->odd_even_mask, const_cast<void*>(*src));
    // Moves the caller's pointer past this level, so repeated calls can walk tightly packed
    // levels: a 64 x 64 level of 2-byte texels advances it by 8192 bytes. This happens whether or
    // not the even/odd mask includes the level; a refused call leaves the pointer alone.
    const GLLevelSize s = GL_LevelSize(lod, mm->aspect_ratio);
    *src = static_cast<const uint8_t*>(*src) + size_t(s.width) * size_t(s.height) * GL_TexelBytes(mm->format);
}

void FX_CALL guTexSource(GrMipMapId_t id)
{
    if (GL_Tracing()) GL_TraceLine("guTexSource(%u)", id);
    GrMipMapInfo* mm = Find(id);
    if (!mm) {
        GL_Error("guTexSource", "no such mipmap");
        return;
    }
    const GrChipID_t tmu = GrChipID_t(mm->tmu);
    GrTexInfo info = InfoOf(*mm, mm->data);
    grTexSource(tmu, mm->tmu_base_address, mm->odd_even_mask, &info);
    grTexFilterMode(tmu, mm->minfilter_mode, mm->magfilter_mode);
    grTexClampMode(tmu, mm->s_clamp_mode, mm->t_clamp_mode);
    grTexMipMapMode(tmu, mm->mipmap_mode, mm->trilinear);
    grTexLodBiasValue(tmu, BiasValue(mm->lod_bias));
    // Every YIQ mipmap uses the same table slot, NCC0, so its own table is loaded at each
    // selection; otherwise the colours would be decoded with the table of the mipmap selected
    // before.
    if (UsesNcc(mm->format)) {
        grTexDownloadTable(tmu, GR_TEXTABLE_NCC0, &mm->ncc_table);
        grTexNCCTable(tmu, GR_NCCTABLE_NCC0);
    }
    // Reached only for a known handle, so a refused call leaves the earlier selection in force.
    TheManager().current = id;
}

GrMipMapId_t FX_CALL guTexGetCurrentMipMap(GrChipID_t tmu)
{
    const GrMipMapId_t id = tmu == GR_TMU0 ? TheManager().current : GR_NULL_MIPMAP_HANDLE;
    if (GL_Tracing()) GL_TraceLine("guTexGetCurrentMipMap(%d) -> %u", tmu, id);
    return id;
}

// Returns the manager's own record, not a copy, or null for an unknown handle. Changes made
// through the pointer take effect at the next guTexSource, and the caller must not free it.
GrMipMapInfo* FX_CALL guTexGetMipMapInfo(GrMipMapId_t mmid)
{
    if (GL_Tracing()) GL_TraceLine("guTexGetMipMapInfo(%u)", mmid);
    return Find(mmid);
}

FxU32 FX_CALL guTexMemQueryAvail(GrChipID_t tmu)
{
    const GLBoard& b = gl_board;
    // The comparison keeps the unsigned subtraction from wrapping and gives 0 when no memory is
    // left. The figure ignores bank boundaries, so a texture that has to move to the next bank may
    // not fit even if it is smaller than this.
    const FxU32 avail = tmu == GR_TMU0 && b.tmu_size > TheManager().next_free ? b.tmu_size - TheManager().next_free : 0;
    if (GL_Tracing()) GL_TraceLine("guTexMemQueryAvail(%d) -> %u", tmu, avail);
    return avail;
}

void FX_CALL guTexMemReset(void)
{
    if (GL_Tracing()) GL_TraceLine("guTexMemReset()");
    GL_ResetTextureManager();
}

void FX_CALL guTexCombineFunction(GrChipID_t tmu, GrTextureCombineFnc_t fnc)
{
    if (GL_Tracing()) GL_TraceLine("guTexCombineFunction(%d, %d)", tmu, fnc);
    if (tmu != GR_TMU0) {
        GL_Error("guTexCombineFunction", "the board has one texture unit");
        return;
    }
    // The preset is written straight into the board's render state, so the state must be marked
    // dirty for the next primitive to be prepared with it.
    if (!GL_TexCombinePreset(gl_board.rs, fnc)) GL_Error("guTexCombineFunction", "unknown function");
    GL_MarkDirty();
}

} // extern "C"
