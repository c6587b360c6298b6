// Lights: light lists, their setters, the frame light list and BX_UnitShade
// (world/bx_light.h). Owns the frame light list and the light arrays that
// BX_InitLights allocates (std::calloc / std::free). Reads the view matrix of
// the current camera in BX_UpdateLights; never touches the device.
#include "world/bx_light.h"

#include <cstdlib>

#include "world/bx_camera.h"

LightList BX_FrameLights = {0, 0, nullptr};
int32_t BX_UnitShade = 0;

namespace {

// Fall-off of a light whose brightness is stored: brightness x 1024 / range.
// A range of 0 has no inside, so its fall-off is 0 rather than a division by zero.
float FallOff(float brightness, float range)
{
    return range != 0.0f ? brightness * 1024.0f / range : 0.0f;
}

// Light i of the list, or null when the list has no such light (the setters
// then do nothing rather than write outside the array).
Light* LightAt(LightList* list, int32_t i)
{
    if (list == nullptr || list->lights == nullptr || i < 0 || i >= list->capacity) {
        return nullptr;
    }
    return &list->lights[i];
}

} // namespace

void BX_InitLights(LightList* list, int32_t n)
{
    if (list == nullptr) {
        return;
    }
    std::free(list->lights);
    list->lights = nullptr;
    list->count = 0;
    list->capacity = 0;
    if (n <= 0) {
        return;
    }
    list->lights = static_cast<Light*>(std::calloc(static_cast<size_t>(n), sizeof(Light)));
    if (list->lights == nullptr) {
        return;
    }
    list->capacity = n;
    BX_ResetLights(list);
}

void BX_ResetLights(LightList* list)
{
    if (list == nullptr || list->lights == nullptr) {
        return;
    }
    for (int32_t i = 0; i < list->capacity; i++) {
        BX_SetLightColour(list, i, 1.0f, 1.0f, 1.0f);
        BX_SetLightRange(list, i, 1.0f);
        BX_LightOff(list, i);
        BX_SetLightPosition(list, i, 0.0f, 0.0f, 0.0f);
        BX_SetLightBrightness(list, i, 1.0f);
        BX_SetLightType(list, i, BX_LIGHT_DIRECTION);
    }
}

void BX_SetLightColour(LightList* list, int32_t i, float r, float g, float b)
{
    Light* light = LightAt(list, i);
    if (light == nullptr) {
        return;
    }
    light->colour[0] = r;
    light->colour[1] = g;
    light->colour[2] = b;
}

void BX_SetLightPosition(LightList* list, int32_t i, float x, float y, float z)
{
    Light* light = LightAt(list, i);
    if (light == nullptr) {
        return;
    }
    light->position = Vector3{x, y, z};
    light->cameraposition = Vector3{x, y, z};
}

void BX_SetLightBrightness(LightList* list, int32_t i, float b)
{
    Light* light = LightAt(list, i);
    if (light == nullptr) {
        return;
    }
    light->brightness = BX_UnitShade != 0 ? b * 0.0009765625f : b;
    light->falloff = FallOff(light->brightness, light->range);
}

void BX_SetLightRange(LightList* list, int32_t i, float r)
{
    Light* light = LightAt(list, i);
    if (light == nullptr) {
        return;
    }
    light->range = r;
    light->falloff = FallOff(light->brightness, r);
}

void BX_SetLightType(LightList* list, int32_t i, int32_t type)
{
    if (Light* light = LightAt(list, i)) {
        light->type = type;
    }
}

void BX_LightOn(LightList* list, int32_t i)
{
    if (Light* light = LightAt(list, i)) {
        light->on = 1;
    }
}

void BX_LightOff(LightList* list, int32_t i)
{
    if (Light* light = LightAt(list, i)) {
        light->on = 0;
    }
}

void BX_UpdateLights(LightList* list)
{
    if (list == nullptr || list->count <= 0 || list->lights == nullptr) {
        return;
    }
    const int32_t n = list->count < list->capacity ? list->count : list->capacity;
    for (int32_t i = 0; i < n; i++) {
        Light& light = list->lights[i];
        WorkPoint = light.position;
        BX_TransformPoint(BX_ViewMatrix);
        light.cameraposition = WorkPoint;
    }
    BX_CollectLights(list);
}

void BX_CollectLights(LightList* list)
{
    if (list == nullptr || list->count <= 0 || list->lights == nullptr) {
        return;
    }
    const int32_t n = list->count < list->capacity ? list->count : list->capacity;
    for (int32_t i = 0; i < n; i++) {
        const Light& light = list->lights[i];
        if (light.on == 0) {
            continue;
        }
        if (BX_FrameLights.count >= BX_FrameLights.capacity || BX_FrameLights.lights == nullptr) {
            return;
        }
        BX_FrameLights.lights[BX_FrameLights.count] = light;
        BX_FrameLights.count++;
    }
}
