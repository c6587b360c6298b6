// bx_material.cpp: the material table: creation with defaults, release,
// look-up by upper-cased name, first-free insertion and the record setters.
//
// The table is one allocation of BX_MaterialCount packed records. Names are
// compared after upper-casing both sides in the C locale, byte by byte, over
// at most BX_MATERIAL_NAME_SIZE - 1 characters of a stored name (a stored name
// without its NUL is never read past its field).
#include "world/bx_material.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

Material* BX_Materials = nullptr;
std::int32_t BX_MaterialCount = 0;

namespace {

char UpperByte(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Compares the stored name, upper-cased, with an already upper-cased name.
bool StoredNameEquals(const Material& entry, const char* upperName)
{
    char copy[BX_MATERIAL_NAME_SIZE];
    std::int32_t i = 0;
    for (; i < BX_MATERIAL_NAME_SIZE - 1 && entry.name[i] != '\0'; ++i) {
        copy[i] = UpperByte(entry.name[i]);
    }
    copy[i] = '\0';
    return std::strcmp(copy, upperName) == 0;
}

} // namespace

void BX_InitMaterials(std::int32_t n)
{
    BX_FreeMaterials();
    if (n <= 0) {
        return;
    }
    auto* table = static_cast<Material*>(std::calloc(static_cast<std::size_t>(n), sizeof(Material)));
    if (table == nullptr) {
        return;
    }
    BX_Materials = table;
    BX_MaterialCount = n;
    for (std::int32_t i = 0; i < n; ++i) {
        Material* m = &table[i];
        std::memset(m, 0, sizeof(Material));
        BX_SetMaterialColour(m, 255.0f, 255.0f, 255.0f);
        BX_SetMaterialDistanceSwitch(m, 0);
        for (std::int32_t level = 1; level <= 4; ++level) {
            BX_SetMaterialLevel(m, level, i);
        }
    }
}

void BX_FreeMaterials()
{
    std::free(BX_Materials);
    BX_Materials = nullptr;
    BX_MaterialCount = 0;
}

std::int32_t BX_FindMaterial(char* name)
{
    if (name == nullptr) {
        return BX_ERROR_MATERIAL_NOT_FOUND;
    }
    for (char* p = name; *p != '\0'; ++p) {
        *p = UpperByte(*p);
    }
    for (std::int32_t i = 0; i < BX_MaterialCount; ++i) {
        if (StoredNameEquals(BX_Materials[i], name)) {
            return i;
        }
    }
    return BX_ERROR_MATERIAL_NOT_FOUND;
}

std::int32_t BX_AddMaterial(const Material* material)
{
    if (material == nullptr) {
        return BX_ERROR_MATERIAL_NOT_FOUND;
    }
    for (std::int32_t i = 0; i < BX_MaterialCount; ++i) {
        if (BX_Materials[i].name[0] == '\0') {
            std::memcpy(&BX_Materials[i], material, sizeof(Material));
            return i;
        }
    }
    return BX_ERROR_MATERIAL_TABLE_FULL;
}

Material* BX_SetMaterialColour(Material* material, float r, float g, float b)
{
    material->colour[0] = r;
    material->colour[1] = g;
    material->colour[2] = b;
    return material;
}

void BX_SetMaterialLevel(Material* material, std::int32_t level, std::int32_t index)
{
    const auto byteLevel = static_cast<std::uint8_t>(level);
    if (byteLevel >= 1 && byteLevel <= 4) {
        material->levelmaterials[byteLevel - 1] = static_cast<std::uint16_t>(index);
    }
}

void BX_SetMaterialDistanceSwitch(Material* material, std::int32_t value)
{
    material->distanceswitch = static_cast<std::uint8_t>(value);
}
