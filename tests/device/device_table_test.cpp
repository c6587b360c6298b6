// The device table before the start-up (every slot ends the process with exit
// code 1), colour words and the video-mode list. No accelerator is involved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "device/bx_device.h"

namespace {

// The call is wrapped in a function object so that nothing runs until the death test's child
// process invokes it; the name goes into the failure message.
struct SlotCall {
    const char* name;
    std::function<void()> call;
};

// One call per slot, with harmless arguments, through the table.
std::vector<SlotCall> EverySlot()
{
    // Building the list calls no slot: a lambda looks its slot up in BX_Device only when it runs.
    // A slot added to the table needs a row here and a new count in the test below.
    return {
        {"setVideoMode", [] { BX_Device.setVideoMode(640, 480, 60); }},
        {"beginScreen", [] { BX_Device.beginScreen(); }},
        {"endScreen", [] { BX_Device.endScreen(); }},
        {"flushRenderList", [] { BX_Device.flushRenderList(); }},
        {"setClipWindow", [] { BX_Device.setClipWindow(0, 0, 9, 9); }},
        {"setColour", [] { BX_Device.setColour(0xFFu); }},
        {"fillRect", [] { BX_Device.fillRect(0, 0, 9, 9); }},
        {"drawBox", [] { BX_Device.drawBox(0, 0, 9, 9); }},
        {"drawLine", [] { BX_Device.drawLine(0, 0, 9, 9); }},
        {"drawVLine", [] { BX_Device.drawVLine(0, 0, 9); }},
        {"drawHLine", [] { BX_Device.drawHLine(0, 9, 0); }},
        {"drawText", [] { BX_Device.drawText(0, 0, nullptr, "A"); }},
        {"makeColour", [] { BX_Device.makeColour(1, 2, 3); }},
        {"readRegion", [] { BX_Device.readRegion(0, 0, 1, 1); }},
        {"writeRegion", [] { BX_Device.writeRegion(0, 0, 0, 0, nullptr); }},
        {"drawImage", [] { BX_Device.drawImage(0, 0, nullptr, nullptr, 0); }},
        {"clearScreen", [] { BX_Device.clearScreen(); }},
        {"setRenderBuffer", [] { BX_Device.setRenderBuffer(1); }},
        {"swapBuffers", [] { BX_Device.swapBuffers(1); }},
        {"addTexture", [] { BX_Device.addTexture("T", nullptr); }},
        {"setTextureCount", [] { BX_Device.setTextureCount(32); }},
        {"freeTextures", [] { BX_Device.freeTextures(); }},
        {"loadTexture", [] { BX_Device.loadTexture("t.pcx"); }},
        {"drawSprite", [] { BX_Device.drawSprite(0, 0, 0, 0); }},
        {"drawScaledSprite", [] { BX_Device.drawScaledSprite(0, 0, 9, 9, 0, 0); }},
        {"drawPolygons", [] { BX_Device.drawPolygons(nullptr, nullptr, nullptr, 0); }},
    };
}

TEST(DeviceTableDeathTest, EverySlotEndsTheProcessBeforeTheStartUp)
{
    // A fresh process per case, so no other test's start-up fills the table.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<SlotCall> slots = EverySlot();
    ASSERT_EQ(slots.size(), 26u);
    for (const SlotCall& slot : slots) {
        // The pattern matches only empty error output, so a slot that exits with 1 but prints a
        // message fails, as does one that returns to its caller.
        EXPECT_EXIT(slot.call(), ::testing::ExitedWithCode(1), "^$") << "slot " << slot.name;
    }
}

TEST(DeviceTableDeathTest, NoDeviceEndsWithCodeOneAndNoMessage)
{
    EXPECT_EXIT(BX_NoDevice(), ::testing::ExitedWithCode(1), "^$");
}

// The parent cannot see the child's memory, so the child reports through its exit code: 7 when all
// the start values hold, 8 otherwise. Neither is 1, the code an unfilled slot ends with.
TEST(DeviceTable, HooksAreNullBeforeTheStartUp)
{
    // googletest puts its flags back after each test, so the style set in the first test does not
    // carry over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Checked in a fresh process for the same reason as the slots.
    EXPECT_EXIT(
        {
            const bool allNull = BX_Hooks.setFogColour == nullptr && BX_Hooks.setFogMode == nullptr &&
                                 BX_Hooks.setFogRange == nullptr && BX_Hooks.textureMemorySize == nullptr &&
                                 BX_Hooks.evictTexture == nullptr && BX_Hooks.downloadTexture == nullptr &&
                                 BX_Hooks.bindTexture == nullptr && BX_DeviceRecord.kind == 0 &&
                                 BX_VideoModes[0].number == -1;
            std::exit(allNull ? 7 : 8);
        },
        ::testing::ExitedWithCode(7), "");
}

TEST(ColourWord, MakeColourPlacesComponentsTimesFourAndOpaqueAlpha)
{
    struct Case {
        std::int32_t r, g, b;
        ColourWord expected;
    };
    // Each component is multiplied by 4 and placed in its byte, red highest, then green, blue and
    // alpha 0xFF: 63 * 4 = 252 = 0xFC. Blue 64 gives 256 = 0x100, whose set bit lands in the green
    // byte; nothing is clamped.
    const Case cases[] = {
        {63, 0, 0, 0xFC0000FFu},
        {0, 0, 0, 0x000000FFu},
        {63, 63, 63, 0xFCFCFCFFu},
        {0, 63, 0, 0x00FC00FFu},
        {0, 0, 1, 0x000004FFu},
        {0, 0, 64, 0x000100FFu},  // above 63 spills into the green byte
        {64, 0, 0, 0x000000FFu},  // and red 64 leaves the word (4 * 64 = 256)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BX_MakeColour(c.r, c.g, c.b), c.expected)
            << std::hex << "BX_MakeColour(" << std::dec << c.r << ", " << c.g << ", " << c.b << ")";
    }
}

class VideoModeList : public ::testing::Test {
protected:
    // The list is process-wide and ends at the first number of -1, so marking entry 0 empties it;
    // entries behind it keep old values but lie past the end.
    void SetUp() override { BX_VideoModes[0].number = -1; }
    void TearDown() override { BX_VideoModes[0].number = -1; }
};

TEST_F(VideoModeList, AppendsWithEndMarkerAndKeepsLowEightBitsOfDepth)
{
    BX_AddVideoMode(7, 640, 480, 16);
    // 0x120 is 288; its low eight bits are 0x20 = 32, the depth expected below.
    BX_AddVideoMode(8, 800, 600, 0x120);
    EXPECT_EQ(BX_VideoModes[0].number, 7);
    EXPECT_EQ(BX_VideoModes[0].width, 640);
    EXPECT_EQ(BX_VideoModes[0].height, 480);
    EXPECT_EQ(BX_VideoModes[0].bits, 16);
    EXPECT_EQ(BX_VideoModes[1].number, 8);
    EXPECT_EQ(BX_VideoModes[1].bits, 0x20);
    EXPECT_EQ(BX_VideoModes[2].number, -1);
}

TEST_F(VideoModeList, TwoHundredFiftySixthModeChangesNothing)
{
    // 255 modes fill indices 0 to 254 and leave 255 for the end marker. Values differ per index,
    // so a shifted entry shows.
    for (std::int32_t i = 0; i < 255; ++i) {
        BX_AddVideoMode(i, 100 + i, 200 + i, 16);
    }
    for (std::int32_t i = 0; i < 255; ++i) {
        ASSERT_EQ(BX_VideoModes[i].number, i) << "mode " << i;
        ASSERT_EQ(BX_VideoModes[i].width, 100 + i) << "mode " << i;
    }
    ASSERT_EQ(BX_VideoModes[255].number, -1);
    // The number 999 is not in the list, so a write over the last mode or the marker would be
    // caught.
    BX_AddVideoMode(999, 1, 1, 8);
    EXPECT_EQ(BX_VideoModes[254].number, 254);
    EXPECT_EQ(BX_VideoModes[255].number, -1) << "the end marker stays after 255 modes";
}

} // namespace
