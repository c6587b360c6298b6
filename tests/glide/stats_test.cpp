// The board's counters (grSstPerfStats, grTriStats) and the status calls.
#include "glide_test.h"

using namespace glide_test;

namespace {

class Stats : public GlideTest {
protected:
    void SetUp() override
    {
        GlideTest::SetUp();
        guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
        ClearBlack();
        grSstResetPerfStats();
        grResetTriStats();
    }
    static GrSstPerfStats_t Read()
    {
        GrSstPerfStats_t s{};
        grSstPerfStats(&s);
        return s;
    }
};

TEST_F(Stats, PixelCountersCountWhatWasDrawn)
{
    Rect(0, 0, 100, 50, 255, 255, 255);   // 5000 pixels in and out
    GrSstPerfStats_t s = Read();
    EXPECT_EQ(s.pixelsIn, 5000u);
    EXPECT_EQ(s.pixelsOut, 5000u);
    EXPECT_EQ(s.zFuncFail + s.aFuncFail + s.chromaFail, 0u);

    // Depth: a nearer rectangle, then a farther one over half of it.
    grSstResetPerfStats();
    grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
    grDepthBufferFunction(GR_CMP_LESS);
    grDepthMask(FXTRUE);
    Rect(200, 0, 300, 10, 255, 0, 0, 255, 1.0f / 2);    // w = 2, 1000 pixels
    Rect(250, 0, 350, 10, 0, 255, 0, 255, 1.0f / 8);    // w = 8: 500 behind, 500 free
    s = Read();
    EXPECT_EQ(s.pixelsIn, 2000u);
    EXPECT_EQ(s.zFuncFail, 500u);
    EXPECT_EQ(s.pixelsOut, 1500u);
    grDepthBufferMode(GR_DEPTHBUFFER_DISABLE);
    grDepthMask(FXFALSE);

    // Alpha test and chroma key.
    grSstResetPerfStats();
    guAlphaSource(GR_ALPHASOURCE_ITERATED_ALPHA);
    grAlphaTestFunction(GR_CMP_GREATER);
    grAlphaTestReferenceValue(100);
    Rect(0, 100, 10, 110, 255, 255, 255, 50);   // 100 pixels fail
    grAlphaTestFunction(GR_CMP_ALWAYS);
    grChromakeyMode(GR_CHROMAKEY_ENABLE);
    grChromakeyValue(0xFFFF00);
    guColorCombineFunction(GR_COLORCOMBINE_CCRGB);   // other = iterated: the key compares it
    grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, GR_COMBINE_LOCAL_NONE,
                   GR_COMBINE_OTHER_ITERATED, FXFALSE);
    Rect(0, 200, 10, 205, 255, 255, 0);   // 50 pixels keyed out
    s = Read();
    EXPECT_EQ(s.aFuncFail, 100u);
    EXPECT_EQ(s.chromaFail, 50u);
    EXPECT_EQ(s.pixelsIn, 150u);
    EXPECT_EQ(s.pixelsOut, 0u);

    // A clear counts as pixels written, not as pixels in.
    grSstResetPerfStats();
    grClipWindow(0, 0, 20, 10);
    grBufferClear(0, 0, 0);
    s = Read();
    EXPECT_EQ(s.pixelsIn, 0u);
    EXPECT_EQ(s.pixelsOut, 200u);
}

TEST_F(Stats, TriangleCountersCountSubmittedAndDrawnTriangles)
{
    grCullMode(GR_CULL_NEGATIVE);
    Triangle(Vertex(10, 10), Vertex(50, 10), Vertex(10, 50));   // drawn
    Triangle(Vertex(10, 10), Vertex(10, 50), Vertex(50, 10));   // culled
    Triangle(Vertex(10, 10), Vertex(20, 20), Vertex(30, 30));   // no area
    FxU32 in = 0, drawn = 0;
    grTriStats(&in, &drawn);
    EXPECT_EQ(in, 3u);
    EXPECT_EQ(drawn, 1u);
    grResetTriStats();
    grTriStats(&in, &drawn);
    EXPECT_EQ(in, 0u);
    EXPECT_EQ(drawn, 0u);
}

TEST_F(Stats, TheBoardIsNeverBusyAndItsBeamMoves)
{
    Rect(0, 0, 10, 10, 255, 255, 255);
    grSstIdle();
    EXPECT_FALSE(grSstIsBusy());
    // The card's first poll clears the pixel counters.
    EXPECT_EQ(Read().pixelsOut, 0u);
    const FxU32 status = grSstStatus();
    EXPECT_EQ(status & 0x3F, 0x3Fu);          // the FIFO is empty
    EXPECT_EQ(status & (7u << 7), 0u);        // nothing busy
    EXPECT_EQ(status >> 28 & 7u, 0u);         // no swaps pending
    // A program waiting for the retrace gets it.
    bool retrace = false;
    for (int i = 0; i < 2000000 && !retrace; ++i) retrace = grSstVRetraceOn();
    EXPECT_TRUE(retrace);
    EXPECT_LT(grSstVideoLine(), 480u + 45u);
}

TEST_F(Stats, ErrorsReachTheProgramsCallback)
{
    static int calls = 0;
    static bool fatal = true;
    calls = 0;
    grErrorSetCallback([](const char*, FxBool is_fatal) { ++calls, fatal = is_fatal != 0; });
    grCullMode(99);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(fatal);
    grErrorSetCallback(nullptr);
    grCullMode(99);
    EXPECT_EQ(calls, 1);
}

} // namespace
