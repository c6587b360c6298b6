// scene.cpp: the visualisation scene's set-up, frame and teardown (contract in
// scene.h). Owns SceneState Scene; the engine owns its tables, the render
// list, the frame light list and the device.
//
// Set-up, frame and teardown run the engine's steps in a fixed order: the
// render list is made before the device starts (the start-up allocates its
// entries), the tables before the models load (a load fills them), the
// camera is made current once, and the teardown releases in the reverse
// order of dependence, shutting the device down last. Device operations are
// called through the device table.
#include "scene.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "device/bx_glide_start.h"
#include "render/bx_frame.h"
#include "render/bx_object.h"
#include "texture/bx_shade.h"
#include "world/bx_entity.h"
#include "world/bx_material.h"
#include "world/bx_modelfile.h"
#include "world/bx_status.h"

SceneState Scene = {};

namespace {

constexpr std::int32_t kRenderListCapacity = 3000;
constexpr std::int32_t kMaterialCount = 32;
constexpr std::int32_t kTextureCount = 32;
constexpr std::int32_t kShadeTableCount = 2;
constexpr std::int32_t kRefreshHz = 60;
constexpr std::int32_t kViewportFlags = 8;  // no auxiliary buffer
constexpr std::int32_t kBackBuffer = 1;
constexpr std::int32_t kSwapInterval = 1;
constexpr double kDegreesToRadians = 0.017453292519943295;

// Copies the heights the bending starts from: vertices 0..3 of segment 0.
void TakeRestPositions(const Model* model) {
    Scene.restcount = 0;
    Scene.bentcount = 0;
    for (Vector3& p : Scene.rest) p = Vector3{0.0f, 0.0f, 0.0f};
    if (model->segments == nullptr || model->segmentcount <= 0 || model->segments[0].vertices == nullptr) return;
    const Segment& s = model->segments[0];
    const std::int32_t n = s.vertexcount < 0 ? 0 : s.vertexcount;
    Scene.bentcount = n < SCENE_BENT_VERTICES ? n : SCENE_BENT_VERTICES;
    Scene.restcount = n < SCENE_GROUP_VERTICES ? n : SCENE_GROUP_VERTICES;
    for (std::int32_t k = 0; k < Scene.restcount; ++k)
        Scene.rest[k] = Vector3{s.vertices[k].x, s.vertices[k].y, s.vertices[k].z};
}

// Vertex 4i + k of segment 0 gets rest vertex k's height raised by 25 x bin i.
void BendOndrel(const unsigned char* spectrum) {
    if (Scene.bentcount == 0) return;
    Vertex* v = Scene.ondrel->segments[0].vertices;
    for (std::int32_t j = 0; j < Scene.bentcount; ++j) {
        const std::int32_t bin = j / SCENE_GROUP_VERTICES;
        const std::int32_t lift = SCENE_BEND_STEP * (spectrum ? spectrum[bin] : 0);
        v[j].y = Scene.rest[j % SCENE_GROUP_VERTICES].y + static_cast<float>(lift);
    }
}

// 144 lines from (width / 2 + 10, height / 2) round the screen centre, ten
// degrees a step, radius spectrum[i] + i + 10, coloured by the angle.
void DrawSpiral(const unsigned char* spectrum) {
    const std::int32_t cx = Scene.width >> 1;
    const std::int32_t cy = Scene.height >> 1;
    std::int32_t px = cx + SCENE_SPIRAL_OFFSET;
    std::int32_t py = cy;
    for (std::int32_t i = 0; i < SCENE_BINS; ++i) {
        const double angle = static_cast<double>(i * SCENE_SPIRAL_STEP_DEGREES) * kDegreesToRadians;
        const double a = static_cast<float>(angle);
        const ColourWord colour =
            BX_Device.makeColour(static_cast<std::int32_t>((std::sin(a) + 1.0) * 31.0),
                                 static_cast<std::int32_t>((std::cos(angle / 2.0) + 1.0) * 31.0),
                                 static_cast<std::int32_t>((std::sin(angle / 2.0) + 1.0) * 31.0));
        BX_Device.setColour(colour);
        const std::int32_t radius = (spectrum ? spectrum[i] : 0) + i + SCENE_SPIRAL_OFFSET;
        const std::int32_t nx = static_cast<std::int32_t>(cx + std::cos(a) * radius);
        const std::int32_t ny = static_cast<std::int32_t>(cy + std::sin(a) * radius);
        BX_Device.drawLine(px, py, nx, ny);
        px = nx;
        py = ny;
    }
}

}  // namespace

void SetUpScene() {
    Scene.setup = true;
    BX_DeviceKind = BX_DEVICE_GLIDE;
    BX_InitRenderList(kRenderListCapacity);
    BX_StartDevice();
    if (BX_DeviceKind != BX_DEVICE_GLIDE) BX_FatalError(SCENE_NO_ACCELERATOR, nullptr);
    BX_InitMaterials(kMaterialCount);
    BX_Device.setTextureCount(kTextureCount);
    BX_SetShadeTableCount(kShadeTableCount);

    Scene.width = BX_VideoModes[0].number == -1 ? 0 : BX_VideoModes[0].width;
    Scene.height = BX_VideoModes[0].number == -1 ? 0 : BX_VideoModes[0].height;
    if (BX_Device.setVideoMode(Scene.width, Scene.height, kRefreshHz) != 1)
        BX_FatalError("Cannot set video mode", nullptr);

    std::memset(&Scene.viewport, 0, sizeof Scene.viewport);
    BX_SetViewport(&Scene.viewport, 0, 0, Scene.width - 1, Scene.height - 1, kViewportFlags);
    BX_UseViewport(&Scene.viewport);

    BX_UseStartPath();
    Scene.ondrel = BX_LoadModel("ondrel.bxo", 0);
    if (Scene.ondrel == nullptr) BX_FatalError("Cannot find the ondrel.bxo file", nullptr);
    Scene.walls = BX_LoadModel("walls.bxo", 0);
    if (Scene.walls == nullptr) BX_FatalError("Cannot find the walls.bxo file", nullptr);
    TakeRestPositions(Scene.ondrel);

    Scene.ondrelly = BX_MakeEntity(Scene.ondrel, "ondrelly");
    BX_SetEntityScale(Scene.ondrelly, SCENE_ONDRELLY_SCALE[0], SCENE_ONDRELLY_SCALE[1], SCENE_ONDRELLY_SCALE[2]);
    Scene.background = BX_MakeEntity(Scene.walls, "background");

    const float r = Scene.ondrel->halfextent;
    Scene.camera = BX_NewCamera();
    BX_ResetCamera(Scene.camera);
    BX_PlaceCamera(Scene.camera, 0.0f, r * 0.5f, r * 2.0f);
    BX_PointCamera(Scene.camera, 0.0f, 0.0f, 0.0f);
    BX_SetCameraMode(Scene.camera, BX_CAMERA_LOOKAT);
    BX_UseCamera(Scene.camera);

    BX_InitLights(&BX_FrameLights, 1);
    BX_InitLights(&Scene.lights, 1);
    BX_SetLightPosition(&Scene.lights, 0, SCENE_LIGHT_POSITION[0], SCENE_LIGHT_POSITION[1], SCENE_LIGHT_POSITION[2]);
    BX_LightOn(&Scene.lights, 0);
    BX_SetLightType(&Scene.lights, 0, BX_LIGHT_DIRECTION);
    BX_SetLightColour(&Scene.lights, 0, 1.0f, 1.0f, 1.0f);
    BX_SetLightBrightness(&Scene.lights, 0, 1.0f);
    Scene.lights.count = 1;

    BX_Device.setRenderBuffer(kBackBuffer);
    Scene.clearcolour = BX_Device.makeColour(0, 0, 0);
}

int RenderScene(winampVisModule* module) {
    if (Scene.ondrel == nullptr || Scene.walls == nullptr) return 0;
    const unsigned char* spectrum = module ? module->spectrumData[0] : nullptr;

    BendOndrel(spectrum);
    BX_Device.setRenderBuffer(kBackBuffer);
    BX_BeginFrame();
    BX_Device.setColour(Scene.clearcolour);
    BX_Device.clearScreen();
    BX_UpdateLights(&Scene.lights);

    BX_TurnEntity(Scene.background, SCENE_BACKGROUND_TURN[0], SCENE_BACKGROUND_TURN[1], SCENE_BACKGROUND_TURN[2]);
    BX_TransformEntity(Scene.background);
    BX_DrawEntity(Scene.background);
    BX_TurnEntity(Scene.ondrelly, SCENE_ONDRELLY_TURN[0], SCENE_ONDRELLY_TURN[1], SCENE_ONDRELLY_TURN[2]);
    BX_TransformEntity(Scene.ondrelly);
    BX_DrawEntity(Scene.ondrelly);
    BX_Device.flushRenderList();

    BX_Set2DDepth(1.0f);
    DrawSpiral(spectrum);
    BX_Device.swapBuffers(kSwapInterval);
    return 0;
}

void TearDownScene() {
    if (!Scene.setup) return;
    Scene.setup = false;
    BX_DeleteCamera(Scene.camera);
    // The deleted camera must not stay the engine's current camera.
    if (BX_CurrentCamera == Scene.camera) BX_CurrentCamera = nullptr;
    BX_DeleteEntity(Scene.ondrelly);
    BX_DeleteEntity(Scene.background);
    BX_DeleteModel(Scene.ondrel);
    BX_DeleteModel(Scene.walls);
    BX_FreeViewport(&Scene.viewport);
    BX_FreeShadeTables();
    // A set-up that found no accelerator has no device to free textures on.
    if (BX_DeviceKind == BX_DEVICE_GLIDE) BX_Device.freeTextures();
    BX_FreeMaterials();
    BX_FreeRenderList();
    BX_ShutdownDevice();
    // Nothing else releases the two light arrays the set-up made; once the
    // plug-in is unloaded they would be lost.
    BX_InitLights(&Scene.lights, 0);
    BX_InitLights(&BX_FrameLights, 0);
    Scene.camera = nullptr;
    Scene.ondrelly = nullptr;
    Scene.background = nullptr;
    Scene.ondrel = nullptr;
    Scene.walls = nullptr;
    Scene.restcount = 0;
    Scene.bentcount = 0;
}
