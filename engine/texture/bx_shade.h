// bx_shade.h: the shade-table table, a process-wide array of named shade
// tables of fixed capacity, and the shade-table file format.
//
// A shade table is rows x 256 colour-index bytes, byte c of a row belonging
// to palette index c. The table is filled first-free-entry first and released
// only as a whole. Status codes are those of world/bx_status.h.
//
// Shade-table file (little-endian): int32 header value (stored, not
// interpreted), int32 rows, then rows x 256 bytes. Files come from users: a
// negative row count or a file shorter than its rows promise is refused as a
// load error, so nothing is allocated beyond what the file holds.
//
// Visualisation thread only; no locks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "world/bx_status.h"

#pragma pack(push, 1)
struct ShadeTable {
    char* name;           // owned NUL-terminated copy; null marks a free entry
    int32_t headervalue;  // first word of the file, stored unchanged
    int32_t rows;         // number of rows of 256 bytes
    uint8_t* data;        // owned, rows x 256 bytes; null when rows is 0
};
#pragma pack(pop)

static_assert(offsetof(ShadeTable, headervalue) == sizeof(char*), "packed: header value follows the name");
static_assert(offsetof(ShadeTable, data) == sizeof(char*) + 8, "packed: data follows the row count");
static_assert(sizeof(ShadeTable) == 2 * sizeof(void*) + 8, "ShadeTable is packed");

// Bytes per shade-table row: one per palette index.
constexpr int32_t BX_SHADE_ROW = 256;

// Directory prefix put in front of every file name BX_LoadShadeTable opens
// (plain concatenation, not owned); null means none. Default null.
extern const char* BX_ShadeTablePath;

// The shade-table table: BX_ShadeTableCount entries at BX_ShadeTables (null
// and 0 while no table exists).
extern ShadeTable* BX_ShadeTables;
extern int32_t BX_ShadeTableCount;

// Releases any existing table, then creates one of n free entries (n below 1,
// or no memory: no table).
void BX_SetShadeTableCount(int32_t n);

// Loads a shade-table file by name (BX_ShadeTablePath in front). Returns the
// entry index, BX_ERROR_SHADETABLE_LOADED (-13) when the name is present
// (the file is not opened), BX_ERROR_SHADETABLE_LOAD (-12) when the file cannot
// be opened or is not a whole shade table or the path exceeds 127 characters,
// BX_ERROR_SHADETABLE_ARRAY_FULL (-10) when no entry is free.
StatusCode BX_LoadShadeTable(const char* name);

// Stores a copy of the name, the header value, the rows and the data in the
// first free entry and takes ownership of data. Returns the index, or -10 when
// no entry is free (or the name cannot be copied); then data stays the caller's.
StatusCode BX_AddShadeTable(const char* name, int32_t headervalue, int32_t rows, uint8_t* data);

// Index of the first entry whose name equals name (exact, case-sensitive), or
// BX_ERROR_SHADETABLE_NOT_FOUND (-9), also when no table exists.
StatusCode BX_FindShadeTable(const char* name);

// Releases every entry and the table; the count becomes 0.
void BX_FreeShadeTables();
