// The PCX reader on files built byte by byte: run-length decoding, line
// padding, the palette, refused kinds and files that end early.
#include <gtest/gtest.h>

#include "image_files.h"
#include "texture/bx_image.h"

using namespace imagetest;

namespace {

// Feeds BX_LoadPCX files put together from a 128-byte header, hand-written line data and a palette
// block. PcxHeader's parameters let a test spoil one field at a time, and PcxPalette gives the 769
// bytes that must directly follow the last line. A header the reader can't use gives null, while
// data that stops early still gives an image. Expected palette values are the file's bytes shifted
// right by 2.
Bytes PcxHeader(int width, int height, int bytesperline, int planes = 1, int bits = 8, int manufacturer = 10)
{
    Bytes b(128, 0);
    b[0] = static_cast<uint8_t>(manufacturer);
    b[1] = 5;
    b[2] = 1;
    b[3] = static_cast<uint8_t>(bits);
    // Low byte first, cut to 16 bits: a width of 40000 gives Xmax 40009, stored as 49 9C.
    auto put16 = [&](size_t at, int v) {
        b[at] = static_cast<uint8_t>(v);
        b[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    put16(4, 10); // Xmin, Ymin not zero: only the differences count
    put16(6, 20);
    // Xmax and Ymax name the last pixel, not one past it: width 3 gives Xmax 12, and width 0 gives
    // 9, below Xmin.
    put16(8, 10 + width - 1);
    put16(10, 20 + height - 1);
    b[65] = static_cast<uint8_t>(planes);
    put16(66, bytesperline);
    return b;
}

Bytes PcxPalette()
{
    // Marker 12 comes first, then 256 triples. Each channel has its own formula so that swapped
    // channels show up: entry 0 is 0, 255, 90.
    Bytes b{12};
    for (int i = 0; i < 256; ++i) {
        b.push_back(static_cast<uint8_t>(i));
        b.push_back(static_cast<uint8_t>(255 - i));
        b.push_back(static_cast<uint8_t>(i ^ 0x5A));
    }
    return b;
}

} // namespace

TEST(ImagePCX, OddWidthDropsThePaddingByteOfEveryLine)
{
    ScratchFolder folder;
    // A line has 4 bytes for 3 pixels. If the fourth were not skipped, row 1 would begin with 99.
    Bytes file = PcxHeader(3, 2, 4);
    Append(file, {1, 2, 3, 99, 4, 5, 6, 99}); // literal bytes below 192
    Append(file, PcxPalette());
    Palette palette = MarkedPalette();
    ImageOwner image(BX_LoadPCX(WriteFile(folder.File("odd.pcx"), file).c_str(), &palette));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 3);
    ASSERT_EQ(image->height, 2);
    const uint8_t want[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.At(x, y), want[y][x]) << "pixel " << x << "," << y;
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(palette.entry[i].red, i >> 2) << "entry " << i;
        EXPECT_EQ(palette.entry[i].green, (255 - i) >> 2) << "entry " << i;
        EXPECT_EQ(palette.entry[i].blue, (i ^ 0x5A) >> 2) << "entry " << i;
    }
}

TEST(ImagePCX, RunsZeroCountsAndRunsPastTheLineEnd)
{
    ScratchFolder folder;
    Bytes file = PcxHeader(4, 3, 4);
    Append(file, {192 + 2, 7, 192, 200, 192 + 2, 8}); // row 0: 7 7, empty run eats 200, 8 8
    Append(file, {192 + 6, 9});                      // row 1: a run of 6: two bytes dropped
    // A byte of 192 or more is read as a count, so pixel 201 has to stand behind the count byte
    // 193.
    Append(file, {192 + 1, 201, 3, 2, 1});           // row 2 starts with the next byte: a run of one 201
    Append(file, PcxPalette());
    Palette palette = MarkedPalette();
    ImageOwner image(BX_LoadPCX(WriteFile(folder.File("runs.pcx"), file).c_str(), &palette));
    ASSERT_TRUE(image);
    const uint8_t want[3][4] = {{7, 7, 8, 8}, {9, 9, 9, 9}, {201, 3, 2, 1}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(image.At(x, y), want[y][x]) << "pixel " << x << "," << y;
    // 63 is 255 >> 2. The palette comes out right only if the empty and overlong runs left the
    // reader at the correct byte.
    EXPECT_EQ(palette.entry[255].red, 63);
}

TEST(ImagePCX, WidthBeyondBytesPerLineLeavesTheRestOfTheRowZero)
{
    ScratchFolder folder;
    Bytes file = PcxHeader(6, 2, 2);
    // The run goes past the line's 2 bytes but not past the 6-pixel row, so all three fours are
    // kept.
    Append(file, {5, 6, 192 + 3, 4}); // row 0: 5 6; row 1: a run of 3 fours
    Append(file, PcxPalette());
    ImageOwner image(BX_LoadPCX(WriteFile(folder.File("narrow.pcx"), file).c_str(), nullptr));
    ASSERT_TRUE(image);
    const uint8_t want[2][6] = {{5, 6, 0, 0, 0, 0}, {4, 4, 4, 0, 0, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(image.At(x, y), want[y][x]) << "pixel " << x << "," << y;
}

TEST(ImagePCX, FilesOfAnotherKindGiveNull)
{
    ScratchFolder folder;
    struct Case {
        const char* what;
        Bytes file;
    };
    Bytes shortheader = PcxHeader(2, 2, 2);
    shortheader.resize(127);
    const Case cases[] = {
        {"manufacturer 11", PcxHeader(2, 2, 2, 1, 8, 11)},
        {"4 bits per pixel", PcxHeader(2, 2, 2, 1, 4)},
        {"three planes (24-bit)", PcxHeader(2, 2, 2, 3)},
        {"header of 127 bytes", shortheader},
        {"Xmax below Xmin (width 0)", PcxHeader(0, 2, 2)},
        {"width above 32767", PcxHeader(40000, 1, 2)},
        {"more pixels than the limit", PcxHeader(8192, 8192, 2)},
    };
    for (const Case& c : cases) {
        Palette palette = MarkedPalette();
        Bytes file = c.file;
        // Only whole headers get picture data; appending to the 127-byte one would fill in its
        // missing byte and undo the case.
        if (file.size() == 128)
            Append(file, {1, 2, 3, 4});
        EXPECT_EQ(BX_LoadPCX(WriteFile(folder.File("x.pcx"), file).c_str(), &palette), nullptr) << c.what;
    }
    EXPECT_EQ(BX_LoadPCX(folder.File("missing.pcx").c_str(), nullptr), nullptr);
    EXPECT_EQ(BX_LoadPCX(folder.path.string().c_str(), nullptr), nullptr) << "a folder is not a file";
}

TEST(ImagePCX, FileEndingEarlyKeepsWhatWasThere)
{
    ScratchFolder folder;
    // Cut inside row 1, inside a run, and inside the palette.
    struct Case {
        const char* what;
        Bytes data;
        uint8_t row1[3];
        bool palettepart;
    };
    // A count byte with no value after it writes nothing, so 195 at the end leaves row 1 as 4, 0,
    // 0. The last file is only 137 bytes long, so its palette can be found right after the rows
    // but not by counting 769 bytes back from the end.
    const Case cases[] = {
        {"cut after a run's count byte", {1, 2, 3, 4, 192 + 3}, {4, 0, 0}, false},
        {"cut in the middle of a row", {1, 2, 3, 4, 5}, {4, 5, 0}, false},
        {"cut after the palette marker", {1, 2, 3, 4, 5, 6, 12}, {4, 5, 6}, false},
        {"cut in the palette", {1, 2, 3, 4, 5, 6, 12, 40, 80}, {4, 5, 6}, true},
    };
    for (const Case& c : cases) {
        Bytes file = PcxHeader(3, 2, 3);
        Append(file, c.data);
        Palette palette = MarkedPalette();
        ImageOwner image(BX_LoadPCX(WriteFile(folder.File("cut.pcx"), file).c_str(), &palette));
        ASSERT_TRUE(image) << c.what;
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(image.At(x, 0), x + 1) << c.what << ", pixel " << x << ",0";
            EXPECT_EQ(image.At(x, 1), c.row1[x]) << c.what << ", pixel " << x << ",1";
        }
        // Components are stored one by one: 40 >> 2 is 10, 80 >> 2 is 20, and blue, which the file
        // lacks, keeps its marker.
        EXPECT_EQ(palette.entry[0].red, c.palettepart ? 10 : 0xEE) << c.what;
        EXPECT_EQ(palette.entry[0].green, c.palettepart ? 20 : 0xEE) << c.what;
        EXPECT_EQ(palette.entry[0].blue, 0xEE) << c.what << ": entries not in the file stay";
    }
}
