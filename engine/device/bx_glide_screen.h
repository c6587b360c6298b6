// bx_glide_screen.h: the Glide device's screen operations (bx_glide_screen.cpp),
// installed in the device table's slots of the same names; calling them
// directly bypasses the table.
#pragma once

#include <cstdint>

#include "device/bx_device.h"

void BX_BeginScreen();
void BX_EndScreen();
void BX_SetClipWindow(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
void BX_SetColour(ColourWord colour);
void BX_ClearScreen();
void BX_SetRenderBuffer(std::int32_t buffer);
void BX_SwapBuffers(std::int32_t interval);
