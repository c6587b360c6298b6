// Fixture of the end-to-end picture tests: the engine started on the software
// board exactly as the plug-in starts it (render list of 3000, Glide device,
// tables of the scene's sizes, 640 x 480 at 60 Hz, full-screen viewport), a
// camera at (0, 0, 256) looking at the origin, a scene light list of one
// light, a scratch folder per test that is the current directory while the
// test runs (model and image files are written there and loaded by name),
// whole frames rendered and swapped the plug-in's way, and read-back of the
// shown (front) buffer.
//
// Expected screen positions come from Expect*, the test's own double
// precision camera and projection, never from the engine's matrices.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bxo_writer.h"
#include "render/bx_viewport.h"
#include "world/bx_camera.h"
#include "world/bx_light.h"
#include "world/bx_model.h"

namespace e2e {

struct Rgb {
    int r, g, b;
};
// "(r, g, b)".
std::string Text(Rgb c);
// Pixel of the front buffer (the frame last swapped), 5-6-5 widened to 8 bits.
Rgb Shown(int x, int y);
// True when every channel is within tolerance.
bool Near(Rgb actual, Rgb expected, int tolerance);
// Checks the shown pixel nearest (x, y); the failure names pixel, expected and actual.
::testing::AssertionResult ShowsColour(double x, double y, Rgb expected, int tolerance);

// Pixels of the front buffer for which match is true: how many and their centre.
struct Blob {
    int count = 0;
    double x = 0, y = 0;
};
Blob FindShown(const std::function<bool(Rgb)>& match);

// A world point and the test's own projection of it.
struct Vec {
    double x, y, z;
};
struct Screen {
    double x, y;
};
// The fixture camera's view (position (0, 0, 256), target origin, up +y, the
// default field of view 1.0471667 and aspect 1.6) and the full-screen
// viewport's projection: x = 320.4 + 320.1 X / Z, y = 240.4 - 240.1 Y / Z.
Screen Expect(Vec world);
// The camera's position (for facing tests).
Vec CameraPosition();

// Image files with a 256-entry palette of 8-bit components (kept multiples of
// 4 so that the readers' 6-bit palette gives the same colours back); pixels
// row by row, top row first.
using Palette8 = std::array<Rgb, 256>;
void WritePCX(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels,
              const Palette8& palette);
void WriteBMP(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels,
              const Palette8& palette);

class EngineTest : public ::testing::Test {
protected:
    std::string dir; // the scratch folder (current directory during the test)
    Camera* camera = nullptr;
    Viewport viewport{};
    LightList lights{};

    void SetUp() override;
    void TearDown() override;

    // Saves the model file as `name` in the scratch folder and loads it with
    // load flags 0; the Model is deleted at tear-down.
    Model* Load(const bxo::ModelFile& file, const std::string& name);
    // An entity of the model, deleted at tear-down.
    Entity* Make(Model* model, const char* name);
    // Light 0 of the scene list: a direction light at (x, y, z), white,
    // brightness 1, on; one light in use.
    void PlaceLight(float x, float y, float z);
    // One frame as the plug-in draws it: back buffer, BX_BeginFrame, clear to
    // `clear` (6-bit components), lights, transform and draw of each entity,
    // flush, swap.
    void RenderFrame(const std::vector<Entity*>& entities, Rgb clear = {0, 0, 0});

private:
    std::string startDir;
    std::vector<Entity*> entities;
    std::vector<Model*> models;
};

} // namespace e2e
