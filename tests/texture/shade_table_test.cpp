// The shade-table table and the shade-table file loader: first-free filling,
// duplicate and full-table codes, the path prefix, and refused files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "image_files.h"
#include "texture/bx_shade.h"

using namespace imagetest;

namespace {

// Exercises loading, finding, adding and releasing shade tables with files written to a scratch
// folder. ShadeFile builds such a file: two little-endian 32-bit values, then a byte pattern whose
// length need not match the row count, so that refused files can be made too. The fixture clears
// the global table and points the path prefix at its folder. A test then sizes the table with
// BX_SetShadeTableCount before it loads, since without entries even a good file is refused.
Bytes ShadeFile(int32_t headervalue, int32_t rows, size_t tablebytes)
{
    Bytes b;
    Put32LE(b, static_cast<uint32_t>(headervalue));
    Put32LE(b, static_cast<uint32_t>(rows));
    for (size_t i = 0; i < tablebytes; ++i)
        b.push_back(static_cast<uint8_t>(i * 7 + 3));
    return b;
}

// Every test starts and ends without a table and with no path prefix.
class ShadeTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        BX_FreeShadeTables();
        prefix = folder.path.string() + "/";
        // The global keeps this pointer, so prefix is a member that outlives the test body and
        // must not change while in use; TearDown nulls the global before the string is destroyed.
        BX_ShadeTablePath = prefix.c_str();
    }
    void TearDown() override
    {
        BX_FreeShadeTables();
        BX_ShadeTablePath = nullptr;
    }
    std::string Write(const char* name, const Bytes& bytes) { return WriteFile(folder.File(name), bytes); }

    ScratchFolder folder;
    std::string prefix;
};

} // namespace

TEST_F(ShadeTables, LoadStoresHeaderRowsAndTable)
{
    BX_SetShadeTableCount(2);
    // One row is 256 bytes. The pattern starts 3, 10, 17 and wraps at byte 37, where 37 * 7 + 3 =
    // 262 is stored as 6.
    Write("a.tab", ShadeFile(-77, 3, 3 * 256));
    ASSERT_EQ(BX_LoadShadeTable("a.tab"), 0);
    const ShadeTable& entry = BX_ShadeTables[0];
    EXPECT_STREQ(entry.name, "a.tab") << "the name as passed, without the prefix";
    EXPECT_EQ(entry.headervalue, -77);
    EXPECT_EQ(entry.rows, 3);
    ASSERT_NE(entry.data, nullptr);
    for (int i = 0; i < 3 * 256; ++i)
        ASSERT_EQ(entry.data[i], static_cast<uint8_t>(i * 7 + 3)) << "table byte " << i;
    EXPECT_EQ(BX_FindShadeTable("a.tab"), 0);
    EXPECT_EQ(BX_FindShadeTable("A.TAB"), BX_ERROR_SHADETABLE_NOT_FOUND) << "names compare case-sensitively";
}

TEST_F(ShadeTables, SecondLoadOfANameDoesNotOpenTheFile)
{
    BX_SetShadeTableCount(2);
    const std::string path = Write("twice.tab", ShadeFile(1, 1, 256));
    ASSERT_EQ(BX_LoadShadeTable("twice.tab"), 0);
    // With the file gone, a loader that opened it first would return BX_ERROR_SHADETABLE_LOAD; the
    // other code shows that the name is looked up before.
    std::filesystem::remove(path);
    EXPECT_EQ(BX_LoadShadeTable("twice.tab"), BX_ERROR_SHADETABLE_LOADED);
    EXPECT_EQ(BX_ShadeTables[1].name, nullptr);
}

TEST_F(ShadeTables, FullTableReturnsMinusTenAndKeepsNothing)
{
    BX_SetShadeTableCount(2);
    Write("a.tab", ShadeFile(0, 1, 256));
    Write("b.tab", ShadeFile(0, 2, 512));
    Write("c.tab", ShadeFile(0, 4, 1024));
    EXPECT_EQ(BX_LoadShadeTable("a.tab"), 0);
    EXPECT_EQ(BX_LoadShadeTable("b.tab"), 1);
    EXPECT_EQ(BX_LoadShadeTable("c.tab"), BX_ERROR_SHADETABLE_ARRAY_FULL); // its data is freed (leak check)
    EXPECT_EQ(BX_FindShadeTable("c.tab"), BX_ERROR_SHADETABLE_NOT_FOUND);
    auto* data = static_cast<uint8_t*>(std::malloc(256));
    EXPECT_EQ(BX_AddShadeTable("d", 0, 1, data), BX_ERROR_SHADETABLE_ARRAY_FULL);
    std::free(data); // not taken: still the caller's
}

TEST_F(ShadeTables, EmptyTable)
{
    EXPECT_EQ(BX_ShadeTableCount, 0);
    EXPECT_EQ(BX_FindShadeTable("x"), BX_ERROR_SHADETABLE_NOT_FOUND);
    Write("x", ShadeFile(0, 1, 256));
    EXPECT_EQ(BX_LoadShadeTable("x"), BX_ERROR_SHADETABLE_ARRAY_FULL);
    BX_SetShadeTableCount(0);
    EXPECT_EQ(BX_ShadeTables, nullptr);
    EXPECT_EQ(BX_FindShadeTable("x"), BX_ERROR_SHADETABLE_NOT_FOUND);
}

TEST_F(ShadeTables, ZeroRowsLoadsAnEntryWithoutTableBytes)
{
    BX_SetShadeTableCount(1);
    Write("zero.tab", ShadeFile(5, 0, 0));
    ASSERT_EQ(BX_LoadShadeTable("zero.tab"), 0);
    EXPECT_EQ(BX_ShadeTables[0].rows, 0);
    // An entry in use can have null data, so its name, not its data, tells it from a free one.
    EXPECT_EQ(BX_ShadeTables[0].data, nullptr);
    EXPECT_EQ(BX_ShadeTables[0].headervalue, 5);
}

TEST_F(ShadeTables, SetCountReleasesTheLoadedTables)
{
    BX_SetShadeTableCount(2);
    Write("a.tab", ShadeFile(0, 2, 512));
    ASSERT_EQ(BX_LoadShadeTable("a.tab"), 0);
    BX_SetShadeTableCount(3); // the leak check sees a.tab's data freed
    EXPECT_EQ(BX_ShadeTableCount, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(BX_ShadeTables[i].name, nullptr) << "entry " << i;
    EXPECT_EQ(BX_FindShadeTable("a.tab"), BX_ERROR_SHADETABLE_NOT_FOUND);
    EXPECT_EQ(BX_LoadShadeTable("a.tab"), 0);
}

TEST_F(ShadeTables, AddTakesTheFirstFreeEntry)
{
    BX_SetShadeTableCount(3);
    auto* data = static_cast<uint8_t*>(std::malloc(256));
    std::memset(data, 9, 256);
    // On success the table owns data and releases it later, so there is no free here, unlike after
    // a refused add.
    EXPECT_EQ(BX_AddShadeTable("made", 42, 1, data), 0);
    EXPECT_EQ(BX_ShadeTables[0].data, data);
    EXPECT_EQ(BX_AddShadeTable("made", 0, 0, nullptr), 1) << "adding does not look for the name";
    EXPECT_EQ(BX_FindShadeTable("made"), 0) << "the first entry of that name";
}

TEST_F(ShadeTables, FilesThatAreNotWholeShadeTablesGiveMinusTwelve)
{
    BX_SetShadeTableCount(2);
    struct Case {
        const char* what;
        Bytes file;
    };
    // A file needs 8 + 256 * rows bytes: two rows take 512 table bytes, so 511 is one short.
    // 0x7FFFFFFF rows would take 549755813632, which a size worked out in 32 bits could not hold.
    const Case cases[] = {
        {"header of 7 bytes", Bytes(7, 0)},
        {"negative rows", ShadeFile(0, -1, 256)},
        {"one byte short", ShadeFile(0, 2, 511)},
        {"rows far beyond the file", ShadeFile(0, 0x7FFFFFFF, 256)},
        {"more rows than any shade table", ShadeFile(0, 65537, 0)},
    };
    for (const Case& c : cases) {
        // The name is the same each time: a refused file that left an entry behind would make the
        // next case return BX_ERROR_SHADETABLE_LOADED instead.
        Write("bad.tab", c.file);
        EXPECT_EQ(BX_LoadShadeTable("bad.tab"), BX_ERROR_SHADETABLE_LOAD) << c.what;
    }
    EXPECT_EQ(BX_LoadShadeTable("missing.tab"), BX_ERROR_SHADETABLE_LOAD);
    EXPECT_EQ(BX_LoadShadeTable(""), BX_ERROR_SHADETABLE_LOAD) << "the prefix alone names a folder, not a table";
    EXPECT_EQ(BX_ShadeTables[0].name, nullptr);
}

TEST_F(ShadeTables, PathPrefixAndItsLength)
{
    BX_SetShadeTableCount(2);
    Write("p.tab", ShadeFile(0, 1, 256));
    BX_ShadeTablePath = nullptr;
    EXPECT_EQ(BX_LoadShadeTable("p.tab"), BX_ERROR_SHADETABLE_LOAD) << "without the prefix the file is elsewhere";
    EXPECT_EQ(BX_LoadShadeTable(folder.File("p.tab").c_str()), 0) << "a full name without prefix";
    BX_ShadeTablePath = prefix.c_str();
    // Leaves at least 8 characters for the name below; with a prefix over 128 the unsigned
    // subtraction would wrap.
    if (prefix.size() > 120)
        GTEST_SKIP() << "scratch folder name too long to build a 128-character path in it";
    // Prefix and name longer than 127 characters are refused, not truncated.
    const std::string longname = std::string(128 - prefix.size(), 'n');
    // The file exists, so only the length can refuse it: after a prefix of 30 the name has 98
    // characters, 128 in all, and dropping one gives 127.
    Write(longname.c_str(), ShadeFile(0, 1, 256));
    EXPECT_EQ(BX_LoadShadeTable(longname.c_str()), BX_ERROR_SHADETABLE_LOAD);
    const std::string fits = longname.substr(1);
    Write(fits.c_str(), ShadeFile(0, 1, 256));
    // Entry 1, because the load by full name took entry 0 and the refused one took none.
    EXPECT_EQ(BX_LoadShadeTable(fits.c_str()), 1);
}
