// bx_font.h: the built-in 8 x 8 text font.
//
// 256 glyphs of 8 bytes, one byte per row from the top, the most significant
// bit the leftmost pixel; the glyph of code c starts at byte 8 * c. Codes
// 0..31 and 127 are symbols, 32..126 ASCII, 128..255 accented letters, box
// drawing, blocks, Greek letters and mathematical signs, in the arrangement
// of the PC character set. Read-only.
#pragma once

#include <array>
#include <cstdint>

constexpr std::int32_t BX_FONT8X8_GLYPHS = 256;
constexpr std::int32_t BX_FONT8X8_SIZE = BX_FONT8X8_GLYPHS * 8;

extern const std::array<std::uint8_t, BX_FONT8X8_SIZE> BX_Font8x8;
