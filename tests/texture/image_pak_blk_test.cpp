// The readers of the engine's own PAK (run-length) and BLK (raw) formats,
// including data that runs past the image and files that end early.
#include <gtest/gtest.h>

#include <vector>

#include "image_files.h"
#include "texture/bx_image.h"

using namespace imagetest;

namespace {

// Checks BX_LoadPAK and BX_LoadBLK against byte lists written to a scratch folder. Sides makes the
// four header bytes both formats share, width then height, low byte first; a test appends codes or
// raw pixels, loads the file and hands the image to ExpectPixels. Pixel data of the wrong length
// still gives an image, with zeros where nothing was written, whereas a bad header or a missing
// file gives null.
Bytes Sides(int width, int height)
{
    Bytes b;
    Put16LE(b, static_cast<uint32_t>(width));
    Put16LE(b, static_cast<uint32_t>(height));
    return b;
}

void ExpectPixels(const ImageOwner& image, const std::vector<int>& want, const char* what)
{
    // A failed ASSERT leaves only this helper, so the caller's loop goes on with its next case.
    // The size must match first, as the loop indexes pixels by the length of want.
    ASSERT_TRUE(image) << what;
    ASSERT_EQ(static_cast<size_t>(image->width * image->height), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(BX_ImagePixels(image.image)[i], want[i]) << what << ", pixel " << i;
}

} // namespace

TEST(ImagePAK, CodePairs)
{
    ScratchFolder folder;
    struct Case {
        const char* what;
        int width, height;
        Bytes codes;
        std::vector<int> pixels;
    };
    // A pair (n, v) with n above 0 writes v n times. After a 0, the second byte is 0 for nothing,
    // 1 for the end, or a count of 2 or more literal bytes: 0, 2, 9, 8 writes 9 and 8. A single
    // pixel therefore has to be a run of 1.
    const Case cases[] = {
        {"run, literal, end", 5, 1, {3, 7, 0, 2, 9, 8, 0, 1}, {7, 7, 7, 9, 8}},
        {"(0, 0) does nothing; rows are not marked", 2, 2, {0, 0, 1, 4, 0, 3, 5, 6, 7, 0, 1}, {4, 5, 6, 7}},
        {"codes after the end code are not read", 2, 1, {1, 3, 0, 1, 1, 9}, {3, 0}},
        {"a run past the image is cut", 3, 1, {255, 6, 0, 1}, {6, 6, 6}},
        {"a literal past the image is cut, its bytes consumed", 3, 1, {1, 1, 0, 4, 2, 3, 4, 5, 0, 1}, {1, 2, 3}},
        {"no end code: the file's end ends it", 3, 1, {2, 8}, {8, 8, 0}},
        {"the file ends inside a pair", 3, 1, {1, 8, 2}, {8, 0, 0}},
        {"the file ends inside a literal", 4, 1, {0, 3, 5, 6}, {5, 6, 0, 0}},
        {"no codes at all", 2, 1, {}, {0, 0}},
    };
    for (const Case& c : cases) {
        Bytes file = Sides(c.width, c.height);
        Append(file, c.codes);
        ImageOwner image(BX_LoadPAK(WriteFile(folder.File("t.pak"), file).c_str()));
        ExpectPixels(image, c.pixels, c.what);
    }
}

TEST(ImagePAK, SizeLimitAndRefusedHeaders)
{
    ScratchFolder folder;
    struct Case {
        int width, height;
        bool loads;
    };
    // 65,530 pixels is the most (storage = pixels + 5 below 65,536).
    for (const Case c : {Case{65530, 1, false}, Case{13106, 5, true}, Case{6553, 10, true}, Case{256, 256, false},
                         Case{0, 5, false}, Case{5, -1, false}, Case{32767, 2, false}}) {
        Bytes file = Sides(c.width, c.height);
        // The end code alone will do, as missing pixels are accepted and only the sides decide.
        // 32767 x 2 is 65,534 pixels; adding 5 gives 65,539, too many.
        Append(file, {0, 1});
        ImageOwner image(BX_LoadPAK(WriteFile(folder.File("s.pak"), file).c_str()));
        EXPECT_EQ(static_cast<bool>(image), c.loads) << c.width << " x " << c.height;
    }
    // 65530 is negative as a signed 16-bit width; 13106 x 5 = 65530 pixels.
    EXPECT_EQ(BX_LoadPAK(WriteFile(folder.File("short.pak"), {5, 0, 1}).c_str()), nullptr);
    EXPECT_EQ(BX_LoadPAK(folder.File("missing.pak").c_str()), nullptr);
}

TEST(ImageBLK, RawRows)
{
    ScratchFolder folder;
    struct Case {
        const char* what;
        int width, height;
        Bytes data;
        std::vector<int> pixels;
    };
    const Case cases[] = {
        {"2 x 2", 2, 2, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"bytes beyond the image are ignored", 2, 1, {1, 2, 3, 4}, {1, 2}},
        {"a file that ends early leaves zeros", 3, 2, {9, 8, 7, 6}, {9, 8, 7, 6, 0, 0}},
    };
    for (const Case& c : cases) {
        Bytes file = Sides(c.width, c.height);
        Append(file, c.data);
        ImageOwner image(BX_LoadBLK(WriteFile(folder.File("t.blk"), file).c_str()));
        ExpectPixels(image, c.pixels, c.what);
    }
    // Rows follow the four side bytes top first and without padding, so the third pixel byte
    // starts row 1.
    ImageOwner rows(BX_LoadBLK(WriteFile(folder.File("rows.blk"), {2, 0, 2, 0, 1, 2, 3, 4}).c_str()));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows.At(0, 1), 3);
    EXPECT_EQ(rows.At(1, 1), 4);
    // Three bytes are too few for the header. 8192 x 8192 has valid sides but 67,108,864 pixels,
    // past the 4096 x 4096 limit.
    for (const Bytes& bad : {Bytes{2, 0, 2}, Sides(0, 4), Sides(4, -4), Sides(8192, 8192)})
        EXPECT_EQ(BX_LoadBLK(WriteFile(folder.File("bad.blk"), bad).c_str()), nullptr);
    EXPECT_EQ(BX_LoadBLK(folder.File("missing.blk").c_str()), nullptr);
}
