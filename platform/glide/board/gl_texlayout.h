// board/gl_texlayout.h: sizes of texture levels and of whole mipmapped textures,
// shared by texture downloads, the texture source and the 3DF reader.
//
// A level of detail L (0 = 256 texels on the longer side ... 8 = 1 texel) with
// aspect code A (0 = 8:1 ... 3 = 1:1 ... 6 = 1:8, width:height) is
// (256 >> L) texels on its longer side and the longer side divided by the
// ratio on the shorter one, at least 1. In texture memory the selected levels
// lie one after the other, largest first, each exactly width x height texels
// of 1 byte (formats 0..7) or 2 bytes (8..15).
#pragma once

#include <glide.h>

#include <cstdint>

struct GLLevelSize {
    int32_t width, height;
};

constexpr GLLevelSize GL_LevelSize(int32_t lod, int32_t aspect)
{
    const int32_t longer = 256 >> lod;
    const auto shorter = [longer](int32_t shift) { return longer >> shift > 0 ? longer >> shift : 1; };
    if (aspect <= GR_ASPECT_1x1) return {longer, shorter(GR_ASPECT_1x1 - aspect)};
    return {shorter(aspect - GR_ASPECT_1x1), longer};
}

constexpr uint32_t GL_TexelBytes(int32_t format) { return format >= GR_TEXFMT_16BIT ? 2u : 1u; }

constexpr bool GL_ValidTexFormat(int32_t f) { return (f >= 0 && f <= 5) || (f >= 8 && f <= 14); }

constexpr bool GL_ValidTexLayout(int32_t small_lod, int32_t large_lod, int32_t aspect, int32_t format)
{
    return large_lod >= GR_LOD_256 && small_lod <= GR_LOD_1 && large_lod <= small_lod && aspect >= GR_ASPECT_8x1 &&
           aspect <= GR_ASPECT_1x8 && GL_ValidTexFormat(format);
}

// Whether level lod is stored under an even/odd level mask (GR_MIPMAPLEVELMASK_*).
constexpr bool GL_LevelSelected(int32_t lod, uint32_t even_odd)
{
    return (lod & 1) ? (even_odd & GR_MIPMAPLEVELMASK_ODD) != 0 : (even_odd & GR_MIPMAPLEVELMASK_EVEN) != 0;
}

// Sum of the selected levels' sizes in bytes, each side counted at least min_side texels.
constexpr uint32_t GL_SumLevelBytes(int32_t small_lod, int32_t large_lod, int32_t aspect, int32_t format,
                                    uint32_t even_odd, int32_t min_side)
{
    uint32_t bytes = 0;
    for (int32_t lod = large_lod; lod <= small_lod; ++lod) {
        if (!GL_LevelSelected(lod, even_odd)) continue;
        const GLLevelSize s = GL_LevelSize(lod, aspect);
        const uint32_t w = uint32_t(s.width < min_side ? min_side : s.width);
        const uint32_t h = uint32_t(s.height < min_side ? min_side : s.height);
        bytes += w * h * GL_TexelBytes(format);
    }
    return bytes;
}

// Bytes the selected levels occupy, exactly.
constexpr uint32_t GL_TextureBytes(int32_t small_lod, int32_t large_lod, int32_t aspect, int32_t format,
                                   uint32_t even_odd)
{
    return GL_SumLevelBytes(small_lod, large_lod, aspect, format, even_odd, 1);
}

// Texture memory to reserve for the selected levels: each level counted at
// least 2 texels a side, the sum rounded up to 8 bytes. Never less than
// GL_TextureBytes, so a texture downloaded into a reserved range stays in it.
constexpr uint32_t GL_TextureMemRequired(int32_t small_lod, int32_t large_lod, int32_t aspect, int32_t format,
                                         uint32_t even_odd)
{
    return (GL_SumLevelBytes(small_lod, large_lod, aspect, format, even_odd, 2) + 7u) & ~7u;
}

// Byte offset of level lod from the start of a texture whose selected
// levels from first_lod on lie one after the other (lod itself need not be selected).
constexpr uint32_t GL_LevelOffset(int32_t first_lod, int32_t lod, int32_t aspect, int32_t format, uint32_t even_odd)
{
    return lod > first_lod ? GL_TextureBytes(lod - 1, first_lod, aspect, format, even_odd) : 0u;
}

// Multi-base addressing: the level groups 256, 128, 64 and 32..1 (GR_TEXBASE_*)
// each start at an address of their own, their levels one after the other
// from the group's first level present in the texture.
constexpr int32_t GL_BaseGroup(int32_t lod) { return lod < GR_TEXBASE_32_TO_1 ? lod : int32_t(GR_TEXBASE_32_TO_1); }

// Address of level lod of a texture: from its start address, or under
// multi-base addressing from the address of the level's group.
constexpr uint32_t GL_LevelAddress(uint32_t base, const uint32_t* multibase, int32_t large_lod, int32_t lod,
                                   int32_t aspect, int32_t format, uint32_t even_odd)
{
    if (!multibase) return base + GL_LevelOffset(large_lod, lod, aspect, format, even_odd);
    const int32_t group = GL_BaseGroup(lod);
    const int32_t first = group > large_lod ? group : large_lod;
    return multibase[group] + GL_LevelOffset(first, lod, aspect, format, even_odd);
}
