// bx_texture.h: the engine's table of named textures, the current palette and
// the conversion of 8-bit palette images into the accelerator's texture
// formats; also Glide 3DF texture files.
//
// Owns: BX_TextureCount, BX_Textures, BX_TextureDownloads (two arrays of
// BX_TextureCount entries, one slot per index), BX_CurrentPalette and the
// settings below. Texture memory (residency, address, binding) is
// bx_texmem.h's business; this file only hands each new texture to the
// download hook BX_Hooks.downloadTexture (skipped while no device has
// installed it).
//
// Slots are filled first-free-entry first and are released only all together
// by BX_FreeTextures. A slot is free while its name is null; a slot with a
// name and null data holds "a name without a texture" (missing or unreadable
// image file, unknown extension, unreadable 3DF header, null image).
//
// Ownership inside a slot:
//   name         heap copy of the name, owned.
//   data         owned. When palettecopy is set (palettised formats 11 and 12)
//                an IndexedImage (BX_FreeImage), otherwise the texel block of
//                all levels (std::free), the same block as description->data.
//   palettecopy  owned 768-byte Palette, palettised formats only.
//   glidepalette palettised: 256 entries 0x00RRGGBB (R, G, B = 6-bit
//                components times 4). Owned by the lowest-index slot that
//                holds this pointer; a slot whose palette copy equalled an
//                earlier slot's borrows that slot's pointer. 3DF textures in
//                the formats P8 and AP88 point it at their own description's
//                table (owned through the description).
//   description  owned Gu3dfInfo. Its data is slot data (converted, 3DF), the
//                image's pixels (format 11, not owned separately) or, for
//                format 12, an owned block of 16-bit AP88 texels.
// Visualisation thread only; no locks.
#pragma once

#include <cstddef>
#include <cstdint>

#include <glide.h>

#include "texture/bx_image.h"
#include "world/bx_status.h"

// One texture (fields in this order; no padding between them on the 64-bit
// build, checked below).
struct TextureSlot {
    char* name;                 // owned copy; null marks a free slot
    std::int32_t width;         // texels, after rounding
    std::int32_t height;
    void* data;                 // IndexedImage (palettised) or texels of all levels; null: no texture
    float sscale;               // s range factor from the aspect code, 1.0 on the longer side
    float tscale;               // t range factor
    std::int32_t resident;      // 1 while the texture occupies texture memory
    std::int32_t lastused;      // frameNumber of the last bind
    std::uint32_t address;      // start in TMU 0 memory while resident, else 0
    std::uint32_t memorysize;   // bytes of texture memory for all levels
    Palette* palettecopy;       // palettised: the palette the texture was made with
    GuTexPalette* glidepalette; // palettised: the palette in download form
};

// What Glide is given for one slot.
struct TextureDownload {
    Gu3dfInfo* description;     // owned full description; null before the slot holds a texture
    GrTexInfo sourceinfo;       // for grTexDownloadMipMap and grTexSource
};

static_assert(offsetof(TextureSlot, width) == sizeof(char*), "width follows name");
static_assert(offsetof(TextureSlot, data) == sizeof(char*) + 8, "data follows height");
static_assert(offsetof(TextureSlot, sscale) == offsetof(TextureSlot, data) + sizeof(void*), "no padding");
static_assert(offsetof(TextureSlot, palettecopy) == offsetof(TextureSlot, sscale) + 24, "no padding");
static_assert(sizeof(TextureSlot) == offsetof(TextureSlot, glidepalette) + sizeof(GuTexPalette*), "no tail");
static_assert(offsetof(TextureDownload, sourceinfo) == sizeof(Gu3dfInfo*), "no padding");

// ---- Settings (read at every call) ----

// Prefix put in front of every file name BX_LoadTexture opens (plain
// concatenation); null: none. Not owned. Default null.
extern const char* BX_TexturePath;

// Format of converted textures, 0..12 (table below). Values outside 0..12
// are taken as 0. Default 0.
extern std::int32_t BX_TextureFormat;

// Largest number of mipmap levels of a converted texture; -1 (or any value
// below 1): all levels. The device start-up sets -1.
extern std::int32_t BX_TextureMipLevels;

// When non-zero, the palette of every image file BX_LoadTexture reads becomes
// the current palette. Default 1 (BX_InitRenderList sets it too).
extern std::int32_t BX_UseImagePalette;

// The palette every 8-bit image is converted with. Zero at process start;
// applications may write it.
extern Palette BX_CurrentPalette;

// BX_TextureFormat values.
constexpr std::int32_t BX_TEXFORMAT_RGB565 = 0;     // Glide 10, converted
constexpr std::int32_t BX_TEXFORMAT_ARGB1555 = 1;   // Glide 11, converted, edge fill
constexpr std::int32_t BX_TEXFORMAT_RGB332 = 2;     // Glide 0, converted
constexpr std::int32_t BX_TEXFORMAT_ARGB8332 = 3;   // Glide 8, converted, edge fill
constexpr std::int32_t BX_TEXFORMAT_ARGB4444 = 4;   // Glide 12, converted, edge fill
constexpr std::int32_t BX_TEXFORMAT_YIQ422 = 5;     // Glide 1, converted
constexpr std::int32_t BX_TEXFORMAT_AYIQ8422 = 6;   // Glide 9, converted, edge fill
constexpr std::int32_t BX_TEXFORMAT_I8 = 7;         // Glide 3, converted
constexpr std::int32_t BX_TEXFORMAT_A8 = 8;         // Glide 2, converted
constexpr std::int32_t BX_TEXFORMAT_AI44 = 9;       // Glide 4, converted
constexpr std::int32_t BX_TEXFORMAT_AI88 = 10;      // Glide 13, converted
constexpr std::int32_t BX_TEXFORMAT_P8 = 11;        // Glide 5, palettised
constexpr std::int32_t BX_TEXFORMAT_AP88 = 12;      // Glide 14, palettised
constexpr std::int32_t BX_TEXFORMAT_COUNT = 13;

// Image file type codes of BX_ImageFileType.
constexpr std::int32_t BX_IMAGEFILE_UNKNOWN = 0;
constexpr std::int32_t BX_IMAGEFILE_PCX = 1;
constexpr std::int32_t BX_IMAGEFILE_BLK = 3;
constexpr std::int32_t BX_IMAGEFILE_PAK = 4;
constexpr std::int32_t BX_IMAGEFILE_LBM = 5;
constexpr std::int32_t BX_IMAGEFILE_BMP = 6;
constexpr std::int32_t BX_IMAGEFILE_3DF = 7;

// Capacity of BX_LoadTexture's path buffer: prefix and file name together
// hold at most 127 characters.
constexpr std::size_t BX_TEXTURE_PATH_SIZE = 128;

// ---- The table ----

extern std::int32_t BX_TextureCount;          // n; 0 while no table exists
extern TextureSlot* BX_Textures;              // n slots, or null
extern TextureDownload* BX_TextureDownloads;  // n entries, or null

// ---- Through the DeviceTable (slots 19 to 22) ----

// Creates the table with n free slots (n below 1: an empty table). A table
// that still exists is released first, as by BX_FreeTextures. Allocation
// failure leaves an empty table.
void BX_SetTextureCount(std::int32_t n);

// Registers image (may be null) under a copy of name in the first free slot,
// takes ownership of the image and converts it when not null. Returns the
// slot index or BX_ERROR_TEXTURE_ARRAY_FULL (-5; the image is then not taken).
// name null: BX_ERROR_TEXTURE_LOAD, image not taken.
std::int32_t BX_AddTexture(const char* name, IndexedImage* image);

// Loads an image or 3DF file (BX_TexturePath + fileName) into a texture named
// fileName. Returns the slot, BX_ERROR_TEXTURE_LOADED (-8, nothing read) when
// the name is present, BX_ERROR_TEXTURE_ARRAY_FULL (-5) when the table is
// full, or BX_ERROR_TEXTURE_LOAD (-7) when the path would not fit the
// 128-byte buffer (nothing read, no slot taken). A missing or unreadable file
// or an unknown extension yields a named slot without a texture.
std::int32_t BX_LoadTexture(const char* fileName);

// Releases every texture and the table; count becomes 0. Then texture memory
// forgets its last downloaded palette and guTexMemReset is called.
void BX_FreeTextures();

// ---- Called directly ----

// Index of the first slot whose name equals name (case-sensitive), or
// BX_ERROR_TEXTURE_NOT_FOUND (-4), also for a missing or empty table or a null name.
std::int32_t BX_FindTexture(const char* name);

// Type code from the extension of the last path component (its last dot and
// what follows), compared upper-cased: ".PCX" 1, ".BLK" 3, ".PAK" 4, ".LBM"
// and ".IFF" 5, ".BMP" 6, ".3DF" 7, anything else 0.
std::int32_t BX_ImageFileType(const char* fileName);

// Loads the 3DF file at path into the first free slot under a copy of name.
// Returns the slot or -5 when the table is full. A header that cannot be read
// leaves a named slot without a texture. When the texels cannot be allocated
// or loaded after the header was read, writes "Couldn't allocate memory for
// %s.\n" or "Couldn't load texture file %s.\n" (path) to stderr, then calls
// BX_FatalHandler with that text when one is set, else shuts Glide down and
// ends the process with exit code -1.
std::int32_t BX_Load3DF(const char* name, const char* path);

// Converts image into slot k (a slot with a name and no texture) with the
// current palette by BX_TextureFormat, takes ownership of the image and hands
// the texture to the download hook (may evict = 0). When memory runs out the
// image is freed and the slot stays without a texture.
void BX_ConvertTexture(std::int32_t k, IndexedImage* image);

// s and t scale of a Glide aspect code (0..6); codes outside give 1.0, 1.0.
void BX_AspectScales(std::int32_t aspect, float* sscale, float* tscale);
