// api/gl_texlevel.cpp: texture-unit calls beyond whole-mipmap downloads:
// grTexCalcMemRequired, one-level and partial-level downloads
// (grTexDownloadMipMapLevel, grTexDownloadMipMapLevelPartial), partial
// palette downloads (grTexDownloadTablePartial), multi-base addressing
// (grTexMultibase, grTexMultibaseAddress), the detail factor
// (grTexDetailControl) and ConvertAndDownloadRle.
//
// A level's place in texture memory follows the layout of gl_texlayout.h:
// startAddress names the texture (its largeLod level), the selected levels
// lie one after the other from there, each exactly width x height texels.
// Under multi-base addressing each level group starts at its own address.
#include "board/gl_board.h"
#include "board/gl_context.h"
#include "board/gl_texcache.h"
#include "board/gl_texlayout.h"
#include "host/gl_host.h"

#include <cmath>
#include <cstring>

namespace {

// Loads single mipmap levels, row ranges and palette ranges into the board's texture memory and
// tables, and sets the multi-base and detail state. Both level downloads pack their arguments into
// a LevelRows and go through DownloadRows, which checks them and works out the byte address, then
// WriteTextureMemory, which checks the bounds and copies. The setters check their arguments and
// store into gl_board.rs. A refused argument is recorded with GL_Error and leaves memory and state
// as they were. Each change to memory, palette or render state ends with GL_MarkDirty, and changed
// texels or palette entries first drop the cached textures that depend on them.
bool ValidTmu(GrChipID_t tmu) { return tmu == GR_TMU0 && !gl_board.tmu.empty(); }
// even_odd is a two-bit mask of the levels held: 1 even, 2 odd, 3 both. Zero would select no
// level, so it is refused.
bool ValidEvenOdd(FxU32 even_odd) { return even_odd >= 1 && even_odd <= 3; }

// Copies bytes to texture memory at address after the checks of a download:
// inside the memory, within one 2 MB bank. Returns false (recorded) otherwise.
bool WriteTextureMemory(const char* function, uint32_t address, const uint8_t* src, uint32_t bytes)
{
    GLBoard& b = gl_board;
    // The address is tested first so that the subtraction cannot wrap, and address + bytes is not
    // formed before it is known to fit. With 4 MB, address 4194296 leaves 8 bytes, so a 16-byte
    // write is refused.
    if (address >= b.tmu_size || bytes > b.tmu_size - address) {
        GL_Error(function, "texture does not fit in texture memory");
        return false;
    }
    // Compares the banks of the first and last byte, so a write may end exactly on a boundary: 8
    // bytes at 2097144 end at 2097151 and pass, 16 bytes reach the next bank and fail. The test
    // for zero bytes keeps the - 1 from naming a byte before the address.
    if (bytes > 0 && address / GL_TMU_BANK != (address + bytes - 1) / GL_TMU_BANK) {
        GL_Error(function, "texture crosses a 2 MB boundary");
        return false;
    }
    std::memcpy(b.tmu.data() + address, src, bytes);
    // The range is half-open. Without this call, drawing could go on using decoded copies of the
    // old texels.
    GL_ForgetTexturesIn(address, address + bytes);
    GL_MarkDirty();
    return true;
}

// A download of rows first_row..last_row of one level, from data (which
// holds row first_row first), as grTexDownloadMipMapLevel(Partial) name it.
struct LevelRows {
    const char* function;              // the entry point, for the misuse record
    GrChipID_t tmu;
    FxU32 start_address;               // of the mipmap the level belongs to
    // this_lod is the level being written; large_lod is the mipmap's largest level, the one at
    // start_address from which the offset is counted.
    GrLOD_t this_lod, large_lod;
    GrAspectRatio_t aspect;
    GrTextureFormat_t format;
    FxU32 even_odd;
    const void* data;
    // Both ends are inclusive, so a single row has first_row == last_row.
    int first_row, last_row;
};

// Turns a row range into one contiguous copy. The order of checks matters: the layout must be
// valid before the level's size is asked for, and the size must be known before the rows can be
// checked.
void DownloadRows(const LevelRows& d)
{
    if (!ValidTmu(d.tmu)) {
        GL_Error(d.function, "no such texture unit");
        return;
    }
    if (!GL_ValidTexLayout(d.this_lod, d.large_lod, d.aspect, d.format) || !ValidEvenOdd(d.even_odd) || !d.data) {
        GL_Error(d.function, "bad texture description");
        return;
    }
    // Skipping is not misuse and is not recorded. It comes before the row check, so bad rows for
    // an unselected level pass silently too.
    if (!GL_LevelSelected(d.this_lod, d.even_odd)) return;   // this unit does not hold the level
    const GLLevelSize s = GL_LevelSize(d.this_lod, d.aspect);
    // Also guarantees a row count of at least 1, so the unsigned conversions below cannot turn a
    // negative number into a huge size.
    if (d.first_row < 0 || d.last_row >= s.height || d.first_row > d.last_row) {
        GL_Error(d.function, "rows outside the level");
        return;
    }
    uint32_t start = d.start_address;
    // Recorded, but the download still goes ahead at the address rounded down: 13 becomes 8.
    if (start & 7u) {
        GL_Error(d.function, "start address not a multiple of 8");
        start &= ~7u;
    }
    const uint32_t row_bytes = uint32_t(s.width) * GL_TexelBytes(d.format);
    // The mask takes part in the offset because only selected levels occupy memory.
    const uint32_t level = start + GL_LevelOffset(d.large_lod, d.this_lod, d.aspect, d.format, d.even_odd);
    // For a 64 x 64 level of 2-byte texels a row is 128 bytes, so rows 16 to 31 go 2048 bytes into
    // the level and take 2048 bytes. The result can be ignored, since a refusal is already
    // recorded.
    WriteTextureMemory(d.function, level + uint32_t(d.first_row) * row_bytes, static_cast<const uint8_t*>(d.data),
                       uint32_t(d.last_row - d.first_row + 1) * row_bytes);
}

} // namespace

extern "C" {

// Counts even and odd levels alike. A bad description is recorded and gives 0.
FxU32 FX_CALL grTexCalcMemRequired(GrLOD_t lodmin, GrLOD_t lodmax, GrAspectRatio_t aspect, GrTextureFormat_t fmt)
{
    FxU32 result = 0;
    if (GL_ValidTexLayout(lodmin, lodmax, aspect, fmt))
        result = GL_TextureMemRequired(lodmin, lodmax, aspect, fmt, GR_MIPMAPLEVELMASK_BOTH);
    else
        GL_Error("grTexCalcMemRequired", "bad texture description");
    if (GL_Tracing()) GL_TraceLine("grTexCalcMemRequired(%d, %d, %d, %d) -> %u", lodmin, lodmax, aspect, fmt, result);
    return result;
}

void FX_CALL grTexDownloadMipMapLevel(GrChipID_t tmu, FxU32 startAddress, GrLOD_t thisLod, GrLOD_t largeLod,
                              GrAspectRatio_t aspectRatio, GrTextureFormat_t format, FxU32 evenOdd, void* data)
{
    if (GL_Tracing())
        GL_TraceLine("grTexDownloadMipMapLevel(%d, %u, %d, %d, %d, %d, %u, %s)", tmu, startAddress, thisLod, largeLod,
                     aspectRatio, format, evenOdd, GL_PointerText(data).text);
    // The level's height is asked for only when the layout is valid. Otherwise 0 is a placeholder,
    // and DownloadRows refuses the same layout and records it once.
    const int last = GL_ValidTexLayout(thisLod, largeLod, aspectRatio, format) ? GL_LevelSize(thisLod, aspectRatio).height - 1 : 0;
    DownloadRows({"grTexDownloadMipMapLevel", tmu, startAddress, thisLod, largeLod, aspectRatio, format, evenOdd, data,
                  0, last});
}

void FX_CALL grTexDownloadMipMapLevelPartial(GrChipID_t tmu, FxU32 startAddress, GrLOD_t thisLod, GrLOD_t largeLod,
                                     GrAspectRatio_t aspectRatio, GrTextureFormat_t format, FxU32 evenOdd,
                                     void* data, int start, int end)
{
    if (GL_Tracing())
        GL_TraceLine("grTexDownloadMipMapLevelPartial(%d, %u, %d, %d, %d, %d, %u, %s, %d, %d)", tmu, startAddress,
                     thisLod, largeLod, aspectRatio, format, evenOdd, GL_PointerText(data).text, start, end);
    DownloadRows({"grTexDownloadMipMapLevelPartial", tmu, startAddress, thisLod, largeLod, aspectRatio, format,
                  evenOdd, data, start, end});
}

void FX_CALL grTexDownloadTablePartial(GrChipID_t tmu, GrTexTable_t type, void* data, int start, int end)
{
    if (GL_Tracing())
        GL_TraceLine("grTexDownloadTablePartial(%d, %u, %s, %d, %d)", tmu, type, GL_PointerText(data).text, start, end);
    // start and end are ignored here, and grTexDownloadTable does its own argument checks.
    if (type != GR_TEXTABLE_PALETTE) {   // NCC tables are always downloaded whole
        grTexDownloadTable(tmu, type, data);
        return;
    }
    // Together, end <= 255 and start <= end bound both indices to the 256 entries.
    if (tmu != GR_TMU0 || !data || start < 0 || end > 255 || start > end) {
        GL_Error("grTexDownloadTablePartial", "argument out of range");
        return;
    }
    // data is the whole palette; entries start..end are loaded.
    const GuTexPalette* p = static_cast<const GuTexPalette*>(data);
    // Source and destination share the index, so start = 16 reads data[16], not data[0]. The mask
    // drops the top byte: 0xFF102030 is stored as 0x102030.
    for (int i = start; i <= end; ++i) gl_board.palette[i] = p->data[i] & 0xFFFFFFu;
    // The texel bytes are unchanged, but the colours they decode to are not.
    GL_ForgetTexturesUsing(GR_TEXTABLE_PALETTE);
    GL_MarkDirty();
}

void FX_CALL grTexMultibase(GrChipID_t tmu, FxBool enable)
{
    if (GL_Tracing()) GL_TraceLine("grTexMultibase(%d, %d)", tmu, enable);
    if (tmu != GR_TMU0) {
        GL_Error("grTexMultibase", "the board has one texture unit");
        return;
    }
    // Only the switch changes; addresses set by grTexMultibaseAddress stay, so the two calls may
    // come in either order.
    gl_board.rs.tex_multibase = enable ? 1 : 0;
    GL_MarkDirty();
}

void FX_CALL grTexMultibaseAddress(GrChipID_t tmu, GrTexBaseRange_t range, FxU32 startAddress, FxU32 evenOdd, GrTexInfo* info)
{
    if (GL_Tracing())
        GL_TraceLine("grTexMultibaseAddress(%d, %u, %u, %u, %s)", tmu, range, startAddress, evenOdd,
                     GL_TexInfoText(info).text);
    // The range check protects the array index used below.
    if (tmu != GR_TMU0 || range > GR_TEXBASE_32_TO_1 || !ValidEvenOdd(evenOdd)) {
        GL_Error("grTexMultibaseAddress", "argument out of range");
        return;
    }
    // Also refuses every address while there is no texture memory, because tmu_size is then 0.
    if (startAddress >= gl_board.tmu_size) {
        GL_Error("grTexMultibaseAddress", "start address outside texture memory");
        return;
    }
    // Unlike in a download, a misaligned address is rounded down without a record: 1029 becomes
    // 1024.
    gl_board.rs.tex_multibase_address[range] = startAddress & ~7u;
    GL_MarkDirty();
}

void FX_CALL grTexDetailControl(GrChipID_t tmu, int lod_bias, FxU8 detail_scale, float detail_max)
{
    if (GL_Tracing()) GL_TraceLine("grTexDetailControl(%d, %d, %u, %g)", tmu, lod_bias, unsigned(detail_scale), double(detail_max));
    // The detail_max test is written as a negated range so that NaN, which fails every comparison,
    // is refused as well.
    if (tmu != GR_TMU0 || lod_bias < -32 || lod_bias > 31 || detail_scale > 7 || !(detail_max >= 0.0f && detail_max <= 1.0f)) {
        GL_Error("grTexDetailControl", "argument out of range");
        return;
    }
    GLRenderState& s = gl_board.rs;
    s.tex_detail_bias = lod_bias;
    s.tex_detail_scale = detail_scale;
    // Maps 0..1 to 0..255 with halves rounded away from zero: 0.5 gives 127.5 and is stored as
    // 128.
    s.tex_detail_max = int32_t(std::lround(detail_max * 255.0f));
    GL_MarkDirty();
}

void FX_CALL ConvertAndDownloadRle(GrChipID_t tmu, FxU32 startAddress, GrLOD_t thisLod, GrLOD_t largeLod,
                           GrAspectRatio_t aspectRatio, GrTextureFormat_t format, FxU32 evenOdd, FxU8* bm_data,
                           long bm_h, FxU32 u0, FxU32 v0, FxU32 width, FxU32 height, FxU32 dest_width,
                           FxU32 dest_height, FxU16* tlut)
{
    if (GL_Tracing())
        GL_TraceLine("ConvertAndDownloadRle(%d, %u, %d, %d, %d, %d, %u, %s, %ld, %u, %u, %u, %u, %u, %u, %s)", tmu,
                     startAddress, thisLod, largeLod, aspectRatio, format, evenOdd, GL_PointerText(bm_data).text, bm_h,
                     u0, v0, width, height, dest_width, dest_height, GL_PointerText(tlut).text);
    // The call is only traced and recorded. Texture memory and render state stay untouched, so
    // nothing has to be dropped or marked dirty.
    GL_Error("ConvertAndDownloadRle", "the board does not read this RLE bitmap format");
}

} // extern "C"
