// Text in the built-in 8 x 8 font and in proportional fonts, written into
// the locked frame buffer of the software board: glyph pixels, the pen's
// advance, clipping at every side, codes outside the fonts, the 5-6-5 path,
// and the checks that keep hostile font blocks from being read past.
#include <gtest/gtest.h>

#include <glide.h>
#include <glide_host.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "device/bx_device.h"
#include "device/bx_draw2d.h"
#include "device/bx_font.h"
#include "device/bx_glide_screen.h"
#include "methods_support.h"

namespace {

using mtest::BackRaw;

// Checks text drawing by comparing frame-buffer pixels with the font data itself, and the pen
// position with the sum of the advances. A null font selects the built-in 8 x 8 font; otherwise
// the pointer leads to a proportional font block, which FontBlock builds byte by byte. drawText is
// called by itself, while BX_DrawChar is called between beginScreen and endScreen and returns the
// advance. The proportional fixture extends the built-in one, so both draw in the same red.
constexpr std::uint32_t kRed = 0xF80000FFu;  // exactly representable in 5-6-5
constexpr std::uint16_t kRed565 = 0xF800;

bool GlyphBit(int code, int row, int column)
{
    // Eight bytes per glyph, top row first, with the leftmost pixel in the highest bit: row 0 of
    // 'A' (65) is byte 520, and its column 0 is bit 7.
    return (BX_Font8x8[static_cast<std::size_t>(code * 8 + row)] >> (7 - column)) & 1;
}

class Draw2DText : public mtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        // Text has its own colour, apart from the drawing colour that setColour sets.
        BX_TextColour = kRed;
    }
    // The 8 x 8 cell at (x, y) against glyph columns [firstColumn, 8) and rows
    // [firstRow, 8) drawn from (x, y); pixels of the cell outside them must be clear.
    void ExpectGlyph(int code, int x, int y, int firstColumn = 0, int firstRow = 0) const
    {
        int wrong = 0;
        for (int row = firstRow; row < 8; ++row) {
            for (int column = firstColumn; column < 8; ++column) {
                // (x, y) is where the first visible column and row land, not the corner of the
                // whole cell. With firstColumn 3, glyph column 3 is looked for at x.
                const int px = x + column - firstColumn, py = y + row - firstRow;
                const bool lit = BackRaw(px, py) == kRed565;
                // All wrong pixels are counted, but only the first four are listed.
                if (lit != GlyphBit(code, row, column) && ++wrong <= 4) {
                    ADD_FAILURE() << "glyph " << code << " row " << row << " column " << column << " at "
                                  << mtest::Describe(px, py) << (lit ? " lit, should be clear" : " clear, should be lit");
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "glyph " << code << " at (" << x << ", " << y << ")";
    }
};

TEST(BuiltInFont, EveryPrintableCharacterHasItsOwnNonEmptyGlyph)
{
    // 256 codes of 8 bytes each.
    EXPECT_EQ(BX_Font8x8.size(), 2048u);
    std::set<std::vector<std::uint8_t>> seen;
    // From '!' to '~'; the space, 32, is meant to be blank and is checked further down.
    for (int code = 33; code < 127; ++code) {
        const std::vector<std::uint8_t> glyph(BX_Font8x8.begin() + code * 8, BX_Font8x8.begin() + code * 8 + 8);
        EXPECT_NE(glyph, std::vector<std::uint8_t>(8, 0)) << "code " << code << " is blank";
        // insert reports false when an equal glyph is already in the set.
        EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " repeats an earlier glyph";
        for (int row = 0; row < 8; ++row) {
            EXPECT_EQ(BX_Font8x8[static_cast<std::size_t>(code * 8 + row)] & 1, 0)
                << "code " << code << " keeps its last column free for spacing";
        }
    }
    for (int code : {0, 32, 255}) {
        for (int row = 0; row < 8; ++row) {
            EXPECT_EQ(BX_Font8x8[static_cast<std::size_t>(code * 8 + row)], 0) << "code " << code << " is blank";
        }
    }
}

TEST_F(Draw2DText, TwoCharactersAdvanceThePenBySixteen)
{
    BX_Device.drawText(0, 10, nullptr, "AB");
    // Eight pixels for each character, starting from x 0.
    EXPECT_EQ(BX_Target2D.penx, 16);
    ExpectGlyph('A', 0, 10);
    ExpectGlyph('B', 8, 10);
    // Three areas surround the two cells: everything from x 16 on, and the parts above row 10 and
    // below row 17.
    EXPECT_EQ(mtest::CountLit(16, 0, 640, 480) + mtest::CountLit(0, 0, 16, 10) + mtest::CountLit(0, 18, 16, 480), 0)
        << "nothing outside the two cells";
}

TEST_F(Draw2DText, GlyphLeftOfTheClipShowsItsRightColumns)
{
    BX_Device.drawText(-3, 20, nullptr, "M");
    // Columns 0 to 2 fall at x -3 to -1, so column 3 is the first one visible, at x 0.
    ExpectGlyph('M', 0, 20, 3);
    EXPECT_EQ(mtest::CountLit(5, 20, 640, 28), 0) << "five columns at x 0..4";
}

TEST_F(Draw2DText, GlyphsClipAtEverySideOfTheClipRectangle)
{
    BX_Device.setClipWindow(100, 100, 199, 149);
    BX_Device.drawText(96, 96, nullptr, "W");   // top-left: columns 4.., rows 4..
    ExpectGlyph('W', 100, 100, 4, 4);
    BX_Device.drawText(196, 146, nullptr, "W");  // bottom-right: columns 0..3, rows 0..3
    // ExpectGlyph can leave out only the left columns and top rows, so the cut at the right and
    // bottom is compared here. The whole cell is read, and its clipped part must be clear.
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            const bool inside = row < 4 && column < 4;
            EXPECT_EQ(BackRaw(196 + column, 146 + row) == kRed565, inside && GlyphBit('W', row, column))
                << mtest::Describe(196 + column, 146 + row);
        }
    }
    // Together the two checks cover the screen outside the clip on all four sides.
    EXPECT_EQ(mtest::CountLit(0, 0, 640, 100) + mtest::CountLit(0, 150, 640, 480), 0);
    EXPECT_EQ(mtest::CountLit(0, 0, 100, 480) + mtest::CountLit(200, 0, 640, 480), 0);
}

TEST_F(Draw2DText, ClipRectangleLargerThanTheScreenStillKeepsToTheScreen)
{
    BX_SetClipWindow(0, 0, 4000, 4000);
    BX_Device.drawText(636, 476, nullptr, "HH");
    // 636 + 16: the second H lies wholly off the screen but still moves the pen.
    EXPECT_EQ(BX_Target2D.penx, 652);
    // Just the 4 x 4 corner of the first H fits, at x 636 to 639 and y 476 to 479.
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(BackRaw(636 + column, 476 + row) == kRed565, GlyphBit('H', row, column));
        }
    }
}

TEST_F(Draw2DText, CodesOutsideTheFontDrawNothingAndDoNotAdvance)
{
    // The literal is split because B is a hexadecimal digit and would otherwise become part of the
    // \x escape.
    BX_Device.drawText(0, 0, nullptr, "A\xC8" "B");
    EXPECT_EQ(BX_Target2D.penx, 16) << "byte 200 is code -56: no advance";
    // B stands directly after A, at x 8, as if the byte between them were absent.
    ExpectGlyph('B', 8, 0);
    BX_Device.beginScreen();
    EXPECT_EQ(BX_DrawChar(256, 50, 50, nullptr), 0);
    EXPECT_EQ(BX_DrawChar(-1, 50, 50, nullptr), 0);
    // 65536 + 65 keeps 65 in its low 16 bits, so this draws an A, which the last check of the test
    // finds at (50, 50).
    EXPECT_EQ(BX_DrawChar(65536 + 'A', 50, 50, nullptr), 8) << "taken as a 16-bit value";
    EXPECT_EQ(BX_DrawChar('A', 5000, 50, nullptr), 8) << "advance whatever the clipping";
    BX_Device.endScreen();
    ExpectGlyph('A', 50, 50);
}

TEST_F(Draw2DText, PenWrapsAtSixteenBits)
{
    BX_Device.drawText(32760, 0, nullptr, "X");
    // 32760 + 8 is 32768, one more than a signed 16-bit pen can hold.
    EXPECT_EQ(BX_Target2D.penx, -32768);
    EXPECT_EQ(mtest::CountLit(0, 0, 640, 480), 0);
}

TEST_F(Draw2DText, SixteenBitFrameBufferGetsTheColourIn565)
{
    GH_Config config;
    GH_GetConfig(&config);
    // With 8888 locks refused, the frame buffer is written as 2-byte pixels.
    config.refuse_lfb_8888 = 1;
    GH_SetConfig(&config);
    BX_TextColour = 0x0804FCFFu;  // red 8, green 4, blue 252
    BX_Device.drawText(0, 0, nullptr, "A");
    EXPECT_EQ(BX_DeviceRecord.pixelsize, 2);
    // Each channel is cut to its field width: 1 << 11, 1 << 5 and 31 add up to 0x083F.
    const std::uint16_t expected = (8 >> 3) << 11 | (4 >> 2) << 5 | (252 >> 3);
    int lit = 0;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            if (GlyphBit('A', row, column)) {
                EXPECT_EQ(BackRaw(column, row), expected) << "row " << row << " column " << column;
                ++lit;
            }
        }
    }
    // Colours are compared only where the glyph has a bit set, so a blank glyph would otherwise
    // pass unnoticed.
    EXPECT_GT(lit, 0);
}

// A proportional font block: the table offset in bytes 15 and 16, the table
// at offset 18, glyphs after it.
class FontBlock {
public:
    static constexpr std::size_t kTable = 18;
    // The table has 128 entries of two bytes, so the first glyph added starts at 18 + 256 = 274.
    FontBlock() : bytes(kTable + 256, 0)
    {
        // Low byte of the table offset; the high byte, 16, stays 0.
        bytes[15] = kTable;
        Entry(127, 0xFFFF);  // offset -1
    }
    void Entry(int code, unsigned offset)
    {
        // Offsets are stored low byte first: 274 becomes 0x12, 0x01.
        bytes[kTable + 2 * static_cast<std::size_t>(code)] = static_cast<std::uint8_t>(offset);
        bytes[kTable + 2 * static_cast<std::size_t>(code) + 1] = static_cast<std::uint8_t>(offset >> 8);
    }
    unsigned EntryOf(int code) const
    {
        // Read back as unsigned, so the -1 of code 127 comes out as 65535. A result of 0 means
        // that no glyph has been set.
        return bytes[kTable + 2 * static_cast<std::size_t>(code)] |
               bytes[kTable + 2 * static_cast<std::size_t>(code) + 1] << 8;
    }
    void Glyph(int code, int width, int height, const std::vector<std::uint8_t>& rows)
    {
        // The offset counts from the start of the block and must be taken before the header is
        // appended. Width and height follow as two bytes each, then the rows, each padded to whole
        // bytes.
        Entry(code, static_cast<unsigned>(bytes.size()));
        for (int v : {width, height}) {
            bytes.push_back(static_cast<std::uint8_t>(v));
            bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        }
        bytes.insert(bytes.end(), rows.begin(), rows.end());
    }
    // Codes without a glyph of their own use the glyph of 'A'.
    void Fill()
    {
        // Stops before 127, so that entry keeps what it was given. 'A' must have been added first,
        // or the empty entries would be filled with 0 again.
        for (int code = 0; code < 127; ++code) {
            if (EntryOf(code) == 0) {
                Entry(code, EntryOf('A'));
            }
        }
    }
    std::vector<std::uint8_t> bytes;
};

class Draw2DProportional : public Draw2DText {
protected:
    FontBlock font;
    void SetUp() override
    {
        Draw2DText::SetUp();
        // Width 12: rows of 2 bytes.
        font.Glyph('A', 12, 3, {0xFF, 0xF0, 0x80, 0x10, 0xAA, 0xA0});
        // Width 72: rows of 9 bytes; the last pixel of row 0 and the first of row 1.
        std::vector<std::uint8_t> wide(18, 0);
        // Byte 8 ends row 0, so its lowest bit is column 71; byte 9 starts row 1, so its highest
        // bit is column 0. A wrong row length would move one of them.
        wide[8] = 0x01;
        wide[9] = 0x80;
        font.Glyph('W', 72, 2, wide);
        font.Glyph('x', 73, 1, std::vector<std::uint8_t>(10, 0xFF));  // too wide
        font.Fill();
    }
    // The pointer holds only until the block grows, so glyphs are added before it is taken.
    const std::uint8_t* Font() const { return font.bytes.data(); }
    // Renders a stretch of one screen row as text, so that a failure shows both patterns side by
    // side.
    std::string Row(int x, int y, int width) const
    {
        std::string row;
        for (int i = 0; i < width; ++i) {
            row += BackRaw(x + i, y) == kRed565 ? '#' : '.';
        }
        return row;
    }
};

TEST_F(Draw2DProportional, GlyphOfWidthTwelveHasRowsOfTwoBytes)
{
    BX_Device.drawText(10, 10, Font(), "AA");
    EXPECT_EQ(BX_Target2D.penx, 34) << "advance = width";
    // Reading starts one pixel left of the glyph, to show that nothing is drawn before x 10.
    EXPECT_EQ(Row(9, 10, 13), ".############");
    EXPECT_EQ(Row(9, 11, 13), ".#..........#");
    EXPECT_EQ(Row(9, 12, 13), ".#.#.#.#.#.#.");
    EXPECT_EQ(Row(22, 11, 13), "#..........#.") << "second glyph at x 22";
    EXPECT_EQ(Row(10, 13, 30), std::string(30, '.')) << "height 3";
}

TEST_F(Draw2DProportional, GlyphOfWidthSeventyTwoHasRowsOfNineBytes)
{
    BX_Device.drawText(100, 10, Font(), "W");
    EXPECT_EQ(BX_Target2D.penx, 172);
    // One column more than the width is read: column 71 is lit and the next one stays clear.
    EXPECT_EQ(Row(100, 10, 73), std::string(71, '.') + "#.");
    EXPECT_EQ(Row(100, 11, 73), "#" + std::string(72, '.'));
}

TEST_F(Draw2DProportional, ClippedGlyphsStillAdvanceByTheirWidth)
{
    BX_Device.drawText(-5, -1, Font(), "A");
    // -5 + 12: the columns cut off on the left count towards the advance.
    EXPECT_EQ(BX_Target2D.penx, 7);
    // Row 0 lies above the screen. Glyph row 1 has bits at columns 0 and 11, and only column 11
    // shows, at x 6.
    EXPECT_EQ(Row(0, 0, 8), "......#.") << "row 1 of the glyph, columns 5..12";
    EXPECT_EQ(Row(0, 1, 8), ".#.#.#..") << "row 2, columns 5..12";
    BX_Device.beginScreen();
    EXPECT_EQ(BX_DrawChar('A', 700, 10, Font()), 12) << "entirely right of the clip";
    BX_Device.endScreen();
}

TEST_F(Draw2DProportional, CodesOutsideTheFontAndBadGlyphsDrawNothing)
{
    BX_Device.beginScreen();
    // The table covers codes 0 to 127, so 128 is the first one past it.
    EXPECT_EQ(BX_DrawChar(128, 10, 10, Font()), 0);
    EXPECT_EQ(BX_DrawChar(-3, 10, 10, Font()), 0);
    EXPECT_EQ(BX_DrawChar(127, 10, 10, Font()), 0) << "negative glyph offset";
    EXPECT_EQ(BX_DrawChar('x', 10, 10, Font()), 0) << "wider than 72";
    BX_Device.endScreen();
    EXPECT_EQ(mtest::CountLit(0, 0, 640, 480), 0);
}

TEST_F(Draw2DProportional, FontCheckAcceptsOnlyBlocksThatHoldEveryGlyph)
{
    FontBlock good;
    good.Glyph('A', 12, 3, {0xFF, 0xF0, 0x80, 0x10, 0xAA, 0xA0});
    // Replaces the -1 set by the constructor. Fill leaves code 127 alone, so the check has to
    // accept an offset of 0 here.
    good.Entry(127, 0);
    good.Fill();
    // 274 bytes up to the end of the table, 4 of glyph header and 6 of rows make 284, so one byte
    // less cuts into the last row.
    const std::int32_t size = static_cast<std::int32_t>(good.bytes.size());
    EXPECT_EQ(BX_CheckFont(good.bytes.data(), size), 1);
    EXPECT_EQ(BX_CheckFont(good.bytes.data(), size - 1), 0) << "last row cut off";
    EXPECT_EQ(BX_CheckFont(good.bytes.data(), 100), 0) << "table cut off";
    // With 16 bytes the block ends at byte 15, and the high byte of the table offset is not in it.
    EXPECT_EQ(BX_CheckFont(good.bytes.data(), 16), 0) << "no table offset";
    EXPECT_EQ(BX_CheckFont(nullptr, 1000), 0);
    EXPECT_EQ(BX_CheckFont(Font(), static_cast<std::int32_t>(font.bytes.size())), 0)
        << "a negative offset and a glyph wider than 72";
    // A copy of the accepted block, so the table offset is the one thing that can make it fail.
    FontBlock negative = good;
    negative.bytes[15] = 0x00;
    negative.bytes[16] = 0x80;  // table offset 0x8000 = -32768
    EXPECT_EQ(BX_CheckFont(negative.bytes.data(), size), 0);
}

} // namespace
