// Material table: defaults, look-up by upper-cased name, insertion into the
// first free entry, a full table and the setters.
#include <gtest/gtest.h>

#include <cstring>

#include "world/bx_material.h"

namespace {

// Builds a record that is zero apart from its name and method. Copying at most one byte less than
// the field leaves the last byte zero, so a long name is cut but still terminated.
Material Named(const char* name, std::int32_t method)
{
    Material m = {};
    std::strncpy(m.name, name, sizeof(m.name) - 1);
    m.rendermethod = method;
    return m;
}

class MaterialTable : public ::testing::Test {
protected:
    // The table is global, so each test of this fixture gets 32 fresh entries and frees them
    // afterwards. Tests can therefore count on the first addition landing in entry 0.
    void SetUp() override { BX_InitMaterials(32); }
    void TearDown() override { BX_FreeMaterials(); }
};

TEST_F(MaterialTable, EveryEntryHasTheDefaults)
{
    ASSERT_NE(BX_Materials, nullptr);
    ASSERT_EQ(BX_MaterialCount, 32);
    for (std::int32_t i = 0; i < 32; ++i) {
        const Material& m = BX_Materials[i];
        EXPECT_EQ(m.name[0], '\0') << "entry " << i;
        EXPECT_EQ(m.rendermethod, 0) << "entry " << i;
        EXPECT_EQ(m.texture, 0) << "entry " << i;
        EXPECT_EQ(m.distanceswitch, 0) << "entry " << i;
        EXPECT_EQ(m.envmapping, 0) << "entry " << i;
        for (int level = 0; level < 4; ++level) {
            // By default the four levels of an entry name the entry itself, so entry 7 starts with
            // 7 in each, not 0.
            EXPECT_EQ(m.levelmaterials[level], i) << "entry " << i << " level " << level + 1;
            EXPECT_EQ(m.levelvalues[level], 0) << "entry " << i << " level " << level + 1;
        }
        EXPECT_EQ(m.colour[0], 255.0f) << "entry " << i;
        EXPECT_EQ(m.colour[1], 255.0f) << "entry " << i;
        EXPECT_EQ(m.colour[2], 255.0f) << "entry " << i;
        EXPECT_EQ(m.alpha, 0.0f) << "entry " << i;
    }
}

TEST_F(MaterialTable, FindUpperCasesItsArgumentAndMatchesWithoutCase)
{
    Material stored = Named("CHROME", 5);
    ASSERT_EQ(BX_AddMaterial(&stored), 0);
    Material mixed = Named("Gold", 6); // stored in mixed case, found all the same
    ASSERT_EQ(BX_AddMaterial(&mixed), 1);

    // The query must be a writable array: the look-up changes it in place, and writing to a string
    // literal is undefined behaviour.
    char query[] = "chrome";
    EXPECT_EQ(BX_FindMaterial(query), 0);
    EXPECT_STREQ(query, "CHROME") << "the caller's string is upper-cased in place";

    char gold[] = "gOLd";
    EXPECT_EQ(BX_FindMaterial(gold), 1);
    EXPECT_STREQ(gold, "GOLD");
    EXPECT_STREQ(BX_Materials[1].name, "Gold") << "the stored name is left as it was";

    // The upper-casing happens even when nothing is found.
    char missing[] = "silver";
    EXPECT_EQ(BX_FindMaterial(missing), BX_ERROR_MATERIAL_NOT_FOUND);
    EXPECT_STREQ(missing, "SILVER");
    EXPECT_EQ(BX_FindMaterial(nullptr), BX_ERROR_MATERIAL_NOT_FOUND);
}

TEST_F(MaterialTable, EmptyNameFindsTheFirstFreeEntry)
{
    Material m = Named("A", 2);
    ASSERT_EQ(BX_AddMaterial(&m), 0);
    // Adding the same record twice takes a second entry, so duplicates are possible and a caller
    // that wants unique names has to look first.
    ASSERT_EQ(BX_AddMaterial(&m), 1) << "names are not checked against other entries";
    char empty[] = "";
    EXPECT_EQ(BX_FindMaterial(empty), 2);
}

TEST_F(MaterialTable, AddCopiesTheWholeRecordIntoTheFirstFreeEntry)
{
    Material m = Named("GLASS", 17);
    m.texture = 3;
    m.alpha = 128.0f;
    m.envmapping = 1;
    m.envmapmode = 2;
    m.levelmaterials[2] = 9;
    BX_SetMaterialColour(&m, 10.0f, 20.0f, 30.0f);
    ASSERT_EQ(BX_AddMaterial(&m), 0);
    // Comparing all the bytes also covers the fields that were set directly, such as the third
    // level's material, without naming each one.
    EXPECT_EQ(std::memcmp(&BX_Materials[0], &m, sizeof(Material)), 0);
}

TEST_F(MaterialTable, FullTableRefusesAndChangesNothing)
{
    for (std::int32_t i = 0; i < 32; ++i) {
        // The names are all alike, so the method number serves as the mark of each entry: entry i
        // must still hold i after the refused addition, and a 99 would show what was overwritten.
        Material m = Named("M", i);
        ASSERT_EQ(BX_AddMaterial(&m), i);
    }
    Material extra = Named("EXTRA", 99);
    EXPECT_EQ(BX_AddMaterial(&extra), BX_ERROR_MATERIAL_TABLE_FULL);
    for (std::int32_t i = 0; i < 32; ++i) {
        EXPECT_EQ(BX_Materials[i].rendermethod, i) << "entry " << i;
    }
    char empty[] = "";
    EXPECT_EQ(BX_FindMaterial(empty), BX_ERROR_MATERIAL_NOT_FOUND) << "no free entry is left";
}

TEST_F(MaterialTable, LevelSetterAcceptsOnlyLevelsOneToFourAsAByte)
{
    // This is a copy of entry 7, so its levels start at 7 and the setters leave the table alone.
    // The final check for 7 shows that writing levels 4 and 2 did not touch level 1.
    Material m = BX_Materials[7];
    const Material before = m;
    BX_SetMaterialLevel(&m, 5, 3);
    BX_SetMaterialLevel(&m, 0, 3);
    EXPECT_EQ(std::memcmp(&m, &before, sizeof(Material)), 0) << "levels 0 and 5 change nothing";

    // Levels count from 1 and the array from 0, so level 4 is element 3. The low 16 bits of
    // 0x12345 are 0x2345.
    BX_SetMaterialLevel(&m, 4, 0x12345); // index kept to 16 bits
    EXPECT_EQ(m.levelmaterials[3], 0x2345);
    BX_SetMaterialLevel(&m, 256 + 2, 11); // 258 is level 2 as a byte
    EXPECT_EQ(m.levelmaterials[1], 11);
    EXPECT_EQ(m.levelmaterials[0], 7);
}

TEST_F(MaterialTable, ColourAndDistanceSwitchSetters)
{
    Material m = {};
    // The setter returns the pointer it was given.
    EXPECT_EQ(BX_SetMaterialColour(&m, 1.0f, 2.0f, 3.0f), &m);
    EXPECT_EQ(m.colour[0], 1.0f);
    EXPECT_EQ(m.colour[1], 2.0f);
    EXPECT_EQ(m.colour[2], 3.0f);
    // Only the low byte is kept: 0x1FE becomes 0xFE.
    BX_SetMaterialDistanceSwitch(&m, 0x1FE);
    EXPECT_EQ(m.distanceswitch, 0xFE);
}

TEST(MaterialTableLifecycle, FreeLeavesAnEmptyTableThatFindsNothing)
{
    // These tests do without the fixture, so they must pair each set-up with a release themselves.
    BX_InitMaterials(4);
    BX_FreeMaterials();
    EXPECT_EQ(BX_Materials, nullptr);
    EXPECT_EQ(BX_MaterialCount, 0);
    char empty[] = "";
    EXPECT_EQ(BX_FindMaterial(empty), BX_ERROR_MATERIAL_NOT_FOUND);
    Material m = Named("X", 1);
    // With no entries there is no free one either, so the answer is the same as for a full table.
    EXPECT_EQ(BX_AddMaterial(&m), BX_ERROR_MATERIAL_TABLE_FULL);
    BX_FreeMaterials(); // a second release is harmless

    // A count of zero or less sets up an empty table with a null pointer, so nothing is left to
    // free at the end.
    BX_InitMaterials(0);
    EXPECT_EQ(BX_Materials, nullptr);
    EXPECT_EQ(BX_MaterialCount, 0);
    BX_InitMaterials(-3);
    EXPECT_EQ(BX_MaterialCount, 0);
}

TEST(MaterialTableLifecycle, StoredNameWithoutNulIsNotReadPastItsField)
{
    BX_InitMaterials(2);
    Material m = {};
    std::memset(m.name, 'q', sizeof(m.name)); // 19 characters, no NUL
    ASSERT_EQ(BX_AddMaterial(&m), 0);
    char query[] = "QQQQQQQQQQQQQQQQQQ"; // the 18 characters a name can hold
    // The stored field has 19 characters and the query 18, yet they match, so the last byte of the
    // field does not count as part of the name.
    EXPECT_EQ(BX_FindMaterial(query), 0);
    BX_FreeMaterials();
}

} // namespace
