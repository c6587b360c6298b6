// bx_glide_mode.cpp: opening a full-screen video mode on the accelerator and
// giving it the engine's standing render state (device/bx_glide_mode.h).
//
// Owns: the size and refresh tables that map the engine's width, height and
// Hz to Glide's resolution and refresh codes. Sizes and rates outside them
// are refused before the accelerator is touched (beyond grSstSelect). The
// standing state is set once per mode.
#include "device/bx_glide_mode.h"

#include <glide.h>

#include "device/bx_device.h"

namespace {

struct SizeCode {
    std::int32_t width;
    std::int32_t height;
    GrScreenResolution_t code;
};

constexpr SizeCode Sizes[] = {
    {320, 200, GR_RESOLUTION_320x200}, {320, 240, GR_RESOLUTION_320x240},
    {400, 256, GR_RESOLUTION_400x256}, {512, 384, GR_RESOLUTION_512x384},
    {640, 200, GR_RESOLUTION_640x200}, {640, 350, GR_RESOLUTION_640x350},
    {640, 400, GR_RESOLUTION_640x400}, {640, 480, GR_RESOLUTION_640x480},
    {800, 600, GR_RESOLUTION_800x600}, {960, 720, GR_RESOLUTION_960x720},
    {856, 480, GR_RESOLUTION_856x480},
};

struct RefreshCode {
    std::int32_t hertz;
    GrScreenRefresh_t code;
};

// Glide's numbering is not in order of rate: 85 Hz is 7 and 90 Hz is 5.
constexpr RefreshCode Refreshes[] = {
    {60, GR_REFRESH_60Hz}, {70, GR_REFRESH_70Hz}, {72, GR_REFRESH_72Hz},
    {75, GR_REFRESH_75Hz}, {80, GR_REFRESH_80Hz}, {90, GR_REFRESH_90Hz},
    {100, GR_REFRESH_100Hz}, {85, GR_REFRESH_85Hz}, {120, GR_REFRESH_120Hz},
};

// One probe lock of the back buffer in 32-bit mode; its result is not used.
void ProbeFrameBuffer()
{
    GrLfbInfo_t info = {};
    info.size = sizeof(info);
    grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_8888, GR_ORIGIN_UPPER_LEFT, FXTRUE,
              &info);
    grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER);
}

} // namespace

void BX_SetStandingState()
{
    const StandingState& s = BX_StandingState;
    grTexMipMapMode(GR_TMU0, s.mipmapmode, FXFALSE);
    grTexFilterMode(GR_TMU0, s.minfilter, s.magfilter);
    grTexClampMode(GR_TMU0, s.clamps, s.clampt);
    grDepthBufferMode(s.depthmode);
    grDepthBufferFunction(s.depthfunction);
    grDepthMask(s.depthmask);
    grCullMode(s.cullmode);
}

std::int32_t BX_SetVideoMode(std::int32_t width, std::int32_t height, std::int32_t refresh)
{
    grSstSelect(0);

    const SizeCode* size = nullptr;
    for (const SizeCode& s : Sizes) {
        if (s.width == width && s.height == height) {
            size = &s;
            break;
        }
    }
    if (size == nullptr) {
        return -1;
    }
    const RefreshCode* rate = nullptr;
    for (const RefreshCode& r : Refreshes) {
        if (r.hertz == refresh) {
            rate = &r;
            break;
        }
    }
    if (rate == nullptr) {
        return -2;
    }
    if (!grSstWinOpen(0, size->code, rate->code, GR_COLORFORMAT_RGBA, GR_ORIGIN_UPPER_LEFT, 2, 1)) {
        return 0;
    }

    ProbeFrameBuffer();
    grLfbWriteColorFormat(GR_COLORFORMAT_RGBA);

    BX_Target2D.width = static_cast<std::int16_t>(width);
    BX_Target2D.height = static_cast<std::int16_t>(height);
    BX_Device.setClipWindow(0, 0, width - 1, height - 1);
    BX_DeviceRecord.renderbuffer = 0;

    BX_SetStandingState();

    BX_Device.setColour(BX_MakeColour(0, 0, 0));
    BX_Device.setRenderBuffer(0);
    BX_Device.clearScreen();
    BX_Device.setRenderBuffer(1);
    BX_Device.clearScreen();
    return 1;
}
