// Making and freeing IndexedImages: header, zero fill, the 16-bit sides and the
// size limit.
#include <gtest/gtest.h>

#include "image_files.h"
#include "texture/bx_image.h"

using imagetest::ImageOwner;

TEST(ImageNew, HeaderAndZeroedPixelsInOneBlock)
{
    ImageOwner image(BX_NewImage(7, 3));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 7);
    EXPECT_EQ(image->height, 3);
    EXPECT_EQ(BX_ImagePixels(image.image), reinterpret_cast<uint8_t*>(image.image) + 4);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(BX_ImagePixels(image.image)[i], 0) << "pixel " << i;
}

TEST(ImageNew, SidesAreTakenAsSigned16BitValues)
{
    struct Case {
        int32_t width, height;
        bool made;
        int16_t w, h;
    };
    const Case cases[] = {
        {65536 + 5, 2, true, 5, 2},     // the low 16 bits are the side
        {0, 4, false, 0, 0},            // no empty images
        {4, -1, false, 0, 0},           // negative side
        {40000, 1, false, 0, 0},        // above 32767: negative as a 16-bit value
        {4096, 4096, true, 4096, 4096}, // exactly the pixel limit
        {4097, 4096, false, 0, 0},      // one row beyond it
        {32767, 1, true, 32767, 1},
    };
    for (const Case& c : cases) {
        ImageOwner image(BX_NewImage(c.width, c.height));
        ASSERT_EQ(static_cast<bool>(image), c.made) << c.width << " x " << c.height;
        if (image) {
            EXPECT_EQ(image->width, c.w);
            EXPECT_EQ(image->height, c.h);
        }
    }
}

TEST(ImageNew, FreeAcceptsNull)
{
    BX_FreeImage(nullptr);
}
