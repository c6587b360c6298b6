// bx_fog.h: table fog on the Glide device.
//
// The accelerator's 64-entry fog table is indexed by the depth that
// w-buffering already interpolates (oow = 1 / camera-space depth). These three
// operations are the fog hooks BX_StartDevice installs in BX_Hooks; nothing in
// the plug-in calls them, so fog stays off unless an application switches it
// on after BX_SetVideoMode. Fog colour and mode live in the accelerator only;
// BX_SetVideoMode, the render methods and the 2D operations never touch them.
//
// Owns: BX_FogTable, filled by BX_SetFogRange and handed to the accelerator.
#pragma once

#include <cstdint>

#include "device/bx_device.h"

constexpr std::int32_t BX_FOG_TABLE_SIZE = 64;

// The fog table in Glide's GrFog_t form (one byte per entry, 0 no fog .. 255 full).
extern std::uint8_t BX_FogTable[BX_FOG_TABLE_SIZE];

// grFogColorValue(colour).
void BX_SetFogColour(ColourWord colour);

// Mode 1: table fog on; any other value: fog off.
void BX_SetFogMode(std::int32_t mode);

// Linear fog from none at nearDepth to full at farDepth (camera-space depths,
// passed to the generator unchanged), then loads the table.
void BX_SetFogRange(float nearDepth, float farDepth);
