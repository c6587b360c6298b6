// bx_glide_start.h: the Glide device's detection, start-up and shutdown
// (bx_glide_start.cpp). The start-up is what fills the device table and hooks
// of device/bx_device.h.
#pragma once

#include <cstdint>

// Detects the hardware when BX_DeviceKind is 0 or 4; when a Glide accelerator
// answers fills the table and hooks, sets the settings the device decides
// (BX_FloatTexCoords, BX_UnitShade, BX_TextureMipLevels, the sort mode, the
// texture memory size), registers the render methods and allocates the
// render list's entries. Run after BX_InitRenderList, before any device operation.
void BX_StartDevice();

// 4 when a Glide accelerator answers (device record and BX_VideoModes filled),
// 0 otherwise.
std::int32_t BX_DetectHardware();

// Releases the accelerator (grGlideShutdown).
void BX_ShutdownDevice();
