// Texture memory: placement, eviction and binding on the software board.
// Textures are small real ones whose memory size is then set to the figure
// a case needs; the residency state of a case is set up field by field.
#include "texture_fixtures.h"

#include <limits>
#include <string>

namespace {

using namespace textest;

// Bytes in one 2 MB bank of texture memory. The bank cases add address and size and compare the
// sum with this figure: a texture may end at 2097151 but not at 2097152.
constexpr std::uint32_t kBank = 2097152;

// Drives placement from states written straight into BX_Textures. A case makes slots with Texture,
// lays some out with Resident, then calls BX_DownloadTexture (second argument 0 forbids eviction,
// 1 permits it) or BX_BindTexture, which evicts when it must and stamps lastused from
// BX_TextureFrame. The outcome is read back from resident, address and lastused, and the calls to
// the board from the trace.
class TextureMemory : public BoardTest {
protected:
    void SetUp() override { OpenBoard(8); }

    // A real 2 x 2 texture in the next slot that counts `size` bytes, not resident.
    std::int32_t Texture(std::uint32_t size)
    {
        // With the hook installed, BX_AddTexture would place the texture at once by its true size,
        // before the case has set its own figure and layout.
        BX_Hooks.downloadTexture = nullptr; // made without the automatic download
        const std::int32_t k = BX_AddTexture(("t" + std::to_string(made++)).c_str(), BX_NewImage(2, 2));
        BX_Hooks.downloadTexture = BX_DownloadTexture;
        EXPECT_GE(k, 0);
        // Has to come after BX_AddTexture, which fills in the real size. Placement then counts
        // this figure although the image is just 2 x 2.
        BX_Textures[k].memorysize = size;
        return k;
    }

    // Marks slot k resident at address with this last-used frame.
    static void Resident(std::int32_t k, std::uint32_t address, std::int32_t lastused = 0)
    {
        // Writes the bookkeeping without sending texels, so a case can start from a layout and an
        // age order that real downloads would not easily produce.
        BX_Textures[k].resident = 1;
        BX_Textures[k].address = address;
        BX_Textures[k].lastused = lastused;
    }

    // Gives each texture of a case its own name: t0, t1 and so on.
    int made = 0;
};

TEST_F(TextureMemory, SizeIsTheAddressRange)
{
    EXPECT_EQ(BX_TextureMemorySize(), grTexMaxAddress(0) - grTexMinAddress(0));
    // The range is 8 bytes short of 2 MB, 2097144; this is the end E in the cases below.
    EXPECT_EQ(BX_TextureMemorySize(), 2u * 1024 * 1024 - 8);
}

TEST_F(TextureMemory, FirstAtTheStartThenEachAfterTheLastRoundedUpToEight)
{
    // Worked through: 1001 bytes from 0 end at 1001, which rounds up to 1008; 1000 bytes from
    // there end at 2008, already a multiple of eight, so the third starts exactly there.
    const std::int32_t a = Texture(1001), b = Texture(1000), c = Texture(8);
    EXPECT_EQ(BX_DownloadTexture(a, 0), 1);
    EXPECT_EQ(BX_DownloadTexture(b, 0), 1);
    EXPECT_EQ(BX_DownloadTexture(c, 0), 1);
    EXPECT_EQ(BX_Textures[a].address, grTexMinAddress(0));
    EXPECT_EQ(BX_Textures[b].address, 1008u);
    EXPECT_EQ(BX_Textures[c].address, 2008u);
    EXPECT_EQ(BX_Textures[c].resident, 1);
}

TEST_F(TextureMemory, NeverEndsOnOrCrossesABankBoundary)
{
    BX_TextureMemory = 2 * kBank - 8; // a 4 MB board's range
    // The second texture would start at 1000: 1000 + 2096152 is exactly 2097152 and is refused,
    // although the 4 MB range goes on beyond it. One byte less ends at 2097151 and is placed.
    const std::int32_t a = Texture(1000), b = Texture(kBank - 1000);
    Resident(a, 0);
    EXPECT_EQ(BX_DownloadTexture(b, 0), 0) << "a texture ending exactly on the 2 MB boundary was placed";
    BX_Textures[b].memorysize = kBank - 1001;
    EXPECT_EQ(BX_DownloadTexture(b, 0), 1);
    EXPECT_EQ(BX_Textures[b].address, 1000u);
}

TEST_F(TextureMemory, ABankBoundaryAfterTheHighestSendsItIntoAGap)
{
    BX_TextureMemory = 2 * kBank - 8;
    const std::int32_t a = Texture(1000), b = Texture(152), c = Texture(1000);
    Resident(a, 0);
    Resident(b, 2096000); // ends at 2096152: 1000 more bytes would end on the boundary
    EXPECT_EQ(BX_DownloadTexture(c, 0), 1);
    EXPECT_EQ(BX_Textures[c].address, 1000u) << "placed in the gap after the first texture instead";
}

TEST_F(TextureMemory, AGapOfExactlyTheSizeIsTaken)
{
    const std::uint32_t e = BX_TextureMemory;
    // The second texture runs from 5000 to E, so the one free stretch is 1000 to 5000, 4000 bytes.
    // The 4001-byte texture is tried first, while that gap is still open.
    const std::int32_t a = Texture(997), b = Texture(e - 5000), c = Texture(4000), d = Texture(4001);
    Resident(a, 0);    // ends at 997, rounded to 1000
    Resident(b, 5000); // ends at E: no room after the highest texture
    EXPECT_EQ(BX_DownloadTexture(d, 0), 0) << "a gap one byte short was taken";
    EXPECT_EQ(BX_DownloadTexture(c, 0), 1);
    EXPECT_EQ(BX_Textures[c].address, 1000u);
}

TEST_F(TextureMemory, AfterTheHighestNeedsRoomBelowTheEnd)
{
    // The candidate after the highest texture must end below E; the same
    // place found again among the gaps may end exactly at E.
    const std::uint32_t e = BX_TextureMemory;
    const std::int32_t a = Texture(1000), b = Texture(1000), c = Texture(e - 3000);
    Resident(a, 0);
    Resident(b, 2000); // highest; ends at 3000, and 3000 + S = E exactly
    EXPECT_EQ(BX_DownloadTexture(c, 0), 1);
    EXPECT_EQ(BX_Textures[c].address, 3000u);
    // Frees the slot's own range before the retry. Its new size would end at E + 1 from address
    // 3000, and the gap from 1000 to 2000 is far too small.
    BX_EvictTexture(c);
    BX_Textures[c].memorysize = e - 2999;
    EXPECT_EQ(BX_DownloadTexture(c, 0), 0);
}

TEST_F(TextureMemory, LargerThanTheMemoryNeverResident)
{
    const std::int32_t a = Texture(1000), big = Texture(BX_TextureMemory + 1);
    // Slot a is an ordinary candidate for eviction, so its survival shows that the size is checked
    // against the whole memory before anything is evicted.
    Resident(a, 0, 1);
    EXPECT_EQ(BX_DownloadTexture(big, 1), 0);
    EXPECT_EQ(BX_Textures[a].resident, 1) << "nothing is evicted for a texture that can never fit";
    GH_SetTrace(1);
    // The frame a bind writes into lastused. It is stamped even though the bind below fails to
    // place the texture.
    BX_TextureFrame = 9;
    BX_BindTexture(big);
    EXPECT_EQ(GH_TraceCount("grTexDownloadMipMap"), 0);
    EXPECT_EQ(GH_TraceCount("grTexSource"), 1) << "a failed bind still selects address 0";
    EXPECT_NE(std::string(GH_TraceText()).find("grTexSource(0, 0, 3,"), std::string::npos) << GH_TraceText();
    EXPECT_EQ(BX_Textures[big].lastused, 9);
}

TEST_F(TextureMemory, FullMemoryWithoutEvictionChangesNothing)
{
    // Four of these take 2000000 of the 2097144 bytes, which leaves 97144, too few for the fifth.
    // With eviction forbidden the download has to return 0 and leave the four in place.
    const std::uint32_t quarter = 500000;
    std::int32_t k[5];
    for (int i = 0; i < 5; ++i)
        k[i] = Texture(quarter);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(BX_DownloadTexture(k[i], 0), 1);
    EXPECT_EQ(BX_DownloadTexture(k[4], 0), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(BX_Textures[k[i]].resident, 1) << "slot " << k[i];
}

TEST_F(TextureMemory, EvictsLeastRecentlyUsedUntilItFitsWhereAnEvictedOneBegan)
{
    std::int32_t k[6];
    for (int i = 0; i < 4; ++i)
        k[i] = Texture(500000);
    k[4] = Texture(500000);
    k[5] = Texture(900000);
    // The ages deliberately do not follow the addresses: the order of eviction is 500000, 1500000,
    // 0, 1000000, so a search by slot or by address would pick the wrong victim.
    const std::int32_t last[4] = {5, 2, 7, 3};
    for (int i = 0; i < 4; ++i)
        Resident(k[i], static_cast<std::uint32_t>(i) * 500000, last[i]);

    // Later than all four ages, so the texture bound next becomes the most recent one and outlives
    // the second round of evictions.
    BX_TextureFrame = 10;
    BX_BindTexture(k[4]);
    EXPECT_EQ(BX_Textures[k[1]].resident, 0) << "the oldest (frame 2) goes first";
    EXPECT_EQ(BX_Textures[k[1]].lastused, 0);
    EXPECT_EQ(BX_Textures[k[4]].address, 500000u) << "takes the evicted texture's place";
    EXPECT_EQ(BX_Textures[k[4]].lastused, 10);
    for (int i : {0, 2, 3})
        EXPECT_EQ(BX_Textures[k[i]].resident, 1) << "slot " << i;

    // 900000 bytes: frame 3's texture at 1500000 leaves too little before E,
    // frame 5's at 0 too little before slot 4; frame 7's at 1000000 then fits.
    BX_BindTexture(k[5]);
    EXPECT_EQ(BX_Textures[k[3]].resident, 0);
    EXPECT_EQ(BX_Textures[k[0]].resident, 0);
    EXPECT_EQ(BX_Textures[k[2]].resident, 0);
    EXPECT_EQ(BX_Textures[k[4]].resident, 1) << "the most recent one stays";
    EXPECT_EQ(BX_Textures[k[5]].address, 1000000u);
}

TEST_F(TextureMemory, TheNewestFrameNumberIsNeverEvicted)
{
    // The first texture fills the whole range, so the second can be placed only by evicting it. An
    // age equal to the largest int32 is not accepted as a victim, and the download returns 0 even
    // with eviction permitted.
    const std::int32_t a = Texture(BX_TextureMemory), b = Texture(1000);
    Resident(a, 0, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(BX_DownloadTexture(b, 1), 0);
    EXPECT_EQ(BX_Textures[a].resident, 1);
}

TEST_F(TextureMemory, AfterTheFrameNumberWrapsTheLowestSlotGoesFirst)
{
    // The three resident textures take 2090000 bytes and leave 7144, so the fourth needs an
    // eviction. Slot 0 alone frees 700000 bytes at address 0, exactly enough.
    const std::int32_t a = Texture(700000), b = Texture(700000), c = Texture(690000), d = Texture(700000);
    Resident(a, 0, 2147483000);
    Resident(b, 700000, 2147483600);
    Resident(c, 1400000, 2147483100);
    // The next BX_BeginFrame steps the counter from 2147483647 to 0, not to a negative number, and
    // BX_TextureFrame follows it.
    BX_RenderList.frameNumber = std::numeric_limits<std::int32_t>::max();
    BX_BeginFrame();
    ASSERT_EQ(BX_RenderList.frameNumber, 0);
    ASSERT_EQ(BX_TextureFrame, 0);
    BX_BindTexture(d);
    EXPECT_EQ(BX_Textures[a].resident, 0) << "all equally old: slot 0 first";
    EXPECT_EQ(BX_Textures[b].resident, 1);
    EXPECT_EQ(BX_Textures[c].resident, 1);
    EXPECT_EQ(BX_Textures[d].address, 0u);
}

TEST_F(TextureMemory, BindingAResidentTextureOnlySelectsIt)
{
    // Here the download hook is in place, so adding the texture already makes it resident. Tracing
    // starts afterwards to leave that first download out of the counts.
    const std::int32_t a = BX_AddTexture("a", BX_NewImage(16, 16));
    ASSERT_EQ(BX_Textures[a].resident, 1);
    GH_SetTrace(1);
    BX_BindTexture(a);
    BX_BindTexture(a);
    EXPECT_EQ(GH_TraceCount("grTexSource"), 2);
    EXPECT_EQ(GH_TraceCount("grTexDownloadMipMap"), 0);
    EXPECT_EQ(GH_TraceCount("grTexDownloadTable"), 0);
}

TEST_F(TextureMemory, SharedPaletteIsDownloadedOnce)
{
    BX_TextureFormat = BX_TEXFORMAT_P8;
    BX_CurrentPalette.entry[1] = PaletteEntry{63, 0, 0};
    const std::int32_t a = BX_AddTexture("a", BX_NewImage(8, 8));
    const std::int32_t b = BX_AddTexture("b", BX_NewImage(8, 8));
    // Changing the current palette affects textures made from now on; a and b keep the one they
    // were made with.
    BX_CurrentPalette.entry[1] = PaletteEntry{0, 63, 0};
    const std::int32_t c = BX_AddTexture("c", BX_NewImage(8, 8));
    GH_SetTrace(1);
    BX_BindTexture(a);
    BX_BindTexture(b);
    BX_BindTexture(a);
    // Binding a sends the palette; b and the second a find the same one on the board and send
    // nothing. Below, c replaces it and b has to bring it back, which makes three.
    EXPECT_EQ(GH_TraceCount("grTexDownloadTable"), 1) << GH_TraceText();
    BX_BindTexture(c);
    BX_BindTexture(b);
    EXPECT_EQ(GH_TraceCount("grTexDownloadTable"), 3);
    EXPECT_NE(std::string(GH_TraceText()).find("grTexDownloadTable(0, 2, ptr)"), std::string::npos);
}

TEST_F(TextureMemory, FreeingTheTableForgetsThePaletteAndResetsMemory)
{
    BX_TextureFormat = BX_TEXFORMAT_P8;
    // The bind puts this palette on the board, so that freeing the table has a remembered palette
    // to forget.
    BX_BindTexture(BX_AddTexture("a", BX_NewImage(8, 8)));
    GH_SetTrace(1);
    BX_FreeTextures();
    EXPECT_EQ(GH_TraceCount("guTexMemReset"), 1);
    BX_SetTextureCount(2);
    // A new palette allocation may reuse the old address: the bind must still download.
    BX_BindTexture(BX_AddTexture("b", BX_NewImage(8, 8)));
    EXPECT_EQ(GH_TraceCount("grTexDownloadTable"), 1);
}

TEST_F(TextureMemory, SlotsWithoutTextureAndIndicesOutsideAreIgnored)
{
    // A null image still takes a slot, but one without texels. The table has eight slots, so 8 is
    // the first index past its end.
    const std::int32_t empty = BX_AddTexture("empty", nullptr);
    GH_SetTrace(1);
    for (std::int32_t k : {empty, -1, 8, 1000}) {
        BX_BindTexture(k);
        EXPECT_EQ(BX_DownloadTexture(k, 1), 0);
        BX_EvictTexture(k);
    }
    EXPECT_EQ(std::string(GH_TraceText()), "");
    EXPECT_EQ(BX_Textures[empty].resident, 0);
}

TEST_F(TextureMemory, EvictOnlyForgetsTheResidency)
{
    const std::int32_t a = BX_AddTexture("a", BX_NewImage(16, 16));
    // A value other than 0, so that the reset by the eviction can be seen.
    BX_Textures[a].lastused = 4;
    GH_SetTrace(1);
    BX_EvictTexture(a);
    EXPECT_EQ(BX_Textures[a].resident, 0);
    EXPECT_EQ(BX_Textures[a].address, 0u);
    EXPECT_EQ(BX_Textures[a].lastused, 0);
    EXPECT_EQ(std::string(GH_TraceText()), "") << "evicting touched the board";
}

} // namespace
