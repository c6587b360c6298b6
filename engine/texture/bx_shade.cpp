// bx_shade.cpp: the shade-table table (BX_ShadeTables, BX_ShadeTableCount) and
// the shade-table file reader. Owns every entry's name and data; never touches
// palettes, images or textures.
//
// File: int32 header value, int32 rows, rows x 256 bytes (little-endian). A
// row count below 0 or above 65,536, or fewer table bytes in the
// file than the rows promise, is a load error (-12) and allocates nothing; the
// engine's log then names the file and what was wrong with it.
#include "texture/bx_shade.h"
#include "texture/bx_imagefile.h"

#include <cstdlib>
#include <cstring>

namespace {

// Longest path BX_LoadShadeTable builds, without the terminator.
constexpr size_t SHADE_PATH_MAX = 127;
// A shade table has a row per shade level; 65,536 rows (16 MiB) is far beyond
// any real one and bounds what a hostile file can make the loader allocate.
constexpr int32_t SHADE_MAX_ROWS = 65536;

char* CopyName(const char* name)
{
    const size_t length = std::strlen(name);
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr)
        std::memcpy(copy, name, length + 1);
    return copy;
}

} // namespace

const char* BX_ShadeTablePath = nullptr;
ShadeTable* BX_ShadeTables = nullptr;
int32_t BX_ShadeTableCount = 0;

void BX_SetShadeTableCount(int32_t n)
{
    BX_FreeShadeTables();
    if (n < 1)
        return;
    BX_ShadeTables = static_cast<ShadeTable*>(std::calloc(static_cast<size_t>(n), sizeof(ShadeTable)));
    if (BX_ShadeTables != nullptr)
        BX_ShadeTableCount = n;
}

StatusCode BX_FindShadeTable(const char* name)
{
    if (name == nullptr)
        return BX_ERROR_SHADETABLE_NOT_FOUND;
    for (int32_t i = 0; i < BX_ShadeTableCount; ++i)
        if (BX_ShadeTables[i].name != nullptr && std::strcmp(BX_ShadeTables[i].name, name) == 0)
            return i;
    return BX_ERROR_SHADETABLE_NOT_FOUND;
}

StatusCode BX_AddShadeTable(const char* name, int32_t headervalue, int32_t rows, uint8_t* data)
{
    for (int32_t i = 0; i < BX_ShadeTableCount; ++i) {
        ShadeTable& entry = BX_ShadeTables[i];
        if (entry.name != nullptr)
            continue;
        char* copy = CopyName(name != nullptr ? name : "");
        if (copy == nullptr)
            return BX_ERROR_SHADETABLE_ARRAY_FULL;
        entry.name = copy;
        entry.headervalue = headervalue;
        entry.rows = rows;
        entry.data = data;
        return i;
    }
    return BX_ERROR_SHADETABLE_ARRAY_FULL;
}

StatusCode BX_LoadShadeTable(const char* name)
{
    if (name == nullptr)
        return BX_ERROR_SHADETABLE_LOAD;
    if (BX_FindShadeTable(name) >= 0)
        return BX_ERROR_SHADETABLE_LOADED;
    char path[SHADE_PATH_MAX + 1];
    const char* prefix = BX_ShadeTablePath != nullptr ? BX_ShadeTablePath : "";
    const size_t prefixlength = std::strlen(prefix);
    const size_t namelength = std::strlen(name);
    if (prefixlength + namelength > SHADE_PATH_MAX)
        return BX_ERROR_SHADETABLE_LOAD;
    std::memcpy(path, prefix, prefixlength);
    std::memcpy(path + prefixlength, name, namelength + 1);

    uint8_t* data = nullptr;
    int32_t headervalue = 0;
    int32_t rows = 0;
    {
        ImageFile file(path);
        uint8_t header[8];
        if (!file.IsOpen())
            return BX_ERROR_SHADETABLE_LOAD;
        if (!file.ReadAll(header, sizeof header)) {
            BX_LogDamage(path, "shade table", "truncated at byte %lld of its 8-byte header",
                         static_cast<long long>(file.Size()));
            return BX_ERROR_SHADETABLE_LOAD;
        }
        headervalue = static_cast<int32_t>(BX_ReadLE32(header));
        rows = static_cast<int32_t>(BX_ReadLE32(header + 4));
        if (rows < 0 || rows > SHADE_MAX_ROWS) {
            BX_LogDamage(path, "shade table", "bad header: %d rows (0 to %d)", rows, SHADE_MAX_ROWS);
            return BX_ERROR_SHADETABLE_LOAD;
        }
        const auto bytes = static_cast<size_t>(rows) * BX_SHADE_ROW;
        if (static_cast<int64_t>(bytes) > file.Left()) {
            BX_LogDamage(path, "shade table", "truncated at byte %lld of the %lld its %d rows need",
                         static_cast<long long>(file.Size()), static_cast<long long>(8 + bytes), rows);
            return BX_ERROR_SHADETABLE_LOAD;
        }
        if (rows > 0) {
            data = static_cast<uint8_t*>(std::malloc(bytes));
            if (data == nullptr || !file.ReadAll(data, bytes)) {
                std::free(data);
                return BX_ERROR_SHADETABLE_LOAD;
            }
        }
    }
    const StatusCode index = BX_AddShadeTable(name, headervalue, rows, data);
    if (index == BX_ERROR_SHADETABLE_ARRAY_FULL)
        std::free(data);
    return index;
}

void BX_FreeShadeTables()
{
    for (int32_t i = 0; i < BX_ShadeTableCount; ++i) {
        ShadeTable& entry = BX_ShadeTables[i];
        if (entry.name == nullptr)
            continue;
        std::free(entry.name);
        std::free(entry.data);
        entry.name = nullptr;
        entry.data = nullptr;
    }
    std::free(BX_ShadeTables);
    BX_ShadeTables = nullptr;
    BX_ShadeTableCount = 0;
}
