// bx_text.cpp: text in the built-in 8 x 8 font or a proportional font,
// written straight into the locked frame buffer, and the proportional font
// check.
//
// Owns BX_TextColour and the text pen's use of BX_Target2D.penx (16 bits).
// Characters clip to the clip rectangle, kept to the drawing surface
// (BX_ScreenClip). Proportional fonts are blocks without a length: a glyph is
// drawn only when its offsets are not negative, its width is 0..72 and its
// height is not negative; BX_CheckFont checks a whole block of known size.
#include "device/bx_draw2d.h"

#include "device/bx_draw2d_screen.h"
#include "device/bx_font.h"

std::uint32_t BX_TextColour = 0;

namespace {

constexpr std::int32_t kBuiltInAdvance = 8;

std::int32_t ReadInt16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}

std::uint32_t TextPixel()
{
    return BX_DeviceRecord.pixelsize == 2 ? BX_Colour565(BX_TextColour) : BX_TextColour;
}

std::int32_t DrawBuiltIn(std::int32_t code, std::int64_t x, std::int64_t y)
{
    const ScreenClip clip = BX_ScreenClip();
    std::int64_t lastColumn = x + 7 > clip.x2 ? clip.x2 - x : 7;
    std::int64_t lastRow = y + 7 > clip.y2 ? clip.y2 - y : 7;
    std::int64_t skip = 0;
    std::int64_t skipRows = 0;
    if (x < clip.x1) {
        skip = clip.x1 - x;
        lastColumn -= skip;
        x = clip.x1;
    }
    if (y < clip.y1) {
        skipRows = clip.y1 - y;
        lastRow -= skipRows;
        y = clip.y1;
    }
    if (lastColumn < 0 || lastRow < 0) {
        return kBuiltInAdvance;
    }
    // Here skip and skipRows are at most 7: the glyph's rows and bits exist.
    const std::uint8_t* glyph = &BX_Font8x8[code * 8];
    const std::uint32_t pixel = TextPixel();
    for (std::int64_t row = 0; row <= lastRow; ++row) {
        std::uint32_t bits = static_cast<std::uint32_t>(glyph[skipRows + row]) << skip;
        for (std::int64_t column = 0; column <= lastColumn; ++column) {
            if (bits & 0x80u) {
                BX_StorePixel(x + column, y + row, pixel);
            }
            bits <<= 1;
        }
    }
    return kBuiltInAdvance;
}

struct Glyph {
    const std::uint8_t* rows;
    std::int32_t width;
    std::int32_t height;
    std::int32_t rowbytes;
};

// The glyph of code 0..127 when its header passes the per-glyph checks.
bool FindGlyph(const std::uint8_t* font, std::int32_t code, Glyph* glyph)
{
    const std::int32_t table = ReadInt16(font + BX_FONT_TABLE_FIELD);
    if (table < 0) {
        return false;
    }
    const std::int32_t offset = ReadInt16(font + table + 2 * code);
    if (offset < 0) {
        return false;
    }
    const std::uint8_t* header = font + offset;
    glyph->width = ReadInt16(header);
    glyph->height = ReadInt16(header + 2);
    if (glyph->width < 0 || glyph->width > BX_FONT_MAX_WIDTH || glyph->height < 0) {
        return false;
    }
    glyph->rowbytes = (glyph->width + 7) / 8;
    glyph->rows = header + 4;
    return true;
}

std::int32_t DrawProportional(const std::uint8_t* font, std::int32_t code, std::int64_t x, std::int64_t y)
{
    Glyph glyph;
    if (!FindGlyph(font, code, &glyph)) {
        return 0;
    }
    const ScreenClip clip = BX_ScreenClip();
    const std::int64_t drawnWidth = x + glyph.width > clip.x2 ? clip.x2 - x + 1 : glyph.width;
    std::int64_t drawnHeight = y + glyph.height > clip.y2 ? clip.y2 - y + 1 : glyph.height;
    std::int64_t skipRows = 0;
    if (y < clip.y1) {
        skipRows = clip.y1 - y;
        drawnHeight -= skipRows;
        y = clip.y1;
    }
    if (drawnWidth < 0 || drawnHeight < 0) {
        return glyph.width;
    }
    const std::uint32_t pixel = TextPixel();
    for (std::int64_t row = 0; row < drawnHeight; ++row) {
        const std::uint8_t* bits = glyph.rows + (skipRows + row) * glyph.rowbytes;
        for (std::int64_t column = 0; column < drawnWidth; ++column) {
            const bool set = (bits[column >> 3] & (0x80u >> (column & 7))) != 0;
            if (set && x + column >= clip.x1) {
                BX_StorePixel(x + column, y + row, pixel);
            }
        }
    }
    return glyph.width;
}

} // namespace

std::int32_t BX_DrawChar(std::int32_t code, std::int32_t x, std::int32_t y, const std::uint8_t* font)
{
    const std::int32_t c = static_cast<std::int16_t>(code);
    if (!font) {
        return c < 0 || c >= BX_FONT8X8_GLYPHS ? 0 : DrawBuiltIn(c, x, y);
    }
    return c < 0 || c >= BX_FONT_GLYPHS ? 0 : DrawProportional(font, c, x, y);
}

void BX_DrawText(std::int32_t x, std::int32_t y, const std::uint8_t* font, const char* text)
{
    if (!text) {
        return;
    }
    BX_Target2D.penx = static_cast<std::int16_t>(x);
    BX_Device.beginScreen();
    for (const char* p = text; *p != '\0'; ++p) {
        const std::int32_t advance = BX_DrawChar(static_cast<signed char>(*p), BX_Target2D.penx, y, font);
        BX_Target2D.penx = static_cast<std::int16_t>(static_cast<std::uint16_t>(BX_Target2D.penx + advance));
    }
    BX_Device.endScreen();
}

std::int32_t BX_CheckFont(const std::uint8_t* font, std::int32_t size)
{
    if (!font || size < BX_FONT_TABLE_FIELD + 2) {
        return 0;
    }
    const std::int64_t table = ReadInt16(font + BX_FONT_TABLE_FIELD);
    if (table < 0 || table + 2 * BX_FONT_GLYPHS > size) {
        return 0;
    }
    for (std::int32_t code = 0; code < BX_FONT_GLYPHS; ++code) {
        const std::int64_t offset = ReadInt16(font + table + 2 * code);
        if (offset < 0 || offset + 4 > size) {
            return 0;
        }
        const std::int64_t width = ReadInt16(font + offset);
        const std::int64_t height = ReadInt16(font + offset + 2);
        if (width < 0 || width > BX_FONT_MAX_WIDTH || height < 0 ||
            offset + 4 + height * ((width + 7) / 8) > size) {
            return 0;
        }
    }
    return 1;
}
