// The device layer on the software Glide board: start-up and detection,
// video modes, the frame-buffer lock and its 5-6-5 fallback, colour, clip
// window, clearing as drawn, render buffer, swapping and the fog hooks. The
// board's call trace shows which Glide calls were made; its configuration
// simulates a missing board, refused locks and a refused screen.
#include <gtest/gtest.h>

#include <glide.h>
#include <glide_host.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "device/bx_device.h"
#include "device/bx_draw2d.h"
#include "device/bx_fog.h"
#include "device/bx_glide_mode.h"
#include "device/bx_glide_screen.h"
#include "device/bx_glide_start.h"
#include "render/bx_context.h"
#include "render/bx_dispatch.h"
#include "render/bx_frame.h"
#include "texture/bx_texmem.h"
#include "texture/bx_texture.h"
#include "world/bx_light.h"
#include "world/bx_modelfile.h"

namespace {

// Returns a copy by value, so a caller can keep one snapshot and search it several times, as the
// swap test does to compare two positions.
std::string Trace()
{
    return GH_TraceText();
}

// Matches any substring of the trace, so a caller may give only the start of a call.
// "grSstWinOpen(0, 2, 0, " matches whatever the later arguments and the result are.
bool TraceHas(const std::string& line)
{
    return Trace().find(line) != std::string::npos;
}

// The visible front or back buffer as 5-6-5 pixels.
std::vector<std::uint16_t> Buffer(int buffer)
{
    // The size is fixed at 640 x 480 = 307200 pixels with a stride of 640, so use this only with a
    // screen of that mode.
    std::vector<std::uint16_t> pixels(640 * 480);
    // EXPECT_EQ does not stop the function. If the copy fails, the caller still gets a vector of
    // full size, zero where nothing was written, and the failure is already recorded.
    EXPECT_EQ(GH_CopyBuffer(buffer, pixels.data(), 640), 1) << "buffer " << buffer;
    return pixels;
}

// Reads the whole configuration, lets the callback alter it and writes it back, so settings made
// earlier in a test survive. The parameter is a plain function pointer: only lambdas without
// captures convert to it.
void Configure(void (*change)(GH_Config&))
{
    GH_Config config;
    GH_GetConfig(&config);
    change(config);
    GH_SetConfig(&config);
}

// A started Glide device; each test opens its own screen and closes it after.
class GlideDevice : public ::testing::Test {
protected:
    // The order matters: the configuration must be reset and adjusted before the device starts,
    // and the render list is initialised first because the start-up is expected to leave its
    // entries allocated.
    void SetUp() override
    {
        GH_ResetConfig();
        // Dithering would vary the stored pixels from place to place. With it off, a colour maps
        // to one exact 5-6-5 value that tests can compare, such as 0xF800 for full red.
        Configure([](GH_Config& c) { c.dither = 0; });
        GH_SetTrace(1);
        BX_InitRenderList(16);
        BX_DeviceKind = BX_DEVICE_GLIDE;
        BX_StartDevice();
        // A start that finds no board sets the kind to 0. A fatal failure here makes Google Test
        // skip the test body.
        ASSERT_EQ(BX_DeviceKind, BX_DEVICE_GLIDE);
        GH_TraceClear();
    }
    // Runs after a failed assertion too. Trace and configuration are global to the process, so a
    // refusal switched on by one test would otherwise reach the next.
    void TearDown() override
    {
        grSstWinClose();
        GH_SetTrace(0);
        GH_TraceClear();
        GH_ResetConfig();
    }
    // Returns void because ASSERT_EQ needs a plain return. The trace is cleared afterwards, so a
    // test that calls this sees only the calls it causes itself.
    void Open()
    {
        ASSERT_EQ(BX_Device.setVideoMode(640, 480, 60), 1);
        GH_TraceClear();
    }
};

TEST_F(GlideDevice, StartUpFillsTableHooksAndSettings)
{
    EXPECT_EQ(BX_DeviceRecord.kind, 4);
    EXPECT_STREQ(BX_DeviceRecord.drivername, "Voodoo");
    EXPECT_STREQ(BX_DeviceRecord.boardname, "VOODOO");
    EXPECT_EQ(BX_VideoModes[0].number, GR_RESOLUTION_640x480);
    EXPECT_EQ(BX_VideoModes[0].width, 640);
    EXPECT_EQ(BX_VideoModes[0].height, 480);
    EXPECT_EQ(BX_VideoModes[0].bits, 16);
    // The entry numbered -1 marks the end of the mode list, so checking entry 1 proves that entry
    // 0 stands alone.
    EXPECT_EQ(BX_VideoModes[1].number, -1) << "detection lists exactly one mode";

    // Every slot and hook holds the operation of its name, in slot order.
    struct Installed {
        const char* name;
        const void* slot;
        const void* operation;
    };
    // The operations have different signatures. Converting each pointer to const void* lets one
    // table hold and compare them all.
    const auto address = [](auto function) { return reinterpret_cast<const void*>(function); };
    const Installed installed[] = {
        {"setVideoMode", address(BX_Device.setVideoMode), address(&BX_SetVideoMode)},
        {"beginScreen", address(BX_Device.beginScreen), address(&BX_BeginScreen)},
        {"endScreen", address(BX_Device.endScreen), address(&BX_EndScreen)},
        {"flushRenderList", address(BX_Device.flushRenderList), address(&BX_FlushRenderList)},
        {"setClipWindow", address(BX_Device.setClipWindow), address(&BX_SetClipWindow)},
        {"setColour", address(BX_Device.setColour), address(&BX_SetColour)},
        {"fillRect", address(BX_Device.fillRect), address(&BX_FillRect)},
        {"drawBox", address(BX_Device.drawBox), address(&BX_DrawBox)},
        {"drawLine", address(BX_Device.drawLine), address(&BX_DrawLine)},
        {"drawVLine", address(BX_Device.drawVLine), address(&BX_DrawVLine)},
        {"drawHLine", address(BX_Device.drawHLine), address(&BX_DrawHLine)},
        {"drawText", address(BX_Device.drawText), address(&BX_DrawText)},
        {"makeColour", address(BX_Device.makeColour), address(&BX_MakeColour)},
        {"readRegion", address(BX_Device.readRegion), address(&BX_ReadRegion)},
        {"writeRegion", address(BX_Device.writeRegion), address(&BX_WriteRegion)},
        {"drawImage", address(BX_Device.drawImage), address(&BX_DrawImage)},
        {"clearScreen", address(BX_Device.clearScreen), address(&BX_ClearScreen)},
        {"setRenderBuffer", address(BX_Device.setRenderBuffer), address(&BX_SetRenderBuffer)},
        {"swapBuffers", address(BX_Device.swapBuffers), address(&BX_SwapBuffers)},
        {"addTexture", address(BX_Device.addTexture), address(&BX_AddTexture)},
        {"setTextureCount", address(BX_Device.setTextureCount), address(&BX_SetTextureCount)},
        {"freeTextures", address(BX_Device.freeTextures), address(&BX_FreeTextures)},
        {"loadTexture", address(BX_Device.loadTexture), address(&BX_LoadTexture)},
        {"drawSprite", address(BX_Device.drawSprite), address(&BX_DrawSprite)},
        {"drawScaledSprite", address(BX_Device.drawScaledSprite), address(&BX_DrawScaledSprite)},
        {"drawPolygons", address(BX_Device.drawPolygons), address(&BX_DrawPolygons)},
        {"hook setFogColour", address(BX_Hooks.setFogColour), address(&BX_SetFogColour)},
        {"hook setFogMode", address(BX_Hooks.setFogMode), address(&BX_SetFogMode)},
        {"hook setFogRange", address(BX_Hooks.setFogRange), address(&BX_SetFogRange)},
        {"hook textureMemorySize", address(BX_Hooks.textureMemorySize), address(&BX_TextureMemorySize)},
        {"hook evictTexture", address(BX_Hooks.evictTexture), address(&BX_EvictTexture)},
        {"hook downloadTexture", address(BX_Hooks.downloadTexture), address(&BX_DownloadTexture)},
        {"hook bindTexture", address(BX_Hooks.bindTexture), address(&BX_BindTexture)},
    };
    // 26 device slots plus 7 hooks. Adding or dropping a row without changing this sum stops the
    // build, so the table cannot shrink unnoticed.
    static_assert(sizeof(installed) / sizeof(installed[0]) == 26 + 7);
    for (const Installed& entry : installed) {
        EXPECT_EQ(entry.slot, entry.operation) << entry.name;
    }

    EXPECT_NE(BX_MethodTable[1].state, nullptr) << "the render methods are registered";
    EXPECT_EQ(BX_TextureMipLevels, -1);
    EXPECT_EQ(BX_TextureMemory, BX_TextureMemorySize());
    EXPECT_EQ(BX_FloatTexCoords, 1);
    EXPECT_EQ(BX_UnitShade, 1);
    EXPECT_EQ(BX_RenderList.sortMode, BX_SORT_AVERAGE);
    EXPECT_NE(BX_RenderList.entries, nullptr) << "entries allocated for the stored capacity";
}

// SetUp has already started the device once, so this is a second start. It must write the detected
// kind back over BX_DEVICE_DETECT and must not append a second mode to the list.
TEST_F(GlideDevice, DetectKindZeroOnABoardBehavesAsFour)
{
    BX_DeviceKind = BX_DEVICE_DETECT;
    BX_StartDevice();
    EXPECT_EQ(BX_DeviceKind, BX_DEVICE_GLIDE);
    EXPECT_EQ(BX_Device.setVideoMode, &BX_SetVideoMode);
    EXPECT_EQ(BX_VideoModes[0].number, 7);
    EXPECT_EQ(BX_VideoModes[1].number, -1) << "detection empties the list before adding its mode";
}

TEST_F(GlideDevice, BoardNameFollowsTheTypeOfTheFirstBoard)
{
    struct Case {
        int type;
        const char* name;
    };
    // VOODOO has to stay last: the check after the loop expects a board of another type to leave
    // the name from the final round in place.
    const Case cases[] = {{GR_SSTTYPE_SST96, "SST96"}, {GR_SSTTYPE_AT3D, "AT3D"}, {GR_SSTTYPE_VOODOO, "VOODOO"}};
    for (const Case& c : cases) {
        // Done by hand instead of through Configure, because the change depends on the loop
        // variable and a capturing lambda does not convert to a function pointer.
        GH_Config config;
        GH_GetConfig(&config);
        config.board_type = c.type;
        GH_SetConfig(&config);
        EXPECT_EQ(BX_DetectHardware(), 4);
        EXPECT_STREQ(BX_DeviceRecord.boardname, c.name) << "board type " << c.type;
    }
    Configure([](GH_Config& c) { c.board_type = GR_SSTTYPE_Voodoo2; });
    EXPECT_EQ(BX_DetectHardware(), 4);
    EXPECT_STREQ(BX_DeviceRecord.boardname, "VOODOO") << "another type leaves the name unchanged";
}

TEST_F(GlideDevice, VideoMode640x480x60OpensCodeSevenWithStandingState)
{
    // Starts from the front buffer, so the final check for renderbuffer 1 proves that setting the
    // mode changed it. The trace is cleared next to keep this call out of the counts.
    BX_SetRenderBuffer(0);
    GH_TraceClear();
    ASSERT_EQ(BX_Device.setVideoMode(640, 480, 60), 1);
    EXPECT_TRUE(TraceHas("grSstSelect(0)\n")) << Trace();
    // Arguments in Glide's order: window 0, resolution 7, refresh code 0 for 60 Hz, colour format
    // 2 (RGBA), origin 0 (upper left), two colour buffers and one auxiliary buffer, which holds
    // depth.
    EXPECT_TRUE(TraceHas("grSstWinOpen(0, 7, 0, 2, 0, 2, 1) -> 1")) << Trace();
    EXPECT_TRUE(TraceHas("grLfbWriteColorFormat(2)")) << Trace();
    EXPECT_TRUE(TraceHas("grClipWindow(0, 0, 640, 480)")) << Trace();
    EXPECT_TRUE(TraceHas("grTexMipMapMode(0, 2, 0)")) << Trace();
    EXPECT_TRUE(TraceHas("grTexFilterMode(0, 1, 1)")) << Trace();
    EXPECT_TRUE(TraceHas("grTexClampMode(0, 0, 0)")) << Trace();
    // Mode 2 is w-buffering and function 1 is "less", so a nearer pixel replaces a farther one.
    // This fits a clear to 65535, the farthest depth.
    EXPECT_TRUE(TraceHas("grDepthBufferMode(2)")) << Trace();
    EXPECT_TRUE(TraceHas("grDepthBufferFunction(1)")) << Trace();
    EXPECT_TRUE(TraceHas("grDepthMask(1)")) << Trace();
    EXPECT_TRUE(TraceHas("grCullMode(0)")) << Trace();
    EXPECT_EQ(GH_TraceCount("grBufferClear"), 2) << "both buffers cleared";
    EXPECT_EQ(BX_Target2D.width, 640);
    EXPECT_EQ(BX_Target2D.height, 480);
    EXPECT_EQ(BX_Target2D.clipx1, 0);
    EXPECT_EQ(BX_Target2D.clipy1, 0);
    // The clip limits kept here are inclusive, while grClipWindow takes exclusive upper limits:
    // 639 and 479 here correspond to 640 and 480 in the trace.
    EXPECT_EQ(BX_Target2D.clipx2, 639);
    EXPECT_EQ(BX_Target2D.clipy2, 479);
    EXPECT_EQ(BX_DeviceRecord.renderbuffer, 1) << "drawing is left directed at the back buffer";
    // Colours are packed with red in the top byte and alpha in the lowest, so this is opaque
    // black, the colour both buffers are cleared to.
    EXPECT_EQ(BX_DeviceRecord.colour, 0x000000FFu);
}

TEST_F(GlideDevice, VideoModeLeavesBothBuffersBlack)
{
    Open();
    // Fills the front and then the back buffer with white, so that black pixels after the second
    // mode set can be told from ones never drawn.
    for (int buffer = 0; buffer <= 1; ++buffer) {
        BX_SetRenderBuffer(buffer);
        BX_SetColour(BX_MakeColour(63, 63, 63));
        BX_ClearScreen();
    }
    grSstWinClose();
    ASSERT_EQ(BX_SetVideoMode(640, 480, 60), 1);
    for (int buffer = 0; buffer <= 1; ++buffer) {
        const std::vector<std::uint16_t> pixels = Buffer(buffer);
        int lit = 0;
        for (std::uint16_t p : pixels) {
            lit += p != 0 ? 1 : 0;
        }
        EXPECT_EQ(lit, 0) << "buffer " << buffer << " has non-black pixels, e.g. (0, 0) = " << pixels[0];
    }
}

TEST_F(GlideDevice, UnsupportedSizeOrRefreshCallsOnlySstSelect)
{
    struct Case {
        std::int32_t width, height, refresh, result;
    };
    // An unknown size gives -1, and a known size with an unknown refresh rate gives -2. So 320 x
    // 200 at 0 Hz yields -2, because that size itself is in the table, while 640 x 481 yields -1.
    const Case cases[] = {{640, 480, 61, -2}, {1024, 768, 60, -1}, {640, 481, 61, -1}, {320, 200, 0, -2}};
    for (const Case& c : cases) {
        GH_TraceClear();
        EXPECT_EQ(BX_SetVideoMode(c.width, c.height, c.refresh), c.result)
            << c.width << " x " << c.height << " at " << c.refresh << " Hz";
        // Compares the entire trace, not a substring, so one extra Glide call of any sort fails
        // the case.
        EXPECT_EQ(Trace(), "grSstSelect(0)\n") << c.width << " x " << c.height << " at " << c.refresh;
    }
}

TEST_F(GlideDevice, SizeAndRefreshTables)
{
    struct Case {
        std::int32_t width, height, refresh;
        const char* open;
    };
    // The second argument is the resolution code and the third the refresh code. The refresh codes
    // do not rise with the rate: 100 Hz is 6, 85 Hz is 7 and 120 Hz is 8. Code 7 for 640 x 480 is
    // covered by the test that opens that mode.
    const Case cases[] = {
        {400, 256, 60, "grSstWinOpen(0, 2, 0, "},  {320, 200, 70, "grSstWinOpen(0, 0, 1, "},
        {320, 240, 72, "grSstWinOpen(0, 1, 2, "},  {512, 384, 75, "grSstWinOpen(0, 3, 3, "},
        {640, 200, 80, "grSstWinOpen(0, 4, 4, "},  {640, 350, 90, "grSstWinOpen(0, 5, 5, "},
        {640, 400, 100, "grSstWinOpen(0, 6, 6, "}, {800, 600, 85, "grSstWinOpen(0, 8, 7, "},
        {960, 720, 120, "grSstWinOpen(0, 9, 8, "}, {856, 480, 60, "grSstWinOpen(0, 10, 0, "},
    };
    for (const Case& c : cases) {
        GH_TraceClear();
        BX_SetVideoMode(c.width, c.height, c.refresh);
        EXPECT_TRUE(TraceHas(c.open)) << c.width << " x " << c.height << " at " << c.refresh << ":\n" << Trace();
        // Each round opens a screen, so it is closed here before the next mode is tried.
        grSstWinClose();
    }
}

TEST_F(GlideDevice, RefusedWinOpenReturnsZeroAndChangesNothing)
{
    Configure([](GH_Config& c) { c.refuse_win_open = 1; });
    // No screen has been opened in this test. Both the 2D target and the render buffer number are
    // saved to prove that a refused open returns before touching them.
    const Target2D before = BX_Target2D;
    const std::int32_t bufferBefore = BX_DeviceRecord.renderbuffer;
    EXPECT_EQ(BX_SetVideoMode(640, 480, 60), 0);
    EXPECT_EQ(GH_TraceCount("grSstSelect"), 1);
    EXPECT_EQ(GH_TraceCount("grSstWinOpen"), 1);
    EXPECT_EQ(GH_TraceCount("grLfbLock"), 0);
    EXPECT_EQ(GH_TraceCount("grClipWindow"), 0);
    EXPECT_EQ(GH_TraceCount("grBufferClear"), 0);
    // A byte comparison covers the whole structure, so fields that this test does not name are
    // checked as well.
    EXPECT_EQ(std::memcmp(&before, &BX_Target2D, sizeof(Target2D)), 0);
    EXPECT_EQ(BX_DeviceRecord.renderbuffer, bufferBefore);
}

TEST_F(GlideDevice, LockRecordsPointerStrideAndPixelSize)
{
    Open();
    BX_Device.beginScreen();
    EXPECT_EQ(BX_DeviceRecord.pixelsize, 4);
    // The recorded stride counts pixels, not bytes: 4096 / 4 = 1024. Code that writes through the
    // frame-buffer pointer multiplies the row by this number.
    EXPECT_EQ(BX_DeviceRecord.stride, 1024) << "4096-byte stride in 32-bit mode";
    EXPECT_NE(BX_DeviceRecord.framebuffer, nullptr);
    BX_Device.endScreen();
    // The arguments are write-only access, buffer 1 (back), write mode 5 (8888), origin 0 and
    // pixel pipeline off. The unlock must name the same access and buffer.
    EXPECT_TRUE(TraceHas("grLfbLock(1, 1, 5, 0, 0, ptr) -> 1")) << Trace();
    EXPECT_TRUE(TraceHas("grLfbUnlock(1, 1)")) << Trace();
}

TEST_F(GlideDevice, Refused8888LockFallsBackTo565)
{
    Open();
    // Set after Open, so the mode set itself runs without refusals and the fallback seen below
    // belongs to beginScreen.
    Configure([](GH_Config& c) { c.refuse_lfb_8888 = 1; });
    BX_Device.beginScreen();
    EXPECT_EQ(BX_DeviceRecord.pixelsize, 2);
    // 2048 / 2 gives 1024, the same number as in 32-bit mode. Only pixelsize tells the two layouts
    // apart.
    EXPECT_EQ(BX_DeviceRecord.stride, 1024) << "2048-byte stride over 2-byte pixels";
    // Fatal, because the next statement writes through this pointer. Its target is element 3 *
    // 1024 + 5 = 3077.
    ASSERT_NE(BX_DeviceRecord.framebuffer, nullptr);
    // A pixel written through the recorded pointer and stride lands at (5, 3).
    static_cast<std::uint16_t*>(BX_DeviceRecord.framebuffer)[3 * BX_DeviceRecord.stride + 5] = 0xF800;
    BX_Device.endScreen();
    EXPECT_TRUE(TraceHas("grLfbLock(1, 1, 5, 0, 0, ptr) -> 0")) << Trace();
    EXPECT_TRUE(TraceHas("grLfbLock(1, 1, 0, 0, 0, ptr) -> 1")) << Trace();
    // The arguments are buffer, x and y, so this reads the back buffer at column 5 of row 3.
    EXPECT_EQ(GH_ReadPixel(1, 5, 3), 0xF800);
}

TEST_F(GlideDevice, RenderBufferSelectsTheLockedBuffer)
{
    Open();
    BX_Device.setRenderBuffer(0);
    EXPECT_TRUE(TraceHas("grRenderBuffer(0)")) << Trace();
    GH_TraceClear();
    BX_Device.beginScreen();
    BX_Device.endScreen();
    EXPECT_TRUE(TraceHas("grLfbLock(1, 0, 5, 0, 0, ptr) -> 1")) << "front buffer locked:\n" << Trace();
    EXPECT_TRUE(TraceHas("grLfbUnlock(1, 0)")) << Trace();

    // Another value is recorded; the lock then takes the back buffer and the
    // unlock releases nothing.
    GH_TraceClear();
    BX_Device.setRenderBuffer(2);
    EXPECT_EQ(BX_DeviceRecord.renderbuffer, 2);
    EXPECT_EQ(GH_TraceCount("grRenderBuffer"), 0);
    BX_Device.beginScreen();
    BX_Device.endScreen();
    EXPECT_TRUE(TraceHas("grLfbLock(1, 1, 5, 0, 0, ptr) -> 1")) << Trace();
    EXPECT_EQ(GH_TraceCount("grLfbUnlock"), 0);
    BX_Device.setRenderBuffer(1);
    // With the recorded value 2, endScreen left the lock on the back buffer standing, so the test
    // releases it directly.
    grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER);
}

TEST_F(GlideDevice, ColourGoesToTheConstantColour)
{
    Open();
    BX_Device.setColour(0x11223344u);
    EXPECT_EQ(BX_DeviceRecord.colour, 0x11223344u);
    EXPECT_TRUE(TraceHas("grConstantColorValue(0x11223344)")) << Trace();
}

TEST_F(GlideDevice, ClearFillsOnlyTheClipWindowAsDrawn)
{
    Open();
    // The corners passed here are inclusive. Columns 10 to 19 and rows 20 to 24 become the
    // half-open window 10, 20, 20, 25 that Glide expects.
    BX_Device.setClipWindow(10, 20, 19, 24);
    EXPECT_TRUE(TraceHas("grClipWindow(10, 20, 20, 25)")) << Trace();
    // Components run from 0 to 63 and are scaled by 4 into bytes: 63 becomes 0xFC. With full alpha
    // in the low byte the result is 0xFC0000FF.
    BX_Device.setColour(BX_MakeColour(63, 0, 0));
    BX_Device.clearScreen();
    EXPECT_TRUE(TraceHas("grBufferClear(0xFC0000FF, 0, 65535)")) << Trace();

    const std::vector<std::uint16_t> back = Buffer(1);
    int inside = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const bool inClip = x >= 10 && x <= 19 && y >= 20 && y <= 24;
            // Red 0xFC keeps its top five bits: 0xFC >> 3 = 31, and 31 << 11 = 0xF800. Outside the
            // window the black from the mode set must remain.
            const std::uint16_t expected = inClip ? 0xF800 : 0x0000;
            const std::uint16_t actual = back[y * 640 + x];
            if (actual != expected) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): expected 0x" << std::hex << expected
                              << ", actual 0x" << actual;
                // Stops at the first wrong pixel; a faulty clear could otherwise report up to
                // 307200 failures.
                return;
            }
            inside += inClip ? 1 : 0;
        }
    }
    // 10 columns by 5 rows. The count guards the loop's own window condition, which could
    // otherwise match nothing and still pass.
    EXPECT_EQ(inside, 50);
    // Buffer 2 is the depth buffer here, next to 0 for the front and 1 for the back.
    EXPECT_EQ(GH_ReadPixel(2, 10, 20), 0xFFFF) << "depth inside the window is the farthest value";
    EXPECT_EQ(GH_ReadPixel(0, 10, 20), 0x0000) << "the front buffer is untouched";
}

TEST_F(GlideDevice, SwapShowsTheBackBufferAndRelocks)
{
    struct Shown {
        int count;
        std::uint16_t pixel;
    } shown = {0, 0};
    // The presenter receives its state through the user pointer, as a captureless lambda must. It
    // is installed before Open, so a final count of 1 also proves that opening the screen presents
    // nothing.
    GH_SetPresenter(
        [](void* user, const std::uint16_t* pixels, int, int, int stride) {
            auto* s = static_cast<Shown*>(user);
            s->count += 1;
            s->pixel = pixels[7 * stride + 7];
        },
        &shown);
    Open();
    BX_Device.setColour(BX_MakeColour(0, 63, 0));
    BX_Device.clearScreen();
    GH_TraceClear();
    BX_Device.swapBuffers(1);
    // Removed right after the swap, because the presenter holds the address of a local variable.
    GH_SetPresenter(nullptr, nullptr);
    EXPECT_EQ(shown.count, 1);
    // Green has six bits: 0xFC >> 2 = 63, and 63 << 5 = 0x07E0.
    EXPECT_EQ(shown.pixel, 0x07E0) << "the cleared back buffer is shown";
    EXPECT_TRUE(TraceHas("grBufferSwap(1)")) << Trace();
    // Only a lower limit is checked, since how often the pending count is polled may vary.
    EXPECT_GE(GH_TraceCount("grBufferNumPending"), 1);
    EXPECT_EQ(GH_TraceCount("grLfbLock"), 1) << "the lock refreshes pointer and stride";
    EXPECT_EQ(GH_TraceCount("grLfbUnlock"), 1);
    const std::string trace = Trace();
    // find returns npos, the largest value, when the text is absent, so a missing lock would
    // satisfy this comparison. The count of grLfbLock above rules that case out.
    EXPECT_LT(trace.find("grBufferSwap"), trace.find("grLfbLock")) << trace;
}

TEST_F(GlideDevice, FogHooks)
{
    Open();
    // The hook's values are not Glide's. Hook mode 1 becomes Glide mode 2, fog from the table, and
    // any other value tried here becomes 0, fog off.
    BX_Hooks.setFogMode(2);
    EXPECT_TRUE(TraceHas("grFogMode(0)")) << "only 1 switches fog on:\n" << Trace();
    GH_TraceClear();
    BX_Hooks.setFogMode(1);
    EXPECT_TRUE(TraceHas("grFogMode(2)")) << Trace();
    BX_Hooks.setFogMode(0);
    GH_TraceClear();

    BX_Hooks.setFogColour(0x80402000u);
    EXPECT_TRUE(TraceHas("grFogColorValue(0x80402000)")) << Trace();

    GH_TraceClear();
    BX_Hooks.setFogRange(100.0f, 500.0f);
    EXPECT_TRUE(TraceHas("guFogGenerateLinear(ptr, 100, 500)")) << Trace();
    EXPECT_TRUE(TraceHas("grFogTable(ptr)")) << Trace();
    EXPECT_EQ(GH_TraceCount("grFogMode"), 0) << "loading a table does not switch fog on";

    // Linear fog: none up to near, full from far, never decreasing between.
    for (int i = 0; i < BX_FOG_TABLE_SIZE; ++i) {
        // The table is indexed by steps that are not evenly spaced in w, so each entry's distance
        // is asked from Glide before comparing it with near 100 and far 500.
        const float w = static_cast<float>(guFogTableIndexToW(i));
        if (w <= 100.0f) {
            EXPECT_EQ(BX_FogTable[i], 0) << "entry " << i << " (w " << w << ")";
        }
        if (w >= 500.0f) {
            EXPECT_EQ(BX_FogTable[i], 255) << "entry " << i << " (w " << w << ")";
        }
        // Entry 0 has no predecessor to compare with.
        if (i > 0) {
            EXPECT_GE(BX_FogTable[i], BX_FogTable[i - 1]) << "entry " << i;
        }
    }
}

TEST_F(GlideDevice, ShutdownReleasesTheBoard)
{
    Open();
    BX_ShutdownDevice();
    // Exact equality: shutting down makes this one call and does not close the window separately.
    // TearDown still calls grSstWinClose afterwards.
    EXPECT_EQ(Trace(), "grGlideShutdown()\n");
}

// Failure paths that end the process, each in a fresh process.
class GlideDeviceDeathTest : public ::testing::Test {
protected:
    // The "threadsafe" style starts the test program again for the child and runs only this test
    // there, so no device state from earlier tests is inherited.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(GlideDeviceDeathTest, NoBoardLeavesEverySlotEndingTheProcess)
{
    // The exit codes tell the outcomes apart: 3 means the state after start-up was wrong, 4 means
    // the slot returned, and 1 is the expected end. The pattern "^$" requires empty error output.
    EXPECT_EXIT(
        {
            GH_ResetConfig();
            Configure([](GH_Config& c) { c.board_present = 0; });
            BX_DeviceKind = BX_DEVICE_GLIDE;
            BX_StartDevice();
            if (BX_DeviceKind != 0 || BX_Hooks.setFogMode != nullptr || BX_Hooks.bindTexture != nullptr ||
                BX_FloatTexCoords != 0 || BX_UnitShade != 0) {
                std::exit(3);
            }
            BX_Device.setTextureCount(32); // the plug-in's first device call after the start-up
            std::exit(4);
        },
        ::testing::ExitedWithCode(1), "^$");
}

TEST_F(GlideDeviceDeathTest, UnknownDeviceKindIsNotDetected)
{
    // Kind 2 is neither the detect request nor Glide, so it must stay as it is and grGlideInit
    // must not be called. The slots still end the process with code 1.
    EXPECT_EXIT(
        {
            GH_ResetConfig();
            GH_SetTrace(1);
            BX_DeviceKind = 2;
            BX_StartDevice();
            if (BX_DeviceKind != 2 || GH_TraceCount("grGlideInit") != 0) {
                std::exit(3);
            }
            BX_Device.clearScreen();
            std::exit(4);
        },
        ::testing::ExitedWithCode(1), "^$");
}

TEST_F(GlideDeviceDeathTest, LockRefusedInBothModesIsFatal)
{
    EXPECT_EXIT(
        {
            GH_ResetConfig();
            BX_DeviceKind = BX_DEVICE_GLIDE;
            BX_StartDevice();
            if (BX_Device.setVideoMode(640, 480, 60) != 1) {
                std::exit(3);
            }
            Configure([](GH_Config& c) {
                // Both lock formats are refused only after the mode was set successfully, so the
                // lock that fails is the one in beginScreen. With 8888 and the 565 fallback gone,
                // it must report the error and exit.
                c.refuse_lfb_8888 = 1;
                c.refuse_lfb_565 = 1;
            });
            BX_Device.beginScreen();
            std::exit(4);
        },
        ::testing::ExitedWithCode(1), "BX_BeginScreen: Cannot lock surface for LFB write");
}

} // namespace
