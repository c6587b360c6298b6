// The IFF reader on files built byte by byte: ILBM planes, PBM bytes, ByteRun1,
// CMAP sizes, chunk padding, the three group ids and refused files.
#include <gtest/gtest.h>

#include <vector>

#include "image_files.h"
#include "texture/bx_image.h"

using namespace imagetest;

namespace {

// Wraps data as an IFF chunk: a four-character id, a big-endian size, the data and a pad byte when
// the size is odd. The size leaves the pad out, so 3 data bytes are stored as size 3 but take 8 +
// 4 = 12 bytes in the file. Ids must have exactly four characters, as nothing here fills up a
// shorter one.
Bytes Chunk(const char* id, const Bytes& data)
{
    Bytes b;
    PutText(b, id);
    Put32BE(b, static_cast<uint32_t>(data.size()));
    Append(b, data);
    if (data.size() & 1)
        b.push_back(0);
    return b;
}

// Builds the 20-byte picture header, which has to come before BODY. The tests use compression 1
// for ByteRun1 rows and masking 1 for an extra mask line after the planes of each row. Sides are
// cut to 16 bits, so 40000 is still stored as it is, and the reader has to refuse it.
Bytes Bmhd(int width, int height, int planes, int compression = 0, int masking = 0)
{
    Bytes b;
    Put16BE(b, static_cast<uint32_t>(width));
    Put16BE(b, static_cast<uint32_t>(height));
    Put32BE(b, 0);
    b.push_back(static_cast<uint8_t>(planes));
    b.push_back(static_cast<uint8_t>(masking));
    b.push_back(static_cast<uint8_t>(compression));
    b.push_back(0);
    Put16BE(b, 0);
    b.push_back(10);
    b.push_back(11);
    Put16BE(b, static_cast<uint32_t>(width));
    Put16BE(b, static_cast<uint32_t>(height));
    return Chunk("BMHD", b);
}

// Joins ready-made chunks into a whole file. The group size counts the four type characters and
// the chunks with their pads, but not the 8 bytes of group id and size. Chunks keep the given
// order, which lets tests put CMAP first or leave a chunk out.
Bytes Form(const char* type, const std::vector<Bytes>& chunks, const char* group = "FORM")
{
    Bytes body;
    PutText(body, type);
    for (const Bytes& c : chunks)
        Append(body, c);
    Bytes b;
    PutText(b, group);
    Put32BE(b, static_cast<uint32_t>(body.size()));
    Append(b, body);
    return b;
}

// Colour bytes 4i, 4i+1, 4i+2 for entries 0..n-1 (n * 3 bytes).
Bytes Cmap(int bytes)
{
    Bytes b;
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<uint8_t>((i / 3) * 4 + i % 3));
    return b;
}

// ILBM rows of the given indices: planes lines of ((width+15)/16)*2 bytes.
Bytes PlanarRows(const std::vector<std::vector<int>>& rows, int planes, bool maskplane = false)
{
    Bytes b;
    for (const auto& row : rows) {
        // Lines are rounded up to whole 16-bit words: 10 pixels give (10 + 15) / 16 * 2 = 2 bytes,
        // 19 pixels give 4.
        const size_t line = (row.size() + 15) / 16 * 2;
        Bytes r(line * static_cast<size_t>(planes), 0);
        if (maskplane)
            r.resize(r.size() + line, 0xFF); // the mask line: set bits the reader must ignore
        // Bit j of an index goes to plane j, with the leftmost pixel in the top bit of a byte.
        // Index 5 at x = 9 sets 0x40 in the second byte of planes 0 and 2. The x < row.size() test
        // keeps the padding bits clear and the read inside the row.
        for (int j = 0; j < planes; ++j)
            for (size_t x = 0; x < line * 8; ++x)
                if (x < row.size() && (row[x] >> j) & 1)
                    r[j * line + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        Append(b, r);
    }
    return b;
}

} // namespace

TEST(ImageIFF, IlbmPlanesBecomeIndices)
{
    ScratchFolder folder;
    const std::vector<std::vector<int>> rows = {{0, 1, 2, 3, 4, 5, 6, 7, 7, 5}, {7, 6, 5, 4, 3, 2, 1, 0, 2, 4}};
    for (const bool mask : {false, true}) {
        const Bytes file = Form("ILBM", {Bmhd(10, 2, 3, 0, mask ? 1 : 0), Chunk("CMAP", Cmap(24)),
                                         Chunk("BODY", PlanarRows(rows, 3, mask))});
        Palette palette = MarkedPalette();
        // WriteFile returns the path as a temporary string, which lives until the end of this full
        // expression, so its c_str() stays valid during the load.
        ImageOwner image(BX_LoadLBM(WriteFile(folder.File("p.lbm"), file).c_str(), &palette));
        ASSERT_TRUE(image) << (mask ? "with mask plane" : "no mask");
        ASSERT_EQ(image->width, 10);
        ASSERT_EQ(image->height, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(image.At(x, y), rows[y][x]) << (mask ? "mask, " : "") << "pixel " << x << "," << y;
        // CMAP bytes are 8-bit and the palette keeps the upper six bits, so 28 and 30 both become
        // 7. The 24 CMAP bytes fill entries 0 to 7, which is why entry 8 must still hold the
        // marker.
        EXPECT_EQ(palette.entry[7].red, 28 >> 2);
        EXPECT_EQ(palette.entry[7].blue, 30 >> 2);
        EXPECT_EQ(palette.entry[8].red, 0xEE);
    }
}

// Eight planes give every bit of the index, also in a last group of fewer
// than eight pixels.
TEST(ImageIFF, EightPlanesGiveWholeBytes)
{
    ScratchFolder folder;
    std::vector<int> row;
    // The values wrap through the byte range (129, 166, 203, 240, 21, ...), so the top plane is in
    // use, and pixels 16 to 18 make up the short last group.
    for (int x = 0; x < 19; ++x)
        row.push_back((x * 37 + 0x81) & 0xFF);
    const Bytes file = Form("ILBM", {Bmhd(19, 1, 8), Chunk("BODY", PlanarRows({row}, 8))});
    Palette palette = MarkedPalette();
    ImageOwner image(BX_LoadLBM(WriteFile(folder.File("p8.lbm"), file).c_str(), &palette));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 19);
    for (int x = 0; x < 19; ++x)
        EXPECT_EQ(image.At(x, 0), row[x]) << "pixel " << x;
}

TEST(ImageIFF, ByteRun1ControlBytes)
{
    ScratchFolder folder;
    // Row of 6 bytes: 128 (nothing), 255 (0x11 twice), 0 (one byte 0x22), 2 (three bytes).
    const Bytes body = {128, 255, 0x11, 0, 0x22, 2, 7, 8, 9, /* row 2: */ 256 - 5, 3};
    const Bytes file = Form("PBM ", {Bmhd(6, 2, 8, 1), Chunk("BODY", body)});
    ImageOwner image(BX_LoadLBM(WriteFile(folder.File("r.lbm"), file).c_str(), nullptr));
    ASSERT_TRUE(image);
    // A control byte n above 128 repeats the next byte 257 - n times, so 251 fills the second row
    // with six 3s. One below 128 copies the next n + 1 bytes.
    const uint8_t want[2][6] = {{0x11, 0x11, 0x22, 7, 8, 9}, {3, 3, 3, 3, 3, 3}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(image.At(x, y), want[y][x]) << "pixel " << x << "," << y;
}

TEST(ImageIFF, CmapSizes)
{
    ScratchFolder folder;
    struct Case {
        int bytes;
        int entries; // entries written in full
    };
    // 800 bytes hold more than 256 colours, so the surplus must be skipped without writing past
    // the palette. 45 is odd, so that CMAP carries a pad byte of its own.
    for (const Case c : {Case{48, 16}, Case{800, 256}, Case{45, 15}}) {
        // After the CMAP an odd-sized unknown chunk, then the picture: the chunk
        // walk must stay in step through the skipped and padded bytes.
        const Bytes file = Form("PBM ", {Chunk("CMAP", Cmap(c.bytes)), Chunk("ANNO", {1, 2, 3}), Bmhd(2, 1, 8),
                                         Chunk("BODY", {5, 6})});
        Palette palette = MarkedPalette();
        ImageOwner image(BX_LoadLBM(WriteFile(folder.File("c.lbm"), file).c_str(), &palette));
        ASSERT_TRUE(image) << "CMAP of " << c.bytes;
        EXPECT_EQ(image.At(0, 0), 5);
        EXPECT_EQ(image.At(1, 0), 6);
        for (int i = 0; i < 256; ++i) {
            const bool written = i < c.entries;
            // Cmap stores its values as bytes, so they wrap from entry 64 on: entry 100 has red
            // 400 & 255 = 144, which is read as 36.
            EXPECT_EQ(palette.entry[i].red, written ? ((i * 4) & 255) >> 2 : 0xEE)
                << "CMAP of " << c.bytes << ", entry " << i;
            EXPECT_EQ(palette.entry[i].blue, written ? ((i * 4 + 2) & 255) >> 2 : 0xEE)
                << "CMAP of " << c.bytes << ", entry " << i;
        }
    }
}

TEST(ImageIFF, GroupIdsAndPbmWithFewPlanes)
{
    ScratchFolder folder;
    for (const char* group : {"FORM", "LIST", "CAT "}) {
        const Bytes file = Form("PBM ", {Bmhd(3, 1, 8), Chunk("BODY", {9, 8, 7})}, group);
        ImageOwner image(BX_LoadLBM(WriteFile(folder.File("g.iff"), file).c_str(), nullptr));
        ASSERT_TRUE(image) << group;
        EXPECT_EQ(image.At(2, 0), 7) << group;
    }
    // PBM with 4 planes: taken as plane lines of 2 bytes inside a 4-byte row;
    // the lines of planes 2 and 3 lie beyond the row and read as clear.
    const Bytes file = Form("PBM ", {Bmhd(4, 1, 4), Chunk("BODY", {0b10100000, 0, 0b01100000, 0})});
    ImageOwner image(BX_LoadLBM(WriteFile(folder.File("few.lbm"), file).c_str(), nullptr));
    ASSERT_TRUE(image);
    // Plane 0 (10100000) sets bit 0 of pixels 0 and 2, and plane 1 (01100000) sets bit 1 of pixels
    // 1 and 2, giving 1, 2, 3, 0.
    const uint8_t want[4] = {1, 2, 3, 0};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(image.At(x, 0), want[x]) << "pixel " << x;
}

TEST(ImageIFF, RefusedFiles)
{
    ScratchFolder folder;
    struct Case {
        const char* what;
        Bytes file;
    };
    // Cuts into the header's own data: the chunk still announces 20 bytes, but only 17 remain in
    // the file.
    Bytes cutbmhd = Form("PBM ", {Bmhd(3, 1, 8)});
    cutbmhd.resize(cutbmhd.size() - 3);
    // Several cases sit just past a limit: control byte 253 repeats 4 times in a row of 3, and the
    // nine-plane body has all 9 * 2 bytes, so only the plane count is wrong. The 4000 x 4000
    // picture is below the 4096 x 4096 pixel limit, so it has to be refused for its tiny body.
    const Case cases[] = {
        {"RIFF group", Form("PBM ", {Bmhd(3, 1, 8), Chunk("BODY", {1, 2, 3})}, "RIFF")},
        {"BODY without BMHD", Form("PBM ", {Chunk("BODY", {1, 2, 3})})},
        {"no BODY", Form("PBM ", {Bmhd(3, 1, 8), Chunk("CMAP", Cmap(6))})},
        {"BMHD cut", cutbmhd},
        {"BMHD of 18 bytes", Form("PBM ", {Chunk("BMHD", Bytes(18, 1)), Chunk("BODY", {1, 2, 3})})},
        {"body a row short", Form("PBM ", {Bmhd(3, 2, 8), Chunk("BODY", {1, 2, 3, 4})})},
        {"run past the row's end", Form("PBM ", {Bmhd(3, 1, 8, 1), Chunk("BODY", {256 - 3, 1})})},
        {"literal past the row's end", Form("PBM ", {Bmhd(3, 1, 8, 1), Chunk("BODY", {3, 1, 2, 3, 4})})},
        {"compressed row cut", Form("PBM ", {Bmhd(3, 1, 8, 1), Chunk("BODY", {2, 1})})},
        {"nine planes", Form("ILBM", {Bmhd(8, 1, 9), Chunk("BODY", Bytes(18, 1))})},
        {"width 0", Form("PBM ", {Bmhd(0, 1, 8), Chunk("BODY", {1, 2})})},
        {"width beyond 32767", Form("PBM ", {Bmhd(40000, 1, 8), Chunk("BODY", {1, 2})})},
        {"huge picture, tiny body", Form("ILBM", {Bmhd(4000, 4000, 8, 1), Chunk("BODY", {1, 2})})},
        {"chunk size beyond the file", Form("PBM ", {Bmhd(3, 1, 8), Bytes{'J', 'U', 'N', 'K', 0xFF, 0xFF, 0xFF, 0xFF}})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BX_LoadLBM(WriteFile(folder.File("bad.lbm"), c.file).c_str(), nullptr), nullptr) << c.what;
    EXPECT_EQ(BX_LoadLBM(folder.File("missing.lbm").c_str(), nullptr), nullptr);
}
