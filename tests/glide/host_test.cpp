// Host extension of the software Glide board: hardware description and the
// configuration that changes it, simulated failures, the presenter, buffer
// copies and the call trace.
#include "glide_test.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using namespace glide_test;

// Tests here edit the host configuration freely, because GlideTest resets it in both SetUp and
// TearDown and no edit reaches the next test.
class Host : public GlideTest {
protected:
    // Reads the whole configuration, lets edit alter it and writes it back, so fields that edit
    // leaves alone keep their values. The parameter is a plain function pointer, so only lambdas
    // without captures can be passed.
    static void Change(void (*edit)(GH_Config&))
    {
        GH_Config c;
        GH_GetConfig(&c);
        edit(c);
        GH_SetConfig(&c);
    }
    // Returns the result instead of asserting it, so that tests can expect a refusal. It may be
    // called while the fixture's screen is still open.
    static bool Open() { return grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_RGBA, GR_ORIGIN_UPPER_LEFT, 2, 1); }
};

TEST_F(Host, DefaultBoardIsOneVoodooWithOneTmu)
{
    GrHwConfiguration hw;
    ASSERT_TRUE(grSstQueryHardware(&hw));
    EXPECT_EQ(hw.num_sst, 1);
    EXPECT_EQ(hw.SSTs[0].type, GR_SSTTYPE_VOODOO);
    EXPECT_EQ(hw.SSTs[0].sstBoard.VoodooConfig.nTexelfx, 1);
    EXPECT_EQ(hw.SSTs[0].sstBoard.VoodooConfig.tmuConfig[0].tmuRam, 2);
    EXPECT_EQ(grSstScreenWidth(), 640u);
    EXPECT_EQ(grSstScreenHeight(), 480u);
}

TEST_F(Host, BoardAbsentOrOfAnotherType)
{
    Change([](GH_Config& c) { c.board_present = 0; });
    GrHwConfiguration hw;
    // hw has no initial value, so the zero count checked next must be written by the query even
    // though it returns false.
    EXPECT_FALSE(grSstQueryHardware(&hw));
    EXPECT_EQ(hw.num_sst, 0);
    EXPECT_FALSE(Open());
    for (int type : {GR_SSTTYPE_SST96, GR_SSTTYPE_AT3D}) {
        Change([](GH_Config& c) { c.board_present = 1; });
        // Spelled out rather than passed to Change, since the lambda would have to capture type.
        GH_Config c;
        GH_GetConfig(&c);
        c.board_type = type;
        GH_SetConfig(&c);
        ASSERT_TRUE(grSstQueryHardware(&hw));
        EXPECT_EQ(hw.SSTs[0].type, type);
    }
}

TEST_F(Host, ConfigurationComesFromTheEnvironment)
{
    ::setenv("GH_BOARD", "0", 1);
    ::setenv("GH_TMU_MB", "4", 1);
    ::setenv("GH_REFUSE_LFB_8888", "1", 1);
    // The variables take effect in GH_ResetConfig, so they must be set before it. Likewise,
    // unsetting them below changes nothing until the second reset.
    GH_ResetConfig();
    GH_Config c;
    GH_GetConfig(&c);
    EXPECT_EQ(c.board_present, 0);
    EXPECT_EQ(c.tmu_memory_mb, 4);
    EXPECT_EQ(c.refuse_lfb_8888, 1);
    GrHwConfiguration hw;
    EXPECT_FALSE(grSstQueryHardware(&hw));
    ::unsetenv("GH_BOARD");
    ::unsetenv("GH_TMU_MB");
    ::unsetenv("GH_REFUSE_LFB_8888");
    GH_ResetConfig();
    GH_GetConfig(&c);
    EXPECT_EQ(c.board_present, 1);
    EXPECT_EQ(c.tmu_memory_mb, 2);
    EXPECT_EQ(c.refuse_lfb_8888, 0);
}

TEST_F(Host, WinOpenRefusals)
{
    Change([](GH_Config& c) { c.refuse_win_open = 1; });
    EXPECT_FALSE(Open());
    EXPECT_NE(std::string(GH_LastError()).find("grSstWinOpen"), std::string::npos);
    // Clearing the flag is enough for the next open to succeed; the earlier refusal leaves nothing
    // behind.
    Change([](GH_Config& c) { c.refuse_win_open = 0; });
    EXPECT_TRUE(Open());
    EXPECT_FALSE(grSstWinOpen(0, GR_RESOLUTION_1024x768, GR_REFRESH_60Hz, GR_COLORFORMAT_RGBA, GR_ORIGIN_UPPER_LEFT, 2, 1));
    EXPECT_FALSE(grSstWinOpen(0, GR_RESOLUTION_640x480, 9, GR_COLORFORMAT_RGBA, GR_ORIGIN_UPPER_LEFT, 2, 1));
    grGlideShutdown();
    EXPECT_FALSE(Open()) << "grGlideInit must come first";
    grGlideInit();
    EXPECT_TRUE(Open());
    // Every listed resolution opens with its size.
    const int sizes[][2] = {{320, 200}, {320, 240}, {400, 256}, {512, 384}, {640, 200}, {640, 350},
                            {640, 400}, {640, 480}, {800, 600}, {960, 720}, {856, 480}};
    // The index itself is passed as the resolution, so the rows of sizes must stay in the numeric
    // order of the GR_RESOLUTION constants. Row 7, for instance, is 640 x 480.
    for (int r = 0; r < 11; ++r) {
        ASSERT_TRUE(grSstWinOpen(0, r, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT, 2, 1)) << r;
        EXPECT_EQ(int(grSstScreenWidth()), sizes[r][0]);
        EXPECT_EQ(int(grSstScreenHeight()), sizes[r][1]);
    }
}

// What the presenter callback last saw, and how often it ran. The test hands its address to the
// board as the user pointer.
struct Presented {
    int calls = 0;
    int width = 0, height = 0, stride = 0;
    uint16_t pixel = 0;
};

TEST_F(Host, PresenterReceivesEveryNewFrontBuffer)
{
    Presented seen;
    GH_SetPresenter(
        [](void* user, const uint16_t* pixels, int width, int height, int stride) {
            Presented& p = *static_cast<Presented*>(user);
            ++p.calls;
            p.width = width, p.height = height, p.stride = stride;
            // The last visible pixel, found through the stride: 479 * 1024 + 639 = 491135 for this
            // screen. Stepping by width instead would land in an earlier row.
            p.pixel = pixels[size_t(height - 1) * size_t(stride) + size_t(width - 1)];
        },
        &seen);
    grBufferClear(0xFFFF0000, 0, 0xFFFF);
    grBufferSwap(1);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.width, 640);
    EXPECT_EQ(seen.height, 480);
    EXPECT_EQ(seen.stride, 1024);
    EXPECT_EQ(seen.pixel, 0xF800);
    EXPECT_EQ(grBufferNumPending(), 0);
    grBufferClear(0xFF0000FF, 0, 0xFFFF);
    // A swap interval of 0 must reach the presenter just as an interval of 1 does.
    grBufferSwap(0);
    EXPECT_EQ(seen.calls, 2);
    EXPECT_EQ(seen.pixel, 0x001F);
    std::vector<uint16_t> front(640 * 480);
    ASSERT_TRUE(GH_CopyBuffer(0, front.data(), 640));
    EXPECT_EQ(front[1000], 0x001F);
    // Red was drawn and swapped to the front, then blue was drawn in the other buffer and swapped,
    // which brought red round to the back again.
    EXPECT_EQ(GH_ReadPixel(1, 0, 0), 0xF800) << "the back buffer is the older frame";
    EXPECT_FALSE(GH_CopyBuffer(7, front.data(), 640));
    // seen lives on this test's stack, so the board must let go of its address before the test
    // returns.
    GH_SetPresenter(nullptr, nullptr);
}

TEST_F(Host, TraceRecordsCallsWithTheirArguments)
{
    GH_SetTrace(1);
    GH_TraceClear();
    EXPECT_TRUE(Open());
    grClipWindow(0, 0, 640, 480);
    grConstantColorValue(0xFC0000FF);
    grDepthBiasLevel(-1);
    guFogGenerateLinear(nullptr, 100.0f, 500.0f);
    const GrVertex a = Vertex(1, 2), b = Vertex(30, 4);
    grDrawLine(&a, &b);
    grDrawLine(&a, &b);
    GrLfbInfo_t info{};
    info.size = 20;
    grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_8888, GR_ORIGIN_UPPER_LEFT, FXTRUE, &info);
    grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER);
    const std::string trace = GH_TraceText();
    // Each expected line ends in a newline, so its tail is matched exactly, but the order of the
    // lines is not checked. Pointers appear as ptr or null, which keeps the text the same from run
    // to run.
    for (const char* line : {"grSstWinOpen(0, 7, 0, 2, 0, 2, 1) -> 1\n", "grClipWindow(0, 0, 640, 480)\n",
                             "grConstantColorValue(0xFC0000FF)\n", "grDepthBiasLevel(-1)\n",
                             "guFogGenerateLinear(null, 100, 500)\n", "grDrawLine((1, 2), (30, 4))\n",
                             "grLfbLock(1, 1, 5, 0, 1, ptr) -> 1\n", "grLfbUnlock(1, 1) -> 1\n"})
        EXPECT_NE(trace.find(line), std::string::npos) << "missing " << line << "in\n" << trace;
    EXPECT_EQ(GH_TraceCount("grDrawLine"), 2);
    EXPECT_EQ(GH_TraceCount("grDraw"), 0) << "names are matched whole";
    GH_SetTrace(0);
    // Made with tracing off, so the count stays at the one call recorded earlier.
    grClipWindow(1, 1, 2, 2);
    EXPECT_EQ(GH_TraceCount("grClipWindow"), 1);
    GH_TraceClear();
    EXPECT_STREQ(GH_TraceText(), "");
}

TEST_F(Host, TraceSinkAndTraceFile)
{
    std::vector<std::string> lines;
    GH_SetTraceSink([](void* user, const char* line) { static_cast<std::vector<std::string>*>(user)->push_back(line); },
                    &lines);
    GH_SetTrace(1);
    grSstSelect(0);
    // Detached before the checks because lines is a local. The sink gets its text without the
    // newline that GH_TraceText puts after each call.
    GH_SetTraceSink(nullptr, nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "grSstSelect(0)");

    const std::string path = TempPath("trace.txt");
    // The name holds only the process id and trace.txt, so an earlier run with the same id could
    // have left a file there.
    std::remove(path.c_str());
    ::setenv("GH_TRACE", path.c_str(), 1);
    // This reset picks up GH_TRACE and starts tracing to the file, so the grCullMode call after it
    // is the first one recorded.
    GH_ResetConfig();
    grCullMode(GR_CULL_DISABLE);
    ::unsetenv("GH_TRACE");
    GH_ResetConfig();   // closes the file, tracing off
    // Must not show up in the file, whose text is compared as a whole below.
    grCullMode(GR_CULL_NEGATIVE);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "grCullMode(0)\n");
    std::remove(path.c_str());
}

TEST_F(Host, MisuseIsRecordedAndHarmless)
{
    GH_ClearError();
    grColorCombine(99, 0, 0, 0, 0);
    EXPECT_NE(std::string(GH_LastError()).find("grColorCombine"), std::string::npos);
    grRenderBuffer(GR_BUFFER_AUXBUFFER);
    EXPECT_NE(std::string(GH_LastError()).find("grRenderBuffer"), std::string::npos);
    // For these three calls the test only asks that they return: null records, null vertices, and
    // a second texture unit that the default board does not have.
    grTexSource(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, nullptr);
    grTexDownloadMipMap(GR_TMU1, 0, GR_MIPMAPLEVELMASK_BOTH, nullptr);
    grDrawTriangle(nullptr, nullptr, nullptr);
    grGlideShutdown();
    // Drawing and buffer calls without a screen do nothing.
    const GrVertex a = Vertex(0, 0), b = Vertex(10, 0), c = Vertex(0, 10);
    grDrawTriangle(&a, &b, &c);
    grBufferClear(0, 0, 0);
    grBufferSwap(1);
    GrLfbInfo_t info{};
    info.size = sizeof info;
    EXPECT_FALSE(grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info));
    EXPECT_EQ(GH_ReadPixel(1, 0, 0), 0);
    // Puts the library back in the initialised state that SetUp left, before TearDown shuts it
    // down.
    grGlideInit();
}

} // namespace
