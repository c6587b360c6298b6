// Lights: the Light record, fixed-capacity light lists, the engine's frame
// light list and the BX_UnitShade setting.
//
// A light list holds `capacity` Light records of which the first `count` are
// in use (the application sets count). The frame light list holds the lights
// that shade the current frame: emptied when a frame begins, filled by
// BX_UpdateLights / BX_CollectLights (and by the segment transform for lights
// attached to segments), read by shading. The setters ignore a null list and
// an index outside 0..capacity-1; the list functions never read past
// `capacity`, whatever `count` says.
//
// Fall-off bookkeeping: brightness is stored as passed, or divided by 1024
// when BX_UnitShade is set; fall-off = stored brightness x 1024 / range in
// both cases, so that the shading of a point light is (range - d) x fall-off
// and reaches zero at its range.
#pragma once

#include <cstdint>

#include "world/bx_math.h"

struct Light {
    int32_t type;            // 0: direction light; anything else: point light
    Vector3 position;        // world position
    Vector3 cameraposition;  // position carried into camera space (BX_UpdateLights, segment transform)
    float brightness;        // as passed, or / 1024 with BX_UnitShade
    float range;             // distance at which a point light's effect reaches zero
    float falloff;           // shade gained per unit of distance inside the range (derived)
    int32_t direction[3];    // direction lights: unit vector to the light in the segment's frame, x 1024
    int32_t on;              // non-zero: collected into the frame
    float colour[3];         // red, green, blue factors, 1.0 = full
};

struct LightList {
    int32_t count;     // lights in use, from the front of the array
    int32_t capacity;  // Light records in the array
    Light* lights;     // owned array of capacity lights
};

// Light types.
constexpr int32_t BX_LIGHT_DIRECTION = 0;
constexpr int32_t BX_LIGHT_POINT = 1;

// The lights of the current frame (capacity set with BX_InitLights).
extern LightList BX_FrameLights;
// Setting: non-zero when shading works in units of 1/1024 (the Glide device
// sets it at start-up). Default 0.
extern int32_t BX_UnitShade;

// capacity = n, count = 0, allocates n lights (an earlier array of the list is
// released first, so the list must be zero-initialised or initialised
// before), then BX_ResetLights. n <= 0, or an allocation failure, leaves an
// empty list of capacity 0.
void BX_InitLights(LightList* list, int32_t n);
// Every light of the capacity back to its defaults: colour (1, 1, 1), range 1,
// off, position (0, 0, 0), brightness 1, type 0.
void BX_ResetLights(LightList* list);
void BX_SetLightColour(LightList* list, int32_t i, float r, float g, float b);
// Sets both the position and the camera-space position.
void BX_SetLightPosition(LightList* list, int32_t i, float x, float y, float z);
// BX_UnitShade: brightness = b / 1024, fall-off = b / range; otherwise
// brightness = b, fall-off = b x 1024 / range.
void BX_SetLightBrightness(LightList* list, int32_t i, float b);
// range = r, fall-off = brightness x 1024 / r.
void BX_SetLightRange(LightList* list, int32_t i, float r);
void BX_SetLightType(LightList* list, int32_t i, int32_t type);
void BX_LightOn(LightList* list, int32_t i);
void BX_LightOff(LightList* list, int32_t i);
// Once per frame, after BX_BeginFrame and BX_UseCamera: carries the position
// of each light in use through the view matrix, then BX_CollectLights.
void BX_UpdateLights(LightList* list);
// Appends the list's lights in use that are on to the frame light list; the
// first one that does not fit ends the collection.
void BX_CollectLights(LightList* list);
