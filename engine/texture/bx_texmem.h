// bx_texmem.h: texture memory of the accelerator's first texture unit (TMU 0)
// for the slots of the texture table (bx_texture.h): placement, least
// recently used eviction, download, and binding a texture with its palette.
//
// Owns: BX_TextureMemory (the memory size E), BX_TextureFrame and the last
// downloaded palette and NCC table.
// Works on these fields of TextureSlot: resident, lastused, address,
// memorysize, glidepalette, and the slot's TextureDownload sourceinfo. Never
// changes a slot's texels, name or size.
//
// Placement: starts on multiples of 8 bytes (the first texture at
// grTexMinAddress(0)); a texture never crosses a 2 MB bank counted from
// grTexMinAddress(0) (one ending exactly on a bank boundary counts as
// crossing); ends are exclusive; E bounds every end. Eviction picks the
// resident texture with the smallest lastused (ties: lowest slot index;
// 2147483647 is never picked) until the new one fits where an evicted one
// began. Glide calls: grTexDownloadMipMap, grTexDownloadTable, grTexSource on
// TMU 0 with level mask 3, grTexMinAddress(0), grTexMaxAddress(0).
// grTexDownloadTable(0, 0, table) for the NCC tables of YIQ textures.
//
// The four operations are the texture hooks of BX_Hooks (bx_device.h); the
// device start-up installs them and sets BX_TextureMemory =
// BX_TextureMemorySize() before any texture is made. Slot indices outside
// the table and slots without a texture are ignored (download returns 0,
// bind and evict do nothing). Visualisation thread only.
#pragma once

#include <cstdint>

// Bytes between grTexMinAddress(0) and grTexMaxAddress(0), recorded at the
// device start-up; 0 before (then nothing becomes resident).
extern std::uint32_t BX_TextureMemory;

// The frame number a bind records as the texture's lastused: the frame set-up
// (BX_BeginFrame) sets it to the render list's frameNumber. 0 at start.
extern std::int32_t BX_TextureFrame;

// Hook textureMemorySize: grTexMaxAddress(0) - grTexMinAddress(0).
std::uint32_t BX_TextureMemorySize();

// Hook evictTexture: resident 0, address 0, lastused 0. Memory is not touched.
void BX_EvictTexture(std::int32_t slot);

// Hook downloadTexture: places the slot's texture (evicting least recently
// used textures when mayEvict is non-zero), downloads all its levels and
// marks it resident there. 1 on success, 0 when no place was found (only
// the evictions already made have then happened). A slot already resident
// is downloaded again at its own address.
std::int32_t BX_DownloadTexture(std::int32_t slot, std::int32_t mayEvict);

// Hook bindTexture: downloads the texture when it is not resident (result
// not checked), downloads its Glide palette when that differs from the last
// one sent (pointer identity), for the YIQ formats likewise the NCC table of
// its description (as NCC table 0, the one the unit decodes with), selects it
// with grTexSource and records BX_TextureFrame as its lastused.
void BX_BindTexture(std::int32_t slot);

// Forgets the last downloaded palette and NCC table, so that the next bind
// that needs one downloads it. BX_FreeTextures calls it.
void BX_ForgetTexturePalette();
