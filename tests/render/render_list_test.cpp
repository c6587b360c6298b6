// The method table, the render list, its radix sort, the flush and the frame
// reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

#include <glide_host.h>

#include "render/bx_context.h"
#include "render/bx_dispatch.h"
#include "render/bx_frame.h"
#include "render_support.h"
#include "texture/bx_texmem.h"
#include "texture/bx_texture.h"
#include "world/bx_light.h"

namespace {

// The two numbers share RecordingState and differ only in the deferred flag that SetUp gives them.
constexpr std::int32_t kDeferredMethod = 100;
constexpr std::int32_t kDirectMethod = 101;

// The depth under test travels in z alone; oow stays 1 whatever z is.
ScreenVertex AtDepth(float z, float x = 0.0f, float y = 0.0f)
{
    ScreenVertex v{};
    v.x = x;
    v.y = y;
    v.z = z;
    v.oow = 1.0f;
    v.r = v.g = v.b = 255.0f;
    return v;
}

// All three corners coincide, so the average, farthest and nearest depths agree and the triangle
// covers no area. Tests using it judge the draw calls and their order, not pixels.
void AppendAt(float z, std::int32_t material)
{
    const ScreenVertex v = AtDepth(z);
    BX_AppendRenderList(v, v, v, &MaterialNo(material));
}

// Turns the recorded material pointers back into indices. BX_Materials must still be the array
// that was in use when the calls were recorded, so read this before another ResetPipeline.
std::vector<std::int32_t> FlushedMaterials()
{
    std::vector<std::int32_t> drawn;
    for (const StateCall& call : g_stateCalls) {
        drawn.push_back(static_cast<std::int32_t>(call.material - BX_Materials));
    }
    return drawn;
}

class RenderListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenBoard();
        ResetPipeline();
        // Methods are installed after ResetPipeline because that call clears the whole table.
        BX_SetRenderMethod(kDeferredMethod, RecordingState, 1);
        BX_SetRenderMethod(kDirectMethod, RecordingState, 0);
        for (std::int32_t i = 1; i < 16; ++i) {
            MaterialNo(i).rendermethod = kDeferredMethod;
        }
    }
};

// The number comes back unchanged even when nothing is stored. Scanning the whole table also
// catches an index that wrapped, such as 300 landing in entry 44.
TEST(MethodTable, SetRenderMethodStoresOnlyNumbersBelow256)
{
    ResetPipeline();
    EXPECT_EQ(300, BX_SetRenderMethod(300, RecordingState, 1));
    EXPECT_EQ(-1, BX_SetRenderMethod(-1, RecordingState, 1));
    for (const RenderMethodEntry& entry : BX_MethodTable) {
        EXPECT_EQ(nullptr, entry.state);
        EXPECT_EQ(0, entry.deferred);
    }
    EXPECT_EQ(255, BX_SetRenderMethod(255, RecordingState, 1));
    EXPECT_EQ(&RecordingState, BX_MethodTable[255].state);
    EXPECT_EQ(1, BX_MethodTable[255].deferred);
}

TEST_F(RenderListTest, EqualKeysKeepAppendOrderLargestFirst)
{
    BX_RenderList.sortMode = BX_SORT_FARTHEST;
    AppendAt(5.0f, 1);
    AppendAt(9.0f, 2);
    AppendAt(9.0f, 3);
    AppendAt(2.0f, 4);
    BX_FlushRenderList();
    // Keys 5, 9, 9, 2 sort to 9, 9, 5, 2, and materials 2 and 3 share a key, so only a stable sort
    // keeps them in append order.
    EXPECT_EQ((std::vector<std::int32_t>{2, 3, 1, 4}), FlushedMaterials());
    EXPECT_EQ(4, GH_TraceCount("grDrawTriangle"));
    EXPECT_EQ(4, BX_RenderList.length) << "the flush leaves the list for the next BX_BeginFrame";
}

TEST_F(RenderListTest, TwoPassesBelowFar65536SeeOnlyTheLow16Bits)
{
    struct Case {
        float far;
        std::vector<std::int32_t> order;
    };
    // Keys 70000 (M1), 4464 (M2), 5000 (M3); 70000 & 0xFFFF = 4464.
    for (const Case& c : {Case{65535.0f, {3, 1, 2}}, Case{65536.0f, {1, 3, 2}}}) {
        // The reset clears the recorded calls, the methods and the materials, so both cases start
        // alike and the method has to be installed again inside the loop.
        ResetPipeline(16, c.far);
        BX_SetRenderMethod(kDeferredMethod, RecordingState, 1);
        for (std::int32_t i = 1; i <= 3; ++i) MaterialNo(i).rendermethod = kDeferredMethod;
        AppendAt(70000.0f, 1);
        AppendAt(4464.0f, 2);
        AppendAt(5000.0f, 3);
        // The stored key is complete; the upper bits are ignored only while sorting.
        EXPECT_EQ(70000, BX_RenderList.keys[0]);
        BX_FlushRenderList();
        EXPECT_EQ(c.order, FlushedMaterials()) << "far distance " << c.far;
    }
}

TEST(RadixSort, MatchesAStableDescendingSortForRandomKeys)
{
    ResetPipeline(2000);
    std::mt19937 random(1234);
    for (std::int32_t passes : {2, 4}) {
        const std::int32_t n = 1500;
        // Keys are written straight into the list without appending triangles, so the length is
        // set by hand. It must stay within the capacity of 2000.
        BX_RenderList.length = n;
        std::uniform_int_distribution<std::int32_t> small(0, 300);
        for (std::int32_t i = 0; i < n; ++i) {
            // For two passes the keys reach 300, beyond one byte, so the second pass matters, and
            // 1500 draws from 301 values must repeat some. For four passes any bit pattern may
            // occur, including negative keys.
            BX_RenderList.keys[i] = passes == 2 ? small(random) : static_cast<std::int32_t>(random());
        }
        BX_SortRenderList(passes);
        std::vector<std::int32_t> expected(n);
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), [](std::int32_t a, std::int32_t b) {
            // Keys compare as unsigned: -1 counts as 4294967295 and comes first.
            return static_cast<std::uint32_t>(BX_RenderList.keys[a]) > static_cast<std::uint32_t>(BX_RenderList.keys[b]);
        });
        for (std::int32_t i = 0; i < n; ++i) {
            // Comparing positions instead of keys also checks that equal keys keep their original
            // order.
            ASSERT_EQ(expected[i], BX_RenderList.order[i]) << "position " << i << " with " << passes << " passes";
        }
    }
}

TEST_F(RenderListTest, EmptyListFlushCallsNothing)
{
    BX_FlushRenderList();
    EXPECT_TRUE(g_stateCalls.empty());
    EXPECT_EQ(0, GH_TraceCount("grDrawTriangle"));
}

// The entry is appended directly, so the method's deferred flag of 0 does not keep it out of the
// list. The third vertex sits about 100 rows lower, so a filled triangle would light the area
// checked last.
TEST_F(RenderListTest, LineEntryDrawsOneLineFromFirstToSecondVertex)
{
    MaterialNo(1).rendermethod = 1;
    BX_SetRenderMethod(1, RecordingState, 0);
    BX_AppendRenderList(AtDepth(5.0f, 100.0f, 100.5f), AtDepth(5.0f, 140.0f, 100.5f), AtDepth(5.0f, 120.0f, 200.0f),
                        &MaterialNo(1));
    BX_FlushRenderList();
    EXPECT_EQ(1, GH_TraceCount("grDrawLine"));
    EXPECT_EQ(0, GH_TraceCount("grDrawTriangle"));
    EXPECT_GE(CountLit(95, 99, 146, 102), 38) << "the line from (100, 100) to (140, 100) is drawn";
    EXPECT_EQ(0, CountLit(100, 110, 141, 200)) << "no triangle towards the third vertex";
}

TEST(DepthKey, SortModes)
{
    ResetPipeline();
    struct Case {
        std::uint8_t mode;
        float z0, z1, z2;
        std::int32_t key;
    };
    // The key is cut to a whole number, not rounded: 2.9 gives 2. The last two cases cover
    // conversions with no valid integer result: a depth too large is held at the maximum, and NaN
    // gives 0.
    const Case cases[] = {
        {BX_SORT_AVERAGE, 1.0f, 2.0f, 3.0f, 1},  // 6 x 0.33333 = 1.99998
        {BX_SORT_AVERAGE, 3.0f, 3.0f, 3.0f, 2},  // 9 x 0.33333 = 2.99997
        {BX_SORT_FARTHEST, 1.0f, 2.9f, 2.0f, 2},
        {BX_SORT_NEAREST, 7.5f, 2.9f, 3.0f, 2},
        {BX_SORT_FARTHEST, 1e12f, 1.0f, 1.0f, std::numeric_limits<std::int32_t>::max()},
        {BX_SORT_FARTHEST, NAN, NAN, NAN, 0},
    };
    for (const Case& c : cases) {
        BX_RenderList.sortMode = c.mode;
        EXPECT_EQ(c.key, BX_DepthKey(c.z0, c.z1, c.z2)) << "mode " << int(c.mode) << " depths " << c.z0 << ", " << c.z1
                                                        << ", " << c.z2;
    }
}

// Depth equals the material number, so a batch comes out in falling order. Sorting covers one
// batch at a time: M4 is drawn before M8 although M8 is farther away.
TEST_F(RenderListTest, FullListFlushesEarlyAndLosesNothing)
{
    ResetPipeline(4);
    BX_SetRenderMethod(kDeferredMethod, RecordingState, 1);
    for (std::int32_t i = 1; i <= 10; ++i) MaterialNo(i).rendermethod = kDeferredMethod;
    for (std::int32_t i = 1; i <= 10; ++i) {
        AppendAt(static_cast<float>(i), i);
        ASSERT_LE(BX_RenderList.length, 4);
    }
    BX_FlushRenderList();
    EXPECT_EQ(10, GH_TraceCount("grDrawTriangle"));
    // Two early flushes of four (each farthest first), then the last two.
    EXPECT_EQ((std::vector<std::int32_t>{4, 3, 2, 1, 8, 7, 6, 5, 10, 9}), FlushedMaterials());
}

// Appending must leave the length at 0, since a counted triangle without an entry would send the
// flush to storage that is gone.
TEST_F(RenderListTest, WithoutEntriesDeferredTrianglesAreDropped)
{
    BX_FreeRenderList();
    AppendAt(3.0f, 1);
    BX_FlushRenderList();
    EXPECT_EQ(0, BX_RenderList.length);
    EXPECT_EQ(0, GH_TraceCount("grDrawTriangle"));
}

TEST_F(RenderListTest, BeginFrameResetsTheFrame)
{
    AppendAt(3.0f, 1);
    // Fields are made dirty first so that the checks below prove a reset instead of passing on
    // values left by SetUp.
    BX_FrameLights.count = 2;
    BX_Context.lastStateMaterial = &MaterialNo(1);
    const std::int32_t before = BX_RenderList.frameNumber;
    BX_BeginFrame();
    EXPECT_EQ(before + 1, BX_RenderList.frameNumber);
    EXPECT_EQ(before + 1, BX_TextureFrame) << "the texture memory stamps binds with the new frame";
    EXPECT_EQ(0, BX_RenderList.length);
    EXPECT_EQ(0, BX_FrameLights.count);
    EXPECT_EQ(nullptr, BX_Context.lastStateMaterial);

    TextureSlot slots[3] = {};
    for (TextureSlot& slot : slots) slot.lastused = 12345;
    BX_Textures = slots;
    BX_TextureCount = 3;
    // The next increment would overflow, so the counter restarts at 0. Slot stamps are cleared
    // with it, otherwise 12345 would look later than the frames that follow.
    BX_RenderList.frameNumber = std::numeric_limits<std::int32_t>::max();
    BX_BeginFrame();
    // The slots live on this test's stack, so the global pointer is taken back before they go out
    // of scope.
    BX_Textures = nullptr;
    BX_TextureCount = 0;
    EXPECT_EQ(0, BX_RenderList.frameNumber);
    for (const TextureSlot& slot : slots) EXPECT_EQ(0, slot.lastused) << "texture slots restart with the frame number";
}

TEST(RenderListInit, SelectsModeOneAndImagePalettes)
{
    // Cleared first so that the later check shows BX_InitRenderList itself turned it on.
    BX_UseImagePalette = 0;
    BX_InitRenderList(3000);
    EXPECT_EQ(3000, BX_RenderList.capacity);
    EXPECT_EQ(BX_SORT_FARTHEST, BX_RenderList.sortMode);
    EXPECT_EQ(1, BX_UseImagePalette);
    EXPECT_NE(nullptr, BX_RenderList.order);
    // A negative capacity is treated as 0 and leaves no key array.
    BX_InitRenderList(-5);
    EXPECT_EQ(0, BX_RenderList.capacity);
    EXPECT_EQ(nullptr, BX_RenderList.keys);
}

TEST(Depth2D, StoresTheReciprocal)
{
    BX_Set2DDepth(1.0f);
    EXPECT_EQ(1.0f, BX_RenderList.depth2D);
    BX_Set2DDepth(4.0f);
    EXPECT_EQ(0.25f, BX_RenderList.depth2D);
}

} // namespace
