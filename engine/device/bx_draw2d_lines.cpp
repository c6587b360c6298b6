// bx_draw2d_lines.cpp: filled rectangles, outlines and axis-parallel lines
// (each a clear of a small clip window) and accelerator lines.
//
// Rectangles clip to BX_Target2D's clip rectangle in the engine and restore
// it through the table afterwards; they fill with the current colour and set
// the depth there to the farthest value. Lines take the constant colour
// (BX_SetColour set it to the current colour) and leave the colour combine
// at GR_COLORCOMBINE_CCRGB; with depth2D exactly 1.0 they are drawn with the
// depth buffer off, which is set back to w-buffering afterwards.
#include "device/bx_draw2d.h"

#include <algorithm>

#include <glide.h>

#include "render/bx_frame.h"

void BX_FillRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    const std::int32_t cx1 = BX_Target2D.clipx1;
    const std::int32_t cy1 = BX_Target2D.clipy1;
    const std::int32_t cx2 = BX_Target2D.clipx2;
    const std::int32_t cy2 = BX_Target2D.clipy2;
    if (x1 > cx2 || y1 > cy2 || x2 < cx1 || y2 < cy1) {
        return;
    }
    x1 = std::max(x1, cx1);
    y1 = std::max(y1, cy1);
    x2 = std::min(x2, cx2);
    y2 = std::min(y2, cy2);
    // An inverted rectangle covers nothing; a clip window with its corners
    // swapped would mean nothing to the accelerator either.
    if (x1 > x2 || y1 > y2) {
        return;
    }
    BX_Device.setClipWindow(x1, y1, x2, y2);
    grBufferClear(BX_DeviceRecord.colour, 0xFF, 0xFFFF);
    BX_Device.setClipWindow(cx1, cy1, cx2, cy2);
}

void BX_DrawBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    BX_FillRect(x1, y1, x2, y1);
    BX_FillRect(x1, y2, x2, y2);
    BX_FillRect(x1, y1, x1, y2);
    BX_FillRect(x2, y1, x2, y2);
}

void BX_DrawHLine(std::int32_t x1, std::int32_t x2, std::int32_t y)
{
    BX_FillRect(x1, y, x2, y);
}

void BX_DrawVLine(std::int32_t x, std::int32_t y1, std::int32_t y2)
{
    BX_FillRect(x, y1, x, y2);
}

void BX_DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    const float depth = BX_RenderList.depth2D;
    if (depth == 1.0f) {
        grDepthBufferMode(GR_DEPTHBUFFER_DISABLE);
    }
    guColorCombineFunction(GR_COLORCOMBINE_CCRGB);
    // The colour word's bytes from the least significant up: r holds alpha,
    // a holds red. They reach the picture only through an alpha blend that an
    // earlier render method left in force.
    const ColourWord colour = BX_DeviceRecord.colour;
    GrVertex ends[2] = {};
    const std::int32_t xs[2] = {x1, x2};
    const std::int32_t ys[2] = {y1, y2};
    for (std::int32_t i = 0; i < 2; ++i) {
        GrVertex& v = ends[i];
        v.x = static_cast<float>(xs[i]);
        v.y = static_cast<float>(ys[i]);
        v.oow = depth;
        v.r = static_cast<float>(colour & 0xFFu);
        v.g = static_cast<float>((colour >> 8) & 0xFFu);
        v.b = static_cast<float>((colour >> 16) & 0xFFu);
        v.a = static_cast<float>(colour >> 24);
    }
    grDrawLine(&ends[0], &ends[1]);
    grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
}
