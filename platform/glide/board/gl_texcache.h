// board/gl_texcache.h: decoded copies of the textures texture unit 0 draws from.
//
// The rasteriser does not decode texels pixel by pixel: when a texture source
// is prepared for drawing, all its levels are decoded once from texture
// memory into A8R8G8B8 words and kept, keyed by the source (address, level
// range, aspect, format, even/odd mask, NCC table). Writes to texture memory
// and table downloads drop the copies they affect, so every picture shows
// the texels texture memory holds at that moment.
//
// Owns the copies only; reads texture memory and the palette and NCC tables
// of the board. Copies are dropped least recently used first beyond
// GL_TEXCACHE_TEXELS texels or GL_TEXCACHE_ENTRIES copies.
#pragma once

#include "base/gl_state.h"

#include <cstdint>

constexpr uint32_t GL_TEXCACHE_TEXELS = 4u * 1024 * 1024;
constexpr uint32_t GL_TEXCACHE_ENTRIES = 256;

// The decoded texels of the current source; level_offset[lod] receives the
// index of each level's first texel (levels large..small, rows of width).
// One spare texel follows the last level's last.
const uint32_t* GL_DecodedTexture(const GLRenderState& rs, int32_t level_offset[9]);

// Texture memory [begin, end) was written.
void GL_ForgetTexturesIn(uint32_t begin, uint32_t end);
// A palette (GR_TEXTABLE_PALETTE) or NCC table (GR_TEXTABLE_NCC0/1) was downloaded.
void GL_ForgetTexturesUsing(int32_t table);
void GL_ForgetAllTextures();
