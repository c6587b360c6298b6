// The BMP reader on files built byte by byte: the four depths, row sizes and
// order, the fixed and file palettes, the grey formula, and refused files.
#include <gtest/gtest.h>

#include <algorithm>

#include "image_files.h"
#include "texture/bx_image.h"

using namespace imagetest;

namespace {

// Builds BMP files in memory, writes them to a scratch folder and checks the pixels and palette
// that BX_LoadBMP returns. Bmp puts header, colour table and rows together without checking that
// they agree, so the same builder serves good and refused files. The palette is filled with 0xEE
// before a load, which shows the entries that the reader left alone. File colours have 8 bits and
// palette entries 6, so expected values are divided by 4.
struct BmpSpec {
    int32_t width;
    int32_t height; // negative: rows top-down
    int bits;
    uint32_t compression = 0;
    uint32_t infosize = 40;
    uint32_t colours = 0; // colours used (0: all)
};

// File header, information header (infosize bytes), table, rows as given.
Bytes Bmp(const BmpSpec& s, const Bytes& table, const Bytes& rows)
{
    Bytes b;
    PutText(b, "BM");
    // The pixels start after both headers and the table: with 40 header bytes and two colours that
    // is 14 + 40 + 8 = 62.
    const uint32_t offset = 14 + s.infosize + static_cast<uint32_t>(table.size());
    Put32LE(b, offset + static_cast<uint32_t>(rows.size()));
    Put32LE(b, 0);
    Put32LE(b, offset);
    Put32LE(b, s.infosize);
    Put32LE(b, static_cast<uint32_t>(s.width));
    // The cast keeps the bits of a negative height, so -3 is stored as 0xFFFFFFFD and reads back
    // as -3.
    Put32LE(b, static_cast<uint32_t>(s.height));
    Put16LE(b, 1);
    Put16LE(b, static_cast<uint32_t>(s.bits));
    Put32LE(b, s.compression);
    Put32LE(b, static_cast<uint32_t>(rows.size()));
    Put32LE(b, 2835);
    Put32LE(b, 2835);
    Put32LE(b, s.colours);
    Put32LE(b, 0);
    // 54 bytes are written so far. A 124-byte header is filled up to 138, while for a 12-byte one
    // the larger size wins and nothing is cut off.
    b.resize(std::max<size_t>(14 + s.infosize, b.size()), 0xA5); // extra header fields: not colours
    Append(b, table);
    Append(b, rows);
    return b;
}

// n table entries B, G, R, 0 with R = 4i+1, G = 255-4i, B = 2i.
Bytes Table(int n)
{
    // The three channels differ, so a reader that swaps them is noticed. From entry 64 on the
    // values wrap at 8 bits (red 257 becomes 1), so compare colours only for smaller tables.
    Bytes t;
    for (int i = 0; i < n; ++i) {
        t.push_back(static_cast<uint8_t>(2 * i));
        t.push_back(static_cast<uint8_t>(255 - 4 * i));
        t.push_back(static_cast<uint8_t>(4 * i + 1));
        t.push_back(0);
    }
    return t;
}

} // namespace

TEST(ImageBMP, OneBitGivesIndicesZeroAndOneAndTheFixedPalette)
{
    ScratchFolder folder;
    // Width 10: 2 bytes of bits per row, padded to 4. Bottom row first in the file.
    const Bytes rows = {0b10110000, 0b01000000, 0, 0, 0b00000001, 0b11000000, 0, 0};
    Palette palette = MarkedPalette();
    ImageOwner image(
        BX_LoadBMP(WriteFile(folder.File("one.bmp"), Bmp({10, 2, 1}, Table(2), rows)).c_str(), &palette));
    ASSERT_TRUE(image);
    // The highest bit is the leftmost pixel, and the last two pixels come from the second byte.
    // The top row is the second one in the file.
    const uint8_t top[10] = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1};
    const uint8_t bottom[10] = {1, 0, 1, 1, 0, 0, 0, 0, 0, 1};
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(image.At(x, 0), top[x]) << "pixel " << x << ",0";
        EXPECT_EQ(image.At(x, 1), bottom[x]) << "pixel " << x << ",1";
    }
    EXPECT_EQ(palette.entry[0].red + palette.entry[0].green + palette.entry[0].blue, 0);
    // The file's own table gives entry 1 as 5, 251, 2; white here shows that it is not used at
    // this depth.
    EXPECT_EQ(palette.entry[1].red, 63);
    EXPECT_EQ(palette.entry[1].green, 63);
    EXPECT_EQ(palette.entry[1].blue, 63);
    for (int i = 2; i < 256; ++i)
        EXPECT_EQ(palette.entry[i].red, 0xEE) << "entry " << i << " must stay untouched";
}

TEST(ImageBMP, TwentyFourBitGivesGreyIndices)
{
    ScratchFolder folder;
    // One row: white, red, green, blue (bytes B, G, R), 12 bytes: no padding.
    const Bytes rows = {255, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0};
    Palette palette = MarkedPalette();
    ImageOwner image(BX_LoadBMP(WriteFile(folder.File("grey.bmp"), Bmp({4, 1, 24}, {}, rows)).c_str(), &palette));
    ASSERT_TRUE(image);
    // White gives 254 and not 255, which is the sum of the red, green and blue results: 76 + 150 +
    // 28.
    const uint8_t want[4] = {254, 76, 150, 28};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(image.At(x, 0), want[x]) << "pixel " << x;
    // At this depth the whole palette is replaced by a grey ramp from 0 to 63, with four
    // neighbouring indices sharing a level.
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(palette.entry[i].red, i / 4) << "entry " << i;
        EXPECT_EQ(palette.entry[i].blue, i / 4) << "entry " << i;
    }
}

TEST(ImageBMP, FourBitRowSizesAndNibbleOrder)
{
    ScratchFolder folder;
    struct Case {
        int width;
        int rowsize;
    };
    // Rows are padded to 4 bytes: 5 pixels take 20 bits, so 3 bytes become 4, and 9 pixels take 36
    // bits, so 5 bytes become 8.
    for (const Case c : {Case{5, 4}, Case{9, 8}}) {
        // Two rows; the second file row holds the top image row.
        Bytes rows(static_cast<size_t>(c.rowsize) * 2, 0);
        for (int x = 0; x < c.width; ++x) {
            // Even pixels go into the high half of the byte: pixels 0 and 1 hold 1 and 2 and give
            // 0x12. In the other row they hold 15 and 14 and give 0xFE.
            rows[x / 2] |= static_cast<uint8_t>((x + 1) << ((x & 1) ? 0 : 4));
            rows[c.rowsize + x / 2] |= static_cast<uint8_t>((15 - x) << ((x & 1) ? 0 : 4));
        }
        Palette palette = MarkedPalette();
        ImageOwner image(
            BX_LoadBMP(WriteFile(folder.File("four.bmp"), Bmp({c.width, 2, 4}, Table(16), rows)).c_str(), &palette));
        ASSERT_TRUE(image) << "width " << c.width;
        ASSERT_EQ(image->width, c.width);
        for (int x = 0; x < c.width; ++x) {
            EXPECT_EQ(image.At(x, 1), x + 1) << "width " << c.width << ", pixel " << x << ",1";
            EXPECT_EQ(image.At(x, 0), 15 - x) << "width " << c.width << ", pixel " << x << ",0";
        }
        for (int i = 0; i < 16; ++i) {
            // Entry 15 is stored as red 61, green 195 and blue 30, and must come back as 15, 48
            // and 7.
            EXPECT_EQ(palette.entry[i].red, (4 * i + 1) >> 2) << "entry " << i;
            EXPECT_EQ(palette.entry[i].green, (255 - 4 * i) >> 2) << "entry " << i;
            EXPECT_EQ(palette.entry[i].blue, (2 * i) >> 2) << "entry " << i;
        }
        // The first entry past the 16 colours must still hold the marker.
        EXPECT_EQ(palette.entry[16].red, 0xEE);
    }
}

TEST(ImageBMP, RowOrderBottomUpAndTopDown)
{
    ScratchFolder folder;
    // Width 3 at 8 bits: rows of 4 bytes; file rows hold 10, 20, 30 in turn.
    const Bytes rows = {10, 11, 12, 0, 20, 21, 22, 0, 30, 31, 32, 0};
    for (const int height : {3, -3}) {
        ImageOwner image(BX_LoadBMP(
            WriteFile(folder.File("order.bmp"), Bmp({3, height, 8}, Table(256), rows)).c_str(), nullptr));
        ASSERT_TRUE(image) << "height " << height;
        ASSERT_EQ(image->height, 3);
        for (int r = 0; r < 3; ++r) {
            // File row 0 is image row 2 when the height is 3 and image row 0 when it is -3; either
            // way the image reports a height of 3.
            const int y = height > 0 ? 2 - r : r;
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(image.At(x, y), 10 * (r + 1) + x) << "height " << height << ", pixel " << x << "," << y;
        }
    }
}

TEST(ImageBMP, ColourTableFollowsTheInformationHeaderAndItsCount)
{
    ScratchFolder folder;
    // A 124-byte header (as ImageMagick writes) with 3 colours in use.
    Palette palette = MarkedPalette();
    // The table starts at byte 138. A reader that expects it at 54 would take the 0xA5 filler for
    // colours and get red 41 instead of 0, 1 and 2.
    ImageOwner image(BX_LoadBMP(
        WriteFile(folder.File("v5.bmp"), Bmp({2, 1, 8, 0, 124, 3}, Table(3), {2, 1, 0, 0})).c_str(), &palette));
    ASSERT_TRUE(image);
    EXPECT_EQ(image.At(0, 0), 2);
    EXPECT_EQ(image.At(1, 0), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(palette.entry[i].red, (4 * i + 1) >> 2) << "entry " << i;
    EXPECT_EQ(palette.entry[3].red, 0xEE) << "entries beyond the colours used stay";
}

TEST(ImageBMP, RefusedFiles)
{
    ScratchFolder folder;
    struct Case {
        const char* what;
        Bytes file;
    };
    // Two rows of 4 bytes need 8, and the file holds 7.
    Bytes shortrow = Bmp({4, 2, 8}, Table(256), Bytes(7, 1));
    Bytes noBM = Bmp({4, 1, 8}, Table(256), Bytes(4, 1));
    noBM[1] = 'A';
    Bytes headeronly = Bmp({4, 1, 24}, {}, {});
    // One byte less than the 54 of the two headers.
    headeronly.resize(53);
    Bytes badoffset = Bmp({4, 1, 24}, {}, Bytes(12, 1));
    // The offset field is bytes 10 to 13, lowest first, so 54 becomes 0x7F0000F0. That is still
    // positive as a signed number, so a test for negative values would not catch it.
    badoffset[10] = 0xF0;
    badoffset[13] = 0x7F;
    // In the cut table case a colour count of 0 stands for all 256, which need 1024 bytes where 40
    // are given. The width of 70000 has its full row of data, so the size itself must be refused.
    const Case cases[] = {
        {"not BM", noBM},
        {"header cut at 53 bytes", headeronly},
        {"RLE8 compression", Bmp({4, 1, 8, 1}, Table(256), Bytes(4, 1))},
        {"16 bits per pixel", Bmp({4, 1, 16}, {}, Bytes(8, 1))},
        {"32 bits per pixel", Bmp({4, 1, 32}, {}, Bytes(16, 1))},
        {"a row short", shortrow},
        {"colour table cut", Bmp({4, 1, 8}, Table(10), {})},
        {"pixel offset beyond the file", badoffset},
        {"width 0", Bmp({0, 1, 24}, {}, Bytes(4, 1))},
        {"negative width", Bmp({-4, 1, 24}, {}, Bytes(12, 1))},
        {"height 0", Bmp({4, 0, 24}, {}, Bytes(12, 1))},
        {"height -2^31", Bmp({4, INT32_MIN, 24}, {}, Bytes(12, 1))},
        {"width beyond 16 bits", Bmp({70000, 1, 8}, Table(256), Bytes(70000, 1))},
        {"OS/2 core header", Bmp({4, 1, 24, 0, 12}, {}, Bytes(12, 1))},
    };
    // The same file name is used each time; WriteFile truncates it, so no bytes of a longer
    // earlier case remain.
    for (const Case& c : cases)
        EXPECT_EQ(BX_LoadBMP(WriteFile(folder.File("bad.bmp"), c.file).c_str(), nullptr), nullptr) << c.what;
    Palette palette = MarkedPalette();
    EXPECT_EQ(BX_LoadBMP(folder.File("missing.bmp").c_str(), &palette), nullptr);
    EXPECT_EQ(palette.entry[1].red, 63) << "entries 0 and 1 are set before the file is opened";
    EXPECT_EQ(palette.entry[2].red, 0xEE);
}
