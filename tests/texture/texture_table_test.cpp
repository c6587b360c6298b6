// Texture table tests: slots and names, loading files by extension, the
// path prefix and its limit, the current palette, full tables.
#include "texture_fixtures.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using namespace textest;

// Exercises the table that maps names to texture slots, on a board with four slots. Textures enter
// either directly through BX_AddTexture or from files that a test writes to its scratch folder and
// loads with BX_LoadTexture, and BX_FindTexture then shows which slot holds a name. Results of
// zero or more are slot numbers; the error constants report a refusal. The path prefix, the
// palette switch and the log name are globals, and the strings behind them must stay alive while
// they are set.
class TextureTable : public BoardTest {
protected:
    void SetUp() override { OpenBoard(4); }

    // A 4 x 4 PCX whose palette gives entry i the colour (i, 2i, 3i) (8-bit).
    void WritePcx(const std::string& path, std::uint8_t index = 1)
    {
        // Each component is cut to eight bits, so high entries wrap: 3 * 100 = 300 is stored as
        // 44. The tests look at entries 10 and 40, which stay below 256.
        FilePalette palette;
        for (int i = 0; i < 256; ++i)
            palette.rgb[i][0] = static_cast<std::uint8_t>(i), palette.rgb[i][1] = static_cast<std::uint8_t>(2 * i),
            palette.rgb[i][2] = static_cast<std::uint8_t>(3 * i);
        // All sixteen pixels have the same index, since these tests care about the palette and the
        // slot and not about the picture.
        WriteFile(path, PcxBytes(4, 4, std::vector<std::uint8_t>(16, index), palette));
    }

    Scratch scratch;
};

TEST_F(TextureTable, FindOnAMissingOrEmptyTableIsNotFound)
{
    // Three states must give the same answer: no table at all, a table of no slots, and slots
    // whose names are still unset. The last one means that the search has to cope with null names.
    BX_FreeTextures();
    EXPECT_EQ(BX_FindTexture("x"), BX_ERROR_TEXTURE_NOT_FOUND);
    BX_SetTextureCount(0);
    EXPECT_EQ(BX_TextureCount, 0);
    EXPECT_EQ(BX_FindTexture("x"), BX_ERROR_TEXTURE_NOT_FOUND);
    BX_SetTextureCount(3);
    EXPECT_EQ(BX_FindTexture("x"), BX_ERROR_TEXTURE_NOT_FOUND);
    EXPECT_EQ(BX_FindTexture(nullptr), BX_ERROR_TEXTURE_NOT_FOUND);
}

TEST_F(TextureTable, AddFillsFirstFreeSlotsAndFindReturnsTheFirstOfAName)
{
    // A null image still takes a slot and a name, but leaves the slot without data or a download
    // description.
    EXPECT_EQ(BX_AddTexture("a", nullptr), 0);
    EXPECT_EQ(BX_AddTexture("b", nullptr), 1);
    EXPECT_EQ(BX_AddTexture("a", nullptr), 2) << "adding does not check names";
    EXPECT_EQ(BX_FindTexture("a"), 0);
    EXPECT_EQ(BX_FindTexture("b"), 1);
    EXPECT_EQ(BX_FindTexture("A"), BX_ERROR_TEXTURE_NOT_FOUND) << "names compare case-sensitively";
    EXPECT_EQ(BX_Textures[0].data, nullptr);
    EXPECT_EQ(BX_TextureDownloads[0].description, nullptr);
}

TEST_F(TextureTable, FullTableRefusesAndChangesNothing)
{
    // Fills all four slots, so that the next add has nowhere to go.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(BX_AddTexture(("t" + std::to_string(i)).c_str(), nullptr), i);
    // On refusal the image still belongs to the caller, who has to free it; on success the table
    // takes it over.
    IndexedImage* image = BX_NewImage(4, 4);
    EXPECT_EQ(BX_AddTexture("extra", image), BX_ERROR_TEXTURE_ARRAY_FULL);
    EXPECT_EQ(BX_FindTexture("extra"), BX_ERROR_TEXTURE_NOT_FOUND);
    BX_FreeImage(image); // not taken by the table

    // Loading still reads the file and takes its palette, then frees the image.
    WritePcx(scratch.File("late.pcx"));
    BX_TexturePath = nullptr;
    const std::string path = scratch.File("late.pcx");
    EXPECT_EQ(BX_LoadTexture(path.c_str()), BX_ERROR_TEXTURE_ARRAY_FULL);
    // File palettes have 8-bit components and the current palette 6-bit ones, hence the shift:
    // (10, 20, 30) becomes (2, 5, 7).
    EXPECT_EQ(BX_CurrentPalette.entry[10].red, 10 >> 2);
    EXPECT_EQ(BX_CurrentPalette.entry[10].green, 20 >> 2);
    EXPECT_EQ(BX_CurrentPalette.entry[10].blue, 30 >> 2);
}

TEST_F(TextureTable, LoadedNameIsNotReadAgain)
{
    BX_TexturePath = nullptr;
    const std::string path = scratch.File("late.pcx");
    const std::int32_t k = BX_LoadTexture(path.c_str());
    ASSERT_GE(k, 0) << "a missing file still gives a named slot";
    EXPECT_EQ(BX_Textures[k].data, nullptr);
    // The file appears only after its name has taken a slot, so a second load that looked at the
    // disk would now find data.
    WritePcx(path);
    EXPECT_EQ(BX_LoadTexture(path.c_str()), BX_ERROR_TEXTURE_LOADED);
    EXPECT_EQ(BX_Textures[k].data, nullptr) << "the file was read for a name already present";
    EXPECT_EQ(BX_FindTexture(path.c_str()), k);
    // Zero is the value OpenBoard left in the palette; reading the file would have made it 2.
    EXPECT_EQ(BX_CurrentPalette.entry[10].red, 0) << "the palette of a file not read changed";
}

TEST_F(TextureTable, ExtensionChoosesTheReaderWhateverItsCase)
{
    const std::string prefix = scratch.Prefix();
    BX_TexturePath = prefix.c_str();
    // Both files have the same content, so the test also holds on a file system that treats the
    // two names as one.
    WritePcx(scratch.File("WALL.Pcx"));
    WritePcx(scratch.File("wall.pcx"));
    WriteFile(scratch.File("wall.blk"), BlkBytes(2, 2, {1, 2, 3, 4}));
    // The .tga file has the same bytes as the BLK file, so a reader chosen by anything but the
    // extension could still produce a texture.
    WriteFile(scratch.File("wall.tga"), BlkBytes(2, 2, {1, 2, 3, 4}));
    const std::int32_t a = BX_LoadTexture("WALL.Pcx");
    const std::int32_t b = BX_LoadTexture("wall.pcx");
    const std::int32_t c = BX_LoadTexture("wall.blk");
    const std::int32_t d = BX_LoadTexture("wall.tga");
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1) << "names differing in case are two textures";
    ASSERT_EQ(c, 2);
    ASSERT_EQ(d, 3);
    EXPECT_NE(BX_Textures[a].data, nullptr);
    EXPECT_NE(BX_Textures[b].data, nullptr);
    EXPECT_NE(BX_Textures[c].data, nullptr);
    EXPECT_EQ(BX_Textures[d].data, nullptr) << "an unknown extension gives a slot without a texture";
    EXPECT_STREQ(BX_Textures[a].name, "WALL.Pcx") << "the name is stored without the prefix";
    // The prefix string ends with this test, so the global pointer is cleared before it goes.
    BX_TexturePath = nullptr;
}

TEST_F(TextureTable, ImageFileTypes)
{
    // Only the part after the last dot of the last path component counts, and it must match in
    // full. So "a.bak.pcx" is a PCX, "a.pcx.bak" and "a.pcxx" are nothing, and the dot in
    // "dir.pcx/file" belongs to the folder. Both slashes separate folders, and lbm and iff share
    // one type.
    const struct {
        const char* name;
        std::int32_t type;
    } cases[] = {
        {"a.pcx", 1}, {"a.PCX", 1}, {"a.blk", 3}, {"a.Pak", 4}, {"a.lbm", 5}, {"a.iff", 5}, {"a.bmp", 6},
        {"a.3df", 7}, {"a.3DF", 7}, {"a.gif", 0}, {"a", 0}, {"a.", 0}, {"a.pcx.bak", 0}, {"a.bak.pcx", 1},
        {"dir.pcx/file", 0}, {"dir.x\\file.bmp", 6}, {".pcx", 1}, {"a.pcxx", 0}, {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BX_ImageFileType(c.name), c.type) << c.name;
    EXPECT_EQ(BX_ImageFileType(nullptr), 0);
}

TEST_F(TextureTable, PathBufferLimitRefusesLongerNames)
{
    // Prefix + name of exactly 127 characters still fits; 128 is refused.
    const std::string prefix(100, 'p');
    BX_TexturePath = prefix.c_str();
    const std::string fits = std::string(23, 'n') + ".pcx";   // 100 + 27 = 127
    const std::string tooLong = std::string(24, 'n') + ".pcx"; // 128
    EXPECT_EQ(BX_LoadTexture(fits.c_str()), 0) << "a missing file of a name that fits gives a named slot";
    EXPECT_EQ(BX_LoadTexture(tooLong.c_str()), BX_ERROR_TEXTURE_LOAD);
    EXPECT_EQ(BX_FindTexture(tooLong.c_str()), BX_ERROR_TEXTURE_NOT_FOUND) << "a refused name took a slot";
    BX_TexturePath = nullptr;
    // Without a prefix the name alone is far over the limit, which checks that the length test
    // covers the name itself.
    const std::string huge(5000, 'x');
    EXPECT_EQ(BX_LoadTexture((huge + ".3df").c_str()), BX_ERROR_TEXTURE_LOAD);
    // Slot 0 went to the name that fits; neither refusal may have touched the next one.
    EXPECT_EQ(BX_Textures[1].name, nullptr);
}

TEST_F(TextureTable, ImagePaletteBecomesCurrentOnlyWhenAsked)
{
    BX_TexturePath = nullptr;
    const std::string pcx = scratch.File("a.pcx");
    WritePcx(pcx);
    BX_UseImagePalette = 0;
    ASSERT_GE(BX_LoadTexture(pcx.c_str()), 0);
    // The texture loads as usual, but entry 40 keeps its cleared value because the switch is off.
    EXPECT_EQ(BX_CurrentPalette.entry[40].red, 0);

    BX_UseImagePalette = 1;
    const std::string blk = scratch.File("a.blk");
    WriteFile(blk, BlkBytes(2, 2, {1, 2, 3, 4}));
    ASSERT_GE(BX_LoadTexture(blk.c_str()), 0);
    EXPECT_EQ(BX_CurrentPalette.entry[40].red, 0) << "a file without a palette changed the current one";

    // A second file name is needed, since a.pcx already has a slot and would not be read again.
    const std::string pcx2 = scratch.File("b.pcx");
    WritePcx(pcx2);
    const std::int32_t k = BX_LoadTexture(pcx2.c_str());
    ASSERT_GE(k, 0);
    EXPECT_EQ(BX_CurrentPalette.entry[40].red, 40 >> 2);
    // Blue of entry 40 is 3 * 40 = 120 in the file, which becomes 30 in six bits.
    EXPECT_EQ(BX_CurrentPalette.entry[40].blue, 120 >> 2);
    EXPECT_NE(BX_Textures[k].data, nullptr);
}

TEST_F(TextureTable, LoadWritesALogLine)
{
    const std::string log = scratch.File("engine.log");
    BX_LogFileName = log.c_str();
    const std::string pcx = scratch.File("a.pcx");
    WritePcx(pcx);
    ASSERT_GE(BX_LoadTexture(pcx.c_str()), 0);
    // Logging is switched off before the file is read back, and before the string holding its name
    // goes out of scope.
    BX_LogFileName = nullptr;
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find(pcx + " (Loading PCX)"), std::string::npos) << "log was: " << text.str();
}

TEST_F(TextureTable, SettingTheCountAgainReleasesTheOldTable)
{
    ASSERT_EQ(BX_AddTexture("a", BX_NewImage(8, 8)), 0);
    BX_SetTextureCount(2);
    EXPECT_EQ(BX_TextureCount, 2);
    EXPECT_EQ(BX_FindTexture("a"), BX_ERROR_TEXTURE_NOT_FOUND);
    // A negative count is taken as zero and leaves no table, so adding reports a full table and
    // does not write through a null pointer.
    BX_SetTextureCount(-3);
    EXPECT_EQ(BX_TextureCount, 0);
    EXPECT_EQ(BX_Textures, nullptr);
    EXPECT_EQ(BX_AddTexture("a", nullptr), BX_ERROR_TEXTURE_ARRAY_FULL);
}

} // namespace
