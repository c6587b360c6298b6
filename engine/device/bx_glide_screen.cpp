// bx_glide_screen.cpp: the screen operations of the Glide device: locking the
// linear frame buffer (32-bit writes, falling back to 16-bit 5-6-5), the clip
// window, the current colour, clearing, the render buffer and swapping.
//
// Owns nothing of its own: it writes the frame-buffer, colour and
// render-buffer fields of BX_DeviceRecord and the clip rectangle of
// BX_Target2D. Clip corners are inclusive in the engine and the maximum is
// exclusive in Glide, hence the + 1. Operations that other operations call
// "through the table" go through BX_Device so a replaced slot is honoured.
#include "device/bx_glide_screen.h"

#include <glide.h>

#include "device/bx_device.h"
#include "world/bx_status.h"

namespace {

bool LockFrameBuffer(GrBuffer_t buffer, GrLfbWriteMode_t mode, GrLfbInfo_t* info)
{
    *info = {};
    info->size = sizeof(*info);
    return grLfbLock(GR_LFB_WRITE_ONLY, buffer, mode, GR_ORIGIN_UPPER_LEFT, FXFALSE, info) != FXFALSE;
}

} // namespace

void BX_BeginScreen()
{
    const GrBuffer_t buffer =
        BX_DeviceRecord.renderbuffer != 0 ? GR_BUFFER_BACKBUFFER : GR_BUFFER_FRONTBUFFER;
    GrLfbInfo_t info;
    if (LockFrameBuffer(buffer, GR_LFBWRITEMODE_8888, &info)) {
        BX_DeviceRecord.pixelsize = 4;
    } else if (LockFrameBuffer(buffer, GR_LFBWRITEMODE_565, &info)) {
        BX_DeviceRecord.pixelsize = 2;
    } else {
        BX_FatalError("Cannot lock surface for LFB write", "BX_BeginScreen");
    }
    BX_DeviceRecord.stride =
        static_cast<std::int32_t>(info.strideInBytes / static_cast<FxU32>(BX_DeviceRecord.pixelsize));
    BX_DeviceRecord.framebuffer = info.lfbPtr;
}

void BX_EndScreen()
{
    if (BX_DeviceRecord.renderbuffer == 1) {
        grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER);
    } else if (BX_DeviceRecord.renderbuffer == 0) {
        grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_FRONTBUFFER);
    }
}

void BX_SetClipWindow(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    BX_Target2D.clipx1 = x1;
    BX_Target2D.clipy1 = y1;
    BX_Target2D.clipx2 = x2;
    BX_Target2D.clipy2 = y2;
    grClipWindow(static_cast<FxU32>(x1), static_cast<FxU32>(y1), static_cast<FxU32>(x2) + 1u,
                 static_cast<FxU32>(y2) + 1u);
}

void BX_SetColour(ColourWord colour)
{
    BX_DeviceRecord.colour = colour;
    grConstantColorValue(colour);
}

void BX_ClearScreen()
{
    grBufferClear(BX_DeviceRecord.colour, 0, 0xFFFF);
}

void BX_SetRenderBuffer(std::int32_t buffer)
{
    if (buffer == 0) {
        grRenderBuffer(GR_BUFFER_FRONTBUFFER);
    } else if (buffer == 1) {
        grRenderBuffer(GR_BUFFER_BACKBUFFER);
    }
    BX_DeviceRecord.renderbuffer = buffer;
}

void BX_SwapBuffers(std::int32_t interval)
{
    grBufferSwap(interval);
    while (grBufferNumPending() > 1) {
    }
    BX_Device.beginScreen();
    BX_Device.endScreen();
}
