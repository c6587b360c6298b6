// bx_draw2d.h: 2D drawing of the Glide device in screen pixels: rectangles
// and axis-parallel lines (cleared clip windows), lines and texture sprites
// (drawn by the accelerator), text in the built-in 8 x 8 font or a
// proportional font and palette images (written into the locked linear frame
// buffer), and region reads and writes of 16-bit 5-6-5 pixels.
//
// Clipping: rectangles, text and images clip to BX_Target2D's clip rectangle
// (corners inclusive) in the engine; lines and sprites are clipped by the
// accelerator's clip window. The frame-buffer writers also keep to the
// drawing surface (BX_Target2D width x height), so a clip rectangle larger
// than the screen never leads them outside the locked buffer.
//
// Frame-buffer writers use BX_DeviceRecord's frame-buffer pointer, stride and
// pixel size: 32-bit colour words when the pixel size is 4, RGB 5-6-5 when 2.
// BX_DrawText locks and unlocks the buffer itself; BX_DrawImage must be
// called between BX_BeginScreen and BX_EndScreen.
//
// All operations need a video mode. None reports errors. Operations that
// switch the depth buffer off set it back to w-buffering; lastStateMaterial
// of the render methods is not cleared (BX_BeginFrame does that).
// Visualisation thread only.
#pragma once

#include <cstdint>

#include "device/bx_device.h"

struct IndexedImage;
struct Palette;

// Colour of text pixels in the form of a 32-bit frame-buffer pixel (a colour
// word); written as RGB 5-6-5 when the pixel size is 2. 0 at process start;
// nothing in the engine changes it.
extern std::uint32_t BX_TextColour;

// RGB 5-6-5 form of a colour word: (red >> 3) << 11 | (green >> 2) << 5 |
// (blue >> 3); alpha is dropped.
std::uint16_t BX_Colour565(ColourWord colour);

// ---- Rectangles and lines (bx_draw2d_lines.cpp) ----

// Fills the part of the rectangle inside the clip rectangle with the current
// colour (depth set to farthest); entirely outside: no Glide call at all.
// The clip rectangle is the same afterwards.
void BX_FillRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// Outline: top, bottom, left and right edges, in that order, by BX_FillRect.
void BX_DrawBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
void BX_DrawHLine(std::int32_t x1, std::int32_t x2, std::int32_t y);
void BX_DrawVLine(std::int32_t x, std::int32_t y1, std::int32_t y2);
// A one-pixel line in the constant (current) colour; with depth2D exactly 1.0
// drawn without the depth buffer. Leaves the colour combine at constant colour.
void BX_DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

// ---- Sprites (bx_draw2d_sprite.cpp) ----

// The texture of slot `texture` at its own size with its top-left corner at
// (x, y), or stretched over (x1, y1)..(x2, y2) inclusive. keyed 1: black
// texels are not drawn (chroma key 0). A slot outside the texture table or
// without a texture draws nothing and makes no Glide call.
void BX_DrawSprite(std::int32_t x, std::int32_t y, std::int32_t texture, std::int32_t keyed);
void BX_DrawScaledSprite(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                         std::int32_t texture, std::int32_t keyed);

// ---- Text (bx_text.cpp, font data in bx_font8x8.cpp) ----

// Draws the NUL-terminated text from (x, y) with the built-in font (font
// null) or the proportional font at `font`, advancing the 16-bit pen by each
// character's advance. Locks the frame buffer for the duration. Null text
// draws nothing.
void BX_DrawText(std::int32_t x, std::int32_t y, const std::uint8_t* font, const char* text);

// Draws one character (code taken as a signed 16-bit value) at (x, y) into
// the locked frame buffer and returns its advance: 8 for the built-in font,
// the glyph's width for a proportional font, whatever the clipping. Codes
// outside the font (negative, >= 256 built-in, >= 128 proportional) and
// proportional glyphs that fail the checks of BX_CheckFont's per-glyph rules
// (negative offsets, width outside 0..72, negative height) draw nothing and
// return 0.
std::int32_t BX_DrawChar(std::int32_t code, std::int32_t x, std::int32_t y, const std::uint8_t* font);

// Proportional font block layout (little-endian): int16 at offset 15 = offset
// of the glyph table; the table holds 128 int16 glyph offsets; a glyph is
// int16 width (also the advance, at most 72), int16 height, then height rows
// of ceil(width / 8) bytes, most significant bit leftmost. Bytes 0..14 are
// not read.
constexpr std::int32_t BX_FONT_TABLE_FIELD = 15;
constexpr std::int32_t BX_FONT_GLYPHS = 128;
constexpr std::int32_t BX_FONT_MAX_WIDTH = 72;

// 1 when a font block of `size` bytes holds a glyph table and 128 glyphs that
// all lie inside it with widths 0..72 and heights >= 0; 0 otherwise. A font
// has no length of its own, so an application that reads fonts from files
// checks them with this before drawing with them.
std::int32_t BX_CheckFont(const std::uint8_t* font, std::int32_t size);

// ---- Images (bx_image2d.cpp) ----

// Copies the palette image with its top-left corner at (x, y) into the locked
// frame buffer through a 256-entry colour table built from palette (6-bit
// components). transparency 1: index 0 is not written; transparency other
// than 0: pixels whose converted value is 0 are not written. Null image or
// palette: nothing. Saves the accelerator state, disables its effects while
// writing and restores it.
void BX_DrawImage(std::int32_t x, std::int32_t y, const IndexedImage* image, const Palette* palette,
                  std::int32_t transparency);

// ---- Regions (bx_region.cpp) ----

// Largest region BX_ReadRegion allocates, in pixels (the bound keeps a
// hostile size from asking for unbounded memory; the screen is far smaller).
constexpr std::int64_t BX_REGION_MAX_PIXELS = 4096 * 4096;

// A new block (std::free) of (x2 - x1 + 1) x (y2 - y1 + 1) 16-bit pixels,
// row by row, read from the render buffer when it is 0 or 1 (zeros
// otherwise, or where the accelerator refuses the region). Null when the
// region is empty or larger than BX_REGION_MAX_PIXELS, or when memory runs out.
std::uint16_t* BX_ReadRegion(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

// Writes width x height 5-6-5 pixels (row by row) at (x, y) into the render
// buffer when it is 0 or 1. Null pixels: nothing.
void BX_WriteRegion(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                    const std::uint16_t* pixels);
