// Damaged texture and shade-table files are named in the engine's log with
// what was wrong (a bad header, the byte a truncated file ends at, a wrong
// palette marker), after the load announcement and whatever the reader then
// returns; sound files give the announcement only.
#include "texture_fixtures.h"

#include <fstream>

#include "texture/bx_shade.h"

namespace {

using namespace textest;

// Sends the engine's log to a scratch file for each test. The tests write a file, load it, then
// take the log through Lines(), which also deletes it, so each comparison covers a single load.
class DamagedFiles : public BoardTest {
protected:
    void SetUp() override
    {
        OpenBoard(8);
        log = scratch.File("engine.log");
        // The engine gets a bare pointer into the member string, so log must not change or go away
        // until TearDown has set the pointer back to null.
        BX_LogFileName = log.c_str();
    }
    void TearDown() override
    {
        BX_LogFileName = nullptr;
        BX_ShadeTablePath = nullptr;
        BX_FreeShadeTables();
        BoardTest::TearDown();
    }
    std::vector<std::string> Lines()
    {
        std::ifstream in(log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        // Deleting the log lets the next case count its own lines from zero. When no log exists,
        // the read loop ends at once and the list is empty.
        std::remove(log.c_str());
        return lines;
    }
    Scratch scratch;
    std::string log;
};

Bytes SoundPcx()
{
    FilePalette palette;
    return PcxBytes(4, 4, std::vector<std::uint8_t>(16, 3), palette); // rows of 8 bytes from byte 128
}

TEST_F(DamagedFiles, TexturesNameWhatIsWrong)
{
    struct Case {
        const char* name;
        Bytes bytes;
        const char* announcement;
        std::string damage; // empty: no damage line
    };
    // Pixel data starts at byte 128 with 8 bytes a row, so an end at 138 falls in row (138 - 128)
    // / 8 = 1, counted from 0.
    Bytes cut = SoundPcx();
    cut.resize(138);
    Bytes flipped = SoundPcx();
    flipped[0] ^= 0x01;
    // Four rows of 8 bytes end at 128 + 32 = 160, where the palette marker sits; flipping its
    // lowest bit turns 12 into 13.
    Bytes marker = SoundPcx();
    marker[160] ^= 0x01;
    Bytes bmp = {'B', 'N'};
    bmp.resize(80);
    const Case cases[] = {
        {"sound.pcx", SoundPcx(), "Loading PCX", ""},
        {"cut.pcx", cut, "Loading PCX", "damaged PCX file: truncated at byte 138 in row 1 of 4"},
        {"flipped.pcx", flipped, "Loading PCX",
         "damaged PCX file: bad header: manufacturer 11, 8 bits per pixel, 1 planes (10, 8 and 1 are read)"},
        {"marker.pcx", marker, "Loading PCX", "damaged PCX file: palette marker 13 at byte 160, not 12"},
        {"short.blk", BlkBytes(4, 4, std::vector<std::uint8_t>(10, 1)), "Loading BLK",
         "damaged BLK file: truncated at byte 14 of the 20 its 4 x 4 pixels need"},
        {"flipped.bmp", bmp, "Loading BMP", "damaged BMP file: bad header: it does not start with \"BM\""},
        {"flipped.3df", {'4', 'd', 'f', ' ', 'v', '1', '.', '1', '\n'}, "Loading 3DF",
         "damaged 3DF file: bad header: it does not read as a 3DF texture header"},
    };
    for (const Case& c : cases) {
        const std::string path = scratch.File(c.name);
        WriteFile(path, c.bytes);
        EXPECT_GE(BX_LoadTexture(path.c_str()), 0) << c.name << ": a named slot in every case";
        const std::vector<std::string> lines = Lines();
        ASSERT_EQ(lines.size(), c.damage.empty() ? 1u : 2u) << c.name;
        EXPECT_EQ(lines[0], path + " (" + c.announcement + ")");
        if (!c.damage.empty()) {
            EXPECT_EQ(lines[1], path + " (" + c.damage + ")");
        }
    }
}

TEST_F(DamagedFiles, ShortShadeTablesNameWhatIsWrong)
{
    BX_SetShadeTableCount(2);
    const std::string prefix = scratch.Prefix();
    // Only the pointer is stored, so prefix has to be a named string that outlives the loads
    // below.
    BX_ShadeTablePath = prefix.c_str();
    // Builds a table file: two little-endian 32-bit values, the second being the row count, then
    // filler bytes. A row takes 256 bytes, so 4 rows need 8 + 4 * 256 = 1032 bytes, while 600
    // bytes of data end the file at 608.
    auto shade = [](std::int32_t rows, std::size_t bytes) {
        Bytes b;
        imagetest::Put32LE(b, 7);
        imagetest::Put32LE(b, static_cast<std::uint32_t>(rows));
        b.resize(8 + bytes, 5);
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        std::string damage;
    } cases[] = {
        {"sound.tab", shade(2, 512), ""},
        {"short.tab", shade(4, 600), "truncated at byte 608 of the 1032 its 4 rows need"},
        {"header.tab", {1, 2, 3, 4, 5}, "truncated at byte 5 of its 8-byte header"},
        {"rows.tab", shade(-3, 0), "bad header: -3 rows (0 to 65536)"},
    };
    for (const Case& c : cases) {
        WriteFile(scratch.File(c.name), c.bytes);
        const StatusCode index = BX_LoadShadeTable(c.name);
        const std::vector<std::string> lines = Lines();
        if (c.damage.empty()) {
            EXPECT_GE(index, 0) << c.name;
            EXPECT_TRUE(lines.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(index, BX_ERROR_SHADETABLE_LOAD) << c.name;
        ASSERT_EQ(lines.size(), 1u) << c.name;
        // The table is requested by its bare name, but the message carries the full path, prefix
        // included. Unlike textures, no announcement line comes first.
        EXPECT_EQ(lines[0], prefix + c.name + " (damaged shade table: " + c.damage + ")");
    }
}

} // namespace
