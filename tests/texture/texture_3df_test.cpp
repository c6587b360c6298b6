// 3DF texture files through the texture table: what a loaded file fills in,
// palettes and NCC tables that come with the file, files whose header cannot
// be read, and the two failures that end the process.
#include "texture_fixtures.h"

#include <sys/stat.h>

namespace {

using namespace textest;

// Each case writes a small 3DF file into its own scratch folder and loads it by bare name through
// BX_TexturePath. It then checks the slot in BX_Textures against the matching record in
// BX_TextureDownloads, and where a table comes with the file, binds the texture and counts the
// table downloads.
class Texture3df : public BoardTest {
protected:
    void SetUp() override
    {
        // Must run before the path is set, because OpenBoard puts BX_TexturePath back to null.
        OpenBoard(4);
        prefix = scratch.Prefix();
        BX_TexturePath = prefix.c_str();
    }

    Scratch scratch;
    // Holds the characters BX_TexturePath points to, so it has to live as long as the test; a
    // local string in SetUp would leave the pointer dangling.
    std::string prefix;
};

std::vector<std::uint16_t> Ramp(std::size_t n)
{
    std::vector<std::uint16_t> t(n);
    // The two bytes of a texel differ, so a wrong byte order shows: texel 0 is 0x1234 and would
    // read as 0x3412, texel 1 is 0x1335.
    for (std::size_t i = 0; i < n; ++i)
        t[i] = static_cast<std::uint16_t>(i * 0x0101 + 0x1234);
    return t;
}

TEST_F(Texture3df, LoadsTheTextureAndMakesItResident)
{
    // 16 x 8 (2:1), levels 16 down to 2: 128 + 32 + 8 + 2 texels.
    WriteFile(scratch.File("wall.3df"), Tdf("rgb565", 2, 16, 2, 1, Ramp(170)));
    const std::int32_t k = BX_LoadTexture("wall.3df");
    ASSERT_EQ(k, 0);
    const TextureSlot& slot = BX_Textures[k];
    const TextureDownload& download = BX_TextureDownloads[k];
    EXPECT_STREQ(slot.name, "wall.3df");
    EXPECT_EQ(slot.width, 16);
    EXPECT_EQ(slot.height, 8);
    EXPECT_EQ(slot.sscale, 1.0f);
    EXPECT_EQ(slot.tscale, 0.5f);
    EXPECT_EQ(download.sourceinfo.largeLod, GR_LOD_16);
    EXPECT_EQ(download.sourceinfo.smallLod, GR_LOD_2);
    EXPECT_EQ(download.sourceinfo.aspectRatio, GR_ASPECT_2x1);
    EXPECT_EQ(download.sourceinfo.format, GR_TEXFMT_RGB_565);
    ASSERT_NE(download.description, nullptr);
    // The slot, the description and the source info share one block of texels; nothing is copied
    // between them.
    EXPECT_EQ(slot.data, download.description->data);
    EXPECT_EQ(download.sourceinfo.data, slot.data);
    // The mask 3 asks for even and odd mipmap levels together, so the size covers the whole chain.
    EXPECT_EQ(slot.memorysize, grTexTextureMemRequired(3, const_cast<GrTexInfo*>(&download.sourceinfo)));
    EXPECT_EQ(slot.glidepalette, nullptr);
    EXPECT_EQ(static_cast<const std::uint16_t*>(slot.data)[0], 0x1234);
    // The last texel of the smallest level, 0xBBDD, shows that all 170 were read and byte-swapped.
    EXPECT_EQ(static_cast<const std::uint16_t*>(slot.data)[169], static_cast<std::uint16_t>(169 * 0x0101 + 0x1234));
    EXPECT_EQ(slot.resident, 1);
    EXPECT_EQ(BX_LoadTexture("wall.3df"), BX_ERROR_TEXTURE_LOADED);
}

TEST_F(Texture3df, PaletteOfAP8FileIsDownloadedAtBind)
{
    std::vector<std::uint32_t> palette(256);
    // Entry i has i as its red component and zeros elsewhere; entry 9 is 0x00090000.
    for (int i = 0; i < 256; ++i)
        palette[i] = static_cast<std::uint32_t>(i) << 16;
    WriteFile(scratch.File("p.3df"), Tdf("p8", 1, 4, 1, 1, std::vector<std::uint16_t>(16 + 4 + 1, 7), palette));
    const std::int32_t k = BX_LoadTexture("p.3df");
    ASSERT_GE(k, 0);
    ASSERT_NE(BX_Textures[k].glidepalette, nullptr);
    // The slot points into the description instead of holding a copy, so the palette is valid only
    // as long as the description.
    EXPECT_EQ(BX_Textures[k].glidepalette, &BX_TextureDownloads[k].description->table.palette);
    EXPECT_EQ(BX_Textures[k].glidepalette->data[9], 9u << 16);
    EXPECT_EQ(BX_Textures[k].palettecopy, nullptr) << "the palette belongs to the description";
    GH_SetTrace(1);
    BX_BindTexture(k);
    BX_BindTexture(k);
    EXPECT_EQ(GH_TraceCount("grTexDownloadTable"), 1);
}

TEST_F(Texture3df, NccTableOfAYiqTextureIsDownloadedAtBind)
{
    // Header, then the 80-byte NCC table, then 8 + 2 texels of 2:1 4 x 2 and 2 x 1.
    Bytes file = Tdf("yiq", 2, 4, 2, 1, {});
    // Sixteen big-endian 16-bit luminance values, 0, 16, 32 and so on, so entry 5 reads back as
    // 80. They take 32 bytes, and the 48 zero bytes below complete the table's 80.
    for (int i = 0; i < 16; ++i)
        file.push_back(0), file.push_back(static_cast<std::uint8_t>(i * 16));
    file.resize(file.size() + 48, 0);
    for (int i = 0; i < 10; ++i)
        file.push_back(static_cast<std::uint8_t>(i << 4));
    WriteFile(scratch.File("y.3df"), file);
    const std::int32_t k = BX_LoadTexture("y.3df");
    ASSERT_NE(BX_Textures[k].data, nullptr);
    EXPECT_EQ(BX_TextureDownloads[k].description->table.nccTable.yRGB[5], 80);
    GH_SetTrace(1);
    BX_BindTexture(k);
    BX_BindTexture(k);
    EXPECT_EQ(GH_TraceCount("grTexDownloadTable"), 1);
    // The second argument is the table type: 0 for the NCC table here, where a palette is sent
    // with 2.
    EXPECT_NE(std::string(GH_TraceText()).find("grTexDownloadTable(0, 0, ptr)"), std::string::npos) << GH_TraceText();
}

TEST_F(Texture3df, UnreadableHeaderLeavesANamedSlotWithoutTexture)
{
    WriteFile(scratch.File("garbage.3df"), Bytes{'n', 'o', 't', '\n'});
    // 300 is neither a power of two nor within Glide's limit of 256, so the header parses as text
    // but names no usable level.
    WriteFile(scratch.File("badsize.3df"), Tdf("rgb565", 2, 300, 1, 1, Ramp(10)));
    std::filesystem::create_directory(scratch.File("folder.3df"));
    // Opening a pipe for reading normally waits for a writer, and none comes here; a loader that
    // simply opened it would hang the test.
    ASSERT_EQ(mkfifo(scratch.File("pipe.3df").c_str(), 0600), 0);
    for (const char* name : {"missing.3df", "garbage.3df", "badsize.3df", "folder.3df", "pipe.3df"}) {
        SCOPED_TRACE(name);
        // Starts a new table for each name, so every load gets slot 0 and nothing is left from the
        // previous file.
        BX_SetTextureCount(2);
        const std::int32_t k = BX_LoadTexture(name);
        ASSERT_EQ(k, 0);
        EXPECT_STREQ(BX_Textures[k].name, name);
        EXPECT_EQ(BX_Textures[k].data, nullptr);
        EXPECT_EQ(BX_TextureDownloads[k].description, nullptr);
        // The name counts as loaded even without texels, so a second request is refused instead of
        // reading the file again.
        EXPECT_EQ(BX_LoadTexture(name), BX_ERROR_TEXTURE_LOADED);
        BX_BindTexture(k); // nothing to bind, nothing happens
    }
}

TEST_F(Texture3df, FullTable)
{
    // The file itself is valid, a single 1 x 1 texel, so the full table is the one reason for both
    // loads to fail.
    WriteFile(scratch.File("a.3df"), Tdf("i8", 1, 1, 1, 1, {9}));
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(BX_AddTexture(("t" + std::to_string(i)).c_str(), nullptr), i);
    EXPECT_EQ(BX_LoadTexture("a.3df"), BX_ERROR_TEXTURE_ARRAY_FULL);
    EXPECT_EQ(BX_Load3DF("a.3df", scratch.File("a.3df").c_str()), BX_ERROR_TEXTURE_ARRAY_FULL);
}

TEST_F(Texture3df, TruncatedTexelsEndTheProcess)
{
    // The board draws on worker threads, which a forked child would not
    // have: the child runs the test again from the start, in its own folder.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Levels 8 down to 1 need 64 + 16 + 4 + 1 = 85 texels and the file has 20. The header is
    // sound, so the load gets past it and fails on the texels.
    WriteFile(scratch.File("short.3df"), Tdf("rgb565", 1, 8, 1, 1, Ramp(20)));
    EXPECT_EXIT(BX_LoadTexture("short.3df"), ::testing::ExitedWithCode(255),
                "Couldn't load texture file /.*/short\\.3df\\.");
}

// With a fatal-error handler set (as the plug-in sets one), the same failure
// reaches it with the text, and the caller unwinds and carries on.
TEST_F(Texture3df, TruncatedTexelsReachTheFatalHandler)
{
    // Copies both texts into strings, so they can still be read after the throw has unwound the
    // loader.
    struct Fatal {
        std::string message, context;
    };
    WriteFile(scratch.File("short.3df"), Tdf("rgb565", 1, 8, 1, 1, Ramp(20)));
    // Throwing keeps control from returning into the failed load. A null context becomes an empty
    // string, since a std::string must not be built from null.
    BX_FatalHandler = [](const char* message, const char* context) { throw Fatal{message, context ? context : ""}; };
    try {
        BX_LoadTexture("short.3df");
        ADD_FAILURE() << "the load returned";
    } catch (const Fatal& f) {
        EXPECT_NE(f.message.find("Couldn't load texture file "), std::string::npos) << f.message;
        EXPECT_NE(f.message.find("short.3df."), std::string::npos) << f.message;
        EXPECT_EQ(f.context, "BX_LoadTexture");
    }
    // TearDown does not reset this global, and a handler left behind would change how later tests
    // in the same process fail.
    BX_FatalHandler = nullptr;
    EXPECT_STREQ(BX_Textures[0].name, "short.3df") << "the slot stays named, so the table's release frees it";
}

} // namespace
