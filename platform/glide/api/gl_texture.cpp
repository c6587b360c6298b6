// api/gl_texture.cpp: the entry points of texture unit 0: downloads of mipmaps
// and of the palette and NCC tables, the texture source, the unit's filter,
// clamp, mipmap and level-of-detail settings (the memory itself and the
// texture part of the drawing context: gl_texunit.h).
//
// Texture memory is a byte array of 2 or 4 MB (the host configuration at
// grGlideInit), addresses 0 .. size - 1, followed by GL_TMU_GUARD zero bytes.
// grTexMinAddress is 0, grTexMaxAddress is size - 8. Start addresses are
// multiples of 8 (the unit ignores the low three bits, as the hardware does).
// A download that would leave the memory or cross a 2 MB bank is refused and
// recorded; the rasteriser reads texels back from this array (through the
// decoded copies of gl_texcache.h, which every write drops), so a texture
// overwritten by a later download shows the new bytes.
//
// Tables: palette entries are 0x00RRGGBB (the top byte is ignored, alpha reads
// 255); an NCC table decodes texel (y << 4 | i << 2 | q) to
// Y[y] + I[i] + Q[q] per channel, clamped to 0..255.
#include "base/gl_tables.h"
#include "board/gl_board.h"
#include "board/gl_context.h"
#include "board/gl_texcache.h"
#include "board/gl_texlayout.h"
#include "host/gl_host.h"

#include <cmath>
#include <cstring>

namespace {

bool ValidInfo(const GrTexInfo* info)
{
    return info && GL_ValidTexLayout(info->smallLod, info->largeLod, info->aspectRatio, info->format);
}

bool ValidEvenOdd(FxU32 even_odd) { return even_odd >= 1 && even_odd <= 3; }

void DecodeNcc(const GuNccTable& t, uint32_t* out)
{
    for (uint32_t v = 0; v < 256; ++v) {
        const uint32_t y = v >> 4, i = (v >> 2) & 3, q = v & 3;
        uint32_t rgb = 0;
        for (int c = 0; c < 3; ++c) {
            int32_t value = int32_t(t.yRGB[y]) + t.iRGB[i][c] + t.qRGB[q][c];
            value = value < 0 ? 0 : (value > 255 ? 255 : value);
            rgb = rgb << 8 | uint32_t(value);
        }
        out[v] = rgb;
    }
}

} // namespace

extern "C" {

void FX_CALL grTexMipMapMode(GrChipID_t tmu, GrMipMapMode_t mode, FxBool lodBlend)
{
    if (GL_Tracing()) GL_TraceLine("grTexMipMapMode(%d, %d, %d)", tmu, mode, lodBlend);
    if (tmu != GR_TMU0 || mode < GR_MIPMAP_DISABLE || mode > GR_MIPMAP_NEAREST_DITHER) {
        GL_Error("grTexMipMapMode", "argument out of range");
        return;
    }
    gl_board.rs.tex_mipmap_mode = mode;
    gl_board.rs.tex_lod_blend = lodBlend ? 1 : 0;
    GL_MarkDirty();
}

void FX_CALL grTexFilterMode(GrChipID_t tmu, GrTextureFilterMode_t minfilter_mode, GrTextureFilterMode_t magfilter_mode)
{
    if (GL_Tracing()) GL_TraceLine("grTexFilterMode(%d, %d, %d)", tmu, minfilter_mode, magfilter_mode);
    const auto valid = [](int32_t f) { return f == GR_TEXTUREFILTER_POINT_SAMPLED || f == GR_TEXTUREFILTER_BILINEAR; };
    if (tmu != GR_TMU0 || !valid(minfilter_mode) || !valid(magfilter_mode)) {
        GL_Error("grTexFilterMode", "argument out of range");
        return;
    }
    gl_board.rs.tex_min_filter = minfilter_mode;
    gl_board.rs.tex_mag_filter = magfilter_mode;
    GL_MarkDirty();
}

void FX_CALL grTexClampMode(GrChipID_t tmu, GrTextureClampMode_t s_clampmode, GrTextureClampMode_t t_clampmode)
{
    if (GL_Tracing()) GL_TraceLine("grTexClampMode(%d, %d, %d)", tmu, s_clampmode, t_clampmode);
    const auto valid = [](int32_t c) { return c == GR_TEXTURECLAMP_WRAP || c == GR_TEXTURECLAMP_CLAMP; };
    if (tmu != GR_TMU0 || !valid(s_clampmode) || !valid(t_clampmode)) {
        GL_Error("grTexClampMode", "argument out of range");
        return;
    }
    gl_board.rs.tex_clamp_s = s_clampmode;
    gl_board.rs.tex_clamp_t = t_clampmode;
    GL_MarkDirty();
}

void FX_CALL grTexLodBiasValue(GrChipID_t tmu, float bias)
{
    if (GL_Tracing()) GL_TraceLine("grTexLodBiasValue(%d, %g)", tmu, double(bias));
    if (tmu != GR_TMU0 || !std::isfinite(bias)) {
        GL_Error("grTexLodBiasValue", "argument out of range");
        return;
    }
    const float limited = bias < -8.0f ? -8.0f : (bias > 7.75f ? 7.75f : bias);
    gl_board.rs.tex_lod_bias = int32_t(std::lround(limited * 4.0f)) * 64;  // the unit keeps quarter levels
    GL_MarkDirty();
}

void FX_CALL grTexNCCTable(GrChipID_t tmu, GrNCCTable_t table)
{
    if (GL_Tracing()) GL_TraceLine("grTexNCCTable(%d, %u)", tmu, table);
    if (tmu != GR_TMU0 || (table != GR_NCCTABLE_NCC0 && table != GR_NCCTABLE_NCC1)) {
        GL_Error("grTexNCCTable", "argument out of range");
        return;
    }
    gl_board.rs.tex_ncc_table = int32_t(table);
    GL_MarkDirty();
}

FxU32 FX_CALL grTexMinAddress(GrChipID_t tmu)
{
    if (GL_Tracing()) GL_TraceLine("grTexMinAddress(%d) -> 0", tmu);
    return 0;
}

FxU32 FX_CALL grTexMaxAddress(GrChipID_t tmu)
{
    const GLBoard& b = gl_board;
    const uint32_t size = b.tmu_size ? b.tmu_size : uint32_t(GL_Config().tmu_memory_mb) * 1024u * 1024u;
    const FxU32 result = tmu == GR_TMU0 ? size - 8 : 0;
    if (GL_Tracing()) GL_TraceLine("grTexMaxAddress(%d) -> %u", tmu, result);
    return result;
}

FxU32 FX_CALL grTexTextureMemRequired(FxU32 evenOdd, GrTexInfo* info)
{
    FxU32 result = 0;
    if (ValidInfo(info) && ValidEvenOdd(evenOdd))
        result = GL_TextureMemRequired(info->smallLod, info->largeLod, info->aspectRatio, info->format, evenOdd);
    else
        GL_Error("grTexTextureMemRequired", "bad texture description");
    if (GL_Tracing()) GL_TraceLine("grTexTextureMemRequired(%u, %s) -> %u", evenOdd, GL_TexInfoText(info).text, result);
    return result;
}

void FX_CALL grTexDownloadMipMap(GrChipID_t tmu, FxU32 startAddress, FxU32 evenOdd, GrTexInfo* info)
{
    if (GL_Tracing())
        GL_TraceLine("grTexDownloadMipMap(%d, %u, %u, %s)", tmu, startAddress, evenOdd, GL_TexInfoText(info).text);
    GLBoard& b = gl_board;
    if (tmu != GR_TMU0 || b.tmu.empty()) {
        GL_Error("grTexDownloadMipMap", "no such texture unit");
        return;
    }
    if (!ValidInfo(info) || !ValidEvenOdd(evenOdd) || !info->data) {
        GL_Error("grTexDownloadMipMap", "bad texture description");
        return;
    }
    if (startAddress & 7u) {
        GL_Error("grTexDownloadMipMap", "start address not a multiple of 8");
        startAddress &= ~7u;
    }
    const uint32_t bytes = GL_TextureBytes(info->smallLod, info->largeLod, info->aspectRatio, info->format, evenOdd);
    if (startAddress >= b.tmu_size || bytes > b.tmu_size - startAddress) {
        GL_Error("grTexDownloadMipMap", "texture does not fit in texture memory");
        return;
    }
    if (startAddress / GL_TMU_BANK != (startAddress + bytes - 1) / GL_TMU_BANK) {
        GL_Error("grTexDownloadMipMap", "texture crosses a 2 MB boundary");
        return;
    }
    const uint8_t* src = static_cast<const uint8_t*>(info->data);
    uint8_t* dst = b.tmu.data() + startAddress;
    for (int32_t lod = info->largeLod; lod <= info->smallLod; ++lod) {
        const GLLevelSize s = GL_LevelSize(lod, info->aspectRatio);
        const size_t n = size_t(s.width) * size_t(s.height) * GL_TexelBytes(info->format);
        if (GL_LevelSelected(lod, evenOdd)) {
            std::memcpy(dst, src, n);
            dst += n;
        }
        src += n;
    }
    GL_ForgetTexturesIn(startAddress, startAddress + bytes);
    GL_MarkDirty();
}

void FX_CALL grTexDownloadTable(GrChipID_t tmu, GrTexTable_t type, void* data)
{
    if (GL_Tracing()) GL_TraceLine("grTexDownloadTable(%d, %u, %s)", tmu, type, GL_PointerText(data).text);
    GLBoard& b = gl_board;
    if (tmu != GR_TMU0 || !data || type > GR_TEXTABLE_PALETTE) {
        GL_Error("grTexDownloadTable", "argument out of range");
        return;
    }
    if (type == GR_TEXTABLE_PALETTE) {
        const GuTexPalette* p = static_cast<const GuTexPalette*>(data);
        for (int i = 0; i < 256; ++i) b.palette[i] = p->data[i] & 0xFFFFFFu;
    } else {
        DecodeNcc(*static_cast<const GuNccTable*>(data), b.ncc[int32_t(type)]);
    }
    GL_ForgetTexturesUsing(int32_t(type));
    GL_MarkDirty();
}

void FX_CALL grTexSource(GrChipID_t tmu, FxU32 startAddress, FxU32 evenOdd, GrTexInfo* info)
{
    if (GL_Tracing())
        GL_TraceLine("grTexSource(%d, %u, %u, %s)", tmu, startAddress, evenOdd, GL_TexInfoText(info).text);
    GLBoard& b = gl_board;
    if (tmu != GR_TMU0 || !ValidInfo(info) || !ValidEvenOdd(evenOdd)) {
        GL_Error("grTexSource", "bad texture description");
        return;
    }
    if (startAddress & 7u) {
        GL_Error("grTexSource", "start address not a multiple of 8");
        startAddress &= ~7u;
    }
    const uint32_t size = b.tmu.empty() ? 0 : b.tmu_size;
    if (startAddress >= size) {
        GL_Error("grTexSource", "start address outside texture memory");
        return;
    }
    const uint32_t bytes = GL_TextureBytes(info->smallLod, info->largeLod, info->aspectRatio, info->format, evenOdd);
    if (bytes > size - startAddress) GL_Error("grTexSource", "texture runs past the end of texture memory");
    GLRenderState& rs = b.rs;
    rs.tex_source_valid = 1;
    rs.tex_base = startAddress;
    rs.tex_even_odd = evenOdd;
    rs.tex_small_lod = info->smallLod;
    rs.tex_large_lod = info->largeLod;
    rs.tex_aspect = info->aspectRatio;
    rs.tex_format = info->format;
    GL_MarkDirty();
}

} // extern "C"
