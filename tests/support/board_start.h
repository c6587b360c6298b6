// board_start.h: the start-up shared by tests that draw through the engine's
// device layer on the software board: host settings reset with dithering off
// (so colours are exact), a 3000-entry render list, and the Glide device
// started. Returns true when the board answered.
#pragma once

#include <glide_host.h>

#include "device/bx_device.h"
#include "device/bx_glide_start.h"
#include "render/bx_frame.h"

inline bool StartSoftwareBoard()
{
    GH_ResetConfig();
    GH_Config config;
    GH_GetConfig(&config);
    config.dither = 0;
    GH_SetConfig(&config);
    BX_InitRenderList(3000);
    BX_DeviceKind = BX_DEVICE_GLIDE;
    BX_StartDevice();
    return BX_DeviceKind == BX_DEVICE_GLIDE;
}
