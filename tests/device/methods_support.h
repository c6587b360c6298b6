// Fixtures shared by the render-method and 2D-drawing tests: a Glide device
// started as the plug-in starts it and opened at 640 x 480 on the software
// board (dither off), the board's call trace collected line by line, a
// recording stand-in for the texture bind hook, back-buffer reads, and small
// textures and polygons built in code.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/bx_screenvertex.h"
#include "texture/bx_image.h"
#include "world/bx_material.h"
#include "world/bx_model.h"

namespace mtest {

// Glide calls since the last TakeCalls, one trace line each ("name(args)"),
// with "bind(slot)" lines where the recording bind hook ran.
std::vector<std::string> TakeCalls();
// The calls whose name is one of these (texture-memory traffic left out etc.).
std::vector<std::string> Only(const std::vector<std::string>& calls, const std::vector<std::string>& names);
// Lines that start with name + "(".
int Count(const std::vector<std::string>& calls, const std::string& name);
std::string Joined(const std::vector<std::string>& calls);

class BoardTest : public ::testing::Test {
protected:
    // Device started (render list of 3000), video mode 640 x 480 at 60 Hz,
    // depth2D 1.0, 8 materials ("M0".."M7", method 0), 8 texture slots, the
    // frame begun, the trace collected from here on.
    void SetUp() override;
    void TearDown() override;
    // Replaces the bind hook by one that only records "bind(slot)".
    void RecordBinds();
};

// Back-buffer pixel (5-6-5 widened to 8 bits per channel).
struct Rgb {
    int r, g, b;
};
Rgb BackPixel(int x, int y);
std::uint16_t BackRaw(int x, int y);
// Pixels inside [x0, x1) x [y0, y1) of the back buffer that differ from 0.
int CountLit(int x0, int y0, int x1, int y1);
// Fills the whole back buffer (clip window reset to the screen) with a colour word.
void ClearBack(std::uint32_t colour);
// Describes a pixel for failure messages: "(x, y) = (r, g, b)".
std::string Describe(int x, int y);

// Palette entries (6-bit components) of BX_CurrentPalette.
void SetPaletteEntry(int index, int r, int g, int b);
// An image of w x h whose pixel (x, y) is index(x, y).
IndexedImage* MakeImage(int w, int h, const std::function<int(int, int)>& index);
// A texture slot converted from such an image in the given texture format.
std::int32_t MakeTexture(int w, int h, const std::function<int(int, int)>& index, std::int32_t format);

// One triangle in hand for calling state functions directly: model vertices,
// screen vertices, polygon and BX_Context pointing at them.
struct Triangle {
    Vertex model[3] = {};
    ScreenVertex screen[3] = {};
    Polygon polygon = {};
    // BX_Context describes this triangle with material index m (computeAttributes 1,
    // drawNow 1, premultiply 0, lastStateMaterial null).
    void Publish(std::uint16_t m);
};

} // namespace mtest
