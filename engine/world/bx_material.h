// bx_material.h: the engine's material table.
//
// A Material says how polygons are drawn: the render method that draws them,
// the texture slot they carry, their colour and alpha and whether the texture
// is environment-mapped. Shading and distance-level fields come from model
// files and are stored only; the render path never reads them.
//
// Owns: the process-wide table BX_Materials with BX_MaterialCount entries.
// The table has a fixed capacity set by BX_InitMaterials; entries are filled
// first-free-first by BX_AddMaterial and are released only as a whole by
// BX_FreeMaterials. An entry is free while name[0] is NUL. Polygons refer to
// materials by index into this table. Visualisation thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "world/bx_status.h"

// Status codes of the material table (no message texts).
constexpr StatusCode BX_ERROR_MATERIAL_NOT_FOUND = -14;
constexpr StatusCode BX_ERROR_MATERIAL_TABLE_FULL = -15;

constexpr std::int32_t BX_MATERIAL_NAME_SIZE = 19; // at most 18 characters and a NUL

// Fields in the order a model file gives them. The record keeps natural
// alignment (padding after name and baseshade, 68 bytes) so that every field
// can be referenced; nothing stores the record as bytes, the model reader
// fills it field by field.
struct Material {
    char name[BX_MATERIAL_NAME_SIZE]; // compared without regard to case; "" = free entry
    std::int32_t rendermethod;        // RenderMethod: 0 not drawn, 1 line a-b, 2..70 methods
    std::int32_t texture;             // texture slot (index into the texture table)
    std::uint8_t baseshade;           // stored only
    std::int32_t shaderange;          // scales fixed-point shade factors at load; stored
    std::uint8_t shadetable;          // shade-table id; stored only
    std::uint8_t envmapping;          // non-zero: texture coordinates from world normals
    std::uint8_t envmapmode;          // 0, 1 or 2: which normal components are used
    std::uint8_t distanceswitch;      // stored only
    std::uint16_t levelmaterials[4];  // material indices of distance levels 1..4; stored
    std::uint8_t levelvalues[4];      // values of distance levels 1..4; stored
    float colour[3];                  // red, green, blue, 0..255
    float alpha;                      // 0..255, given to the drawn vertices
};

static_assert(offsetof(Material, rendermethod) == 20);
static_assert(offsetof(Material, shaderange) == 32);
static_assert(offsetof(Material, levelmaterials) == 40);
static_assert(offsetof(Material, colour) == 52);
static_assert(sizeof(Material) == 68);

// The table: BX_MaterialCount records at BX_Materials (null and 0 when none).
extern Material* BX_Materials;
extern std::int32_t BX_MaterialCount;

// Creates the table with n entries, each with the defaults: empty name, every
// number 0, colour (255, 255, 255), alpha 0 and its own index as all four
// level materials. An existing table is released first. When n <= 0 or the
// allocation fails there is no table (count 0) and no defaults are written.
void BX_InitMaterials(std::int32_t n);

// Releases the table; afterwards it is null with count 0. Harmless without one.
void BX_FreeMaterials();

// Upper-cases name in place, then returns the index of the first entry whose
// upper-cased name equals it, or BX_ERROR_MATERIAL_NOT_FOUND (also for a null
// name). Free entries take part with their empty names, so "" finds the first
// free entry.
std::int32_t BX_FindMaterial(char* name);

// Copies the whole record into the first free entry and returns its index, or
// BX_ERROR_MATERIAL_TABLE_FULL (nothing changed) when no entry is free. The
// name is not checked against other entries. A null record is refused with
// BX_ERROR_MATERIAL_NOT_FOUND.
std::int32_t BX_AddMaterial(const Material* material);

// Sets the colour (0..255 each); returns the material.
Material* BX_SetMaterialColour(Material* material, float r, float g, float b);

// Level 1..4 (compared as a byte) sets that level's material index (kept to
// 16 bits); any other level changes nothing.
void BX_SetMaterialLevel(Material* material, std::int32_t level, std::int32_t index);

// Sets the distance-switch byte.
void BX_SetMaterialDistanceSwitch(Material* material, std::int32_t value);
