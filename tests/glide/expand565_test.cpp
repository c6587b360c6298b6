// The Windows screen's widening of the card's pixels (host/win/gl_expand565.h):
// every 5-6-5 value becomes its channels with their top bits repeated below
// them, on rows of every length around the eight pixels a step takes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../../platform/glide/host/win/gl_expand565.h"

namespace {

uint32_t Widened(uint16_t p)
{
    const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 2));
}

TEST(Expand565, EveryValueHasItsChannelsWidenedByBitRepetition)
{
    std::vector<uint16_t> in(65536);
    for (size_t i = 0; i < in.size(); ++i) in[i] = uint16_t(i);
    std::vector<uint32_t> out(in.size());
    GL_Expand565Row(out.data(), in.data(), int(in.size()));
    for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], Widened(in[i])) << "pixel 0x" << std::hex << i;
    EXPECT_EQ(out[0xFFFF], 0xFFFFFFu);
    EXPECT_EQ(out[0xF800], 0xFF0000u);
    EXPECT_EQ(out[0x07E0], 0x00FF00u);
    EXPECT_EQ(out[0x001F], 0x0000FFu);
}

TEST(Expand565, RowsOfAnyLengthAreWrittenToTheirEndAndNoFurther)
{
    for (int width = 0; width <= 33; ++width) {
        std::vector<uint16_t> in(size_t(width) + 1);
        for (size_t i = 0; i < in.size(); ++i) in[i] = uint16_t(0x9E37u * (i + 1) + uint16_t(width));
        std::vector<uint32_t> out(size_t(width) + 1, 0xDEADBEEFu);
        GL_Expand565Row(out.data(), in.data(), width);
        for (int x = 0; x < width; ++x) ASSERT_EQ(out[size_t(x)], Widened(in[size_t(x)])) << "width " << width << " x " << x;
        ASSERT_EQ(out[size_t(width)], 0xDEADBEEFu) << "width " << width;
    }
}

} // namespace
