// Costs of the device's 2D drawing and of a render method's attribute half,
// through the started Glide device on the software board at 640 x 480:
// text in the built-in font (characters/s, with one frame-buffer lock per
// string, and the glyph writes alone inside one lock), a 256 x 256 palette
// image into the locked frame buffer (Mpixels/s), a 64 x 64 sprite,
// a 100-pixel line, and the state function of a lit per-vertex textured
// method on a triangle (calls/s).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "device/bx_device.h"
#include "device/bx_draw2d.h"
#include "device/bx_glide_start.h"
#include "device/bx_methods.h"
#include "render/bx_context.h"
#include "render/bx_frame.h"
#include "texture/bx_image.h"
#include "texture/bx_texture.h"
#include "world/bx_light.h"
#include "world/bx_material.h"
#include "world/bx_model.h"

namespace {

// Times the device's 2D calls and one render method through a device that is started once and then
// shared. Every benchmark calls StartDevice first; a static flag lets the first call do the work
// and makes later calls return at once, because the benchmark library may enter each function
// several times while it settles on an iteration count. The device kind is set before the start
// call, and the video mode before textures and drawing. Inputs are built outside the timed loops,
// and each counter is the work of one pass times the iterations, turned into a rate by kIsRate.
void StartDevice()
{
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    BX_InitRenderList(3000);
    BX_DeviceKind = BX_DEVICE_GLIDE;
    BX_StartDevice();
    BX_Device.setVideoMode(640, 480, 60);
    BX_Set2DDepth(1.0f);
    BX_InitMaterials(4);
    BX_Device.setTextureCount(4);
    BX_InitLights(&BX_FrameLights, 1);
    BX_TextColour = 0xFCFCFCFFu;
}

void BM_DrawText(benchmark::State& state)
{
    StartDevice();
    const std::string line(78, 'M');
    for (auto _ : state) {
        // Rows at y = 0, 8, ... 472 make 60 strings a pass, and the string has 78 characters, so
        // one pass counts 60 * 78 = 4680 characters. Change the loop, the string and the counter
        // together.
        for (int y = 0; y < 480; y += 8) {
            BX_Device.drawText(4, y, nullptr, line.c_str());
        }
    }
    state.counters["chars/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 60 * 78, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawText)->Unit(benchmark::kMillisecond);

// The glyph writes alone, inside one lock.
void BM_DrawChar(benchmark::State& state)
{
    StartDevice();
    // The lock is taken before the timed loop and released after it, so its cost stays out of the
    // figure, unlike in BM_DrawText.
    BX_Device.beginScreen();
    for (auto _ : state) {
        for (int y = 0; y < 480; y += 8) {
            // x runs 4, 12, ... 620, which is 78 columns, the same 4680 glyphs a pass as
            // BM_DrawText, so the two rates can be compared.
            for (int x = 4; x < 628; x += 8) {
                BX_DrawChar('M', x, y, nullptr);
            }
        }
    }
    BX_Device.endScreen();
    state.counters["Mchars/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 60 * 78 / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawChar)->Unit(benchmark::kMicrosecond);

void BM_DrawImage(benchmark::State& state)
{
    StartDevice();
    IndexedImage* image = BX_NewImage(256, 256);
    for (int i = 0; i < 256 * 256; ++i) {
        // The cast keeps the value modulo 256: pixel 37 gives 259, stored as 3. As 7 is odd, each
        // row goes through all 256 palette indices.
        BX_ImagePixels(image)[i] = static_cast<std::uint8_t>(i * 7);
    }
    Palette palette;
    for (int i = 0; i < 256; ++i) {
        // The masks hold every component to 0..63. Entry 200, for example, becomes 8, 50 and 24.
        palette.entry[i] = PaletteEntry{static_cast<std::uint8_t>(i & 63), static_cast<std::uint8_t>((i >> 2) & 63),
                                        static_cast<std::uint8_t>((i * 3) & 63)};
    }
    BX_Device.beginScreen();
    for (auto _ : state) {
        // The benchmark argument, 0 or 1, goes straight in as the last parameter, so the two
        // registered runs differ in nothing else.
        BX_Device.drawImage(100, 100, image, &palette, static_cast<std::int32_t>(state.range(0)));
    }
    BX_Device.endScreen();
    state.counters["Mpixels/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 256 * 256 / 1e6, benchmark::Counter::kIsRate);
    BX_FreeImage(image);
}
BENCHMARK(BM_DrawImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DrawSprite(benchmark::State& state)
{
    StartDevice();
    // Kept across calls, so that a repeated run draws the texture already added and does not take
    // another of the 4 slots set up in StartDevice.
    static std::int32_t slot = -1;
    if (slot < 0) {
        IndexedImage* image = BX_NewImage(64, 64);
        for (int i = 0; i < 64 * 64; ++i) {
            BX_ImagePixels(image)[i] = static_cast<std::uint8_t>(i);
        }
        // addTexture is handed no palette, so the current one is filled before the call.
        for (int i = 0; i < 256; ++i) {
            BX_CurrentPalette.entry[i] = PaletteEntry{static_cast<std::uint8_t>(i & 63), 20, 40};
        }
        slot = BX_Device.addTexture("sprite", image);
    }
    for (auto _ : state) {
        BX_Device.drawSprite(200, 200, slot, 1);
    }
    state.counters["sprites/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawSprite);

void BM_DrawLine(benchmark::State& state)
{
    StartDevice();
    for (auto _ : state) {
        BX_Device.drawLine(100, 100, 200, 160);
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawLine);

void BM_GouraudTexturedAttributes(benchmark::State& state)
{
    StartDevice();
    // The same entry must be named by materialIndex below, which is why both use 1.
    Material& material = BX_Materials[1];
    material.rendermethod = T_GOURAUD_TEXTURED8;
    Vertex model[3] = {};
    ScreenVertex screen[3] = {};
    Polygon polygon = {};
    polygon.a = &model[0];
    polygon.b = &model[1];
    polygon.c = &model[2];
    for (int k = 0; k < 3; ++k) {
        model[k].normal[2] = 1024;
        model[k].screenvertex = &screen[k];
        // The shade coordinates are three consecutive values, one for each corner, at BX_TC_SHADE
        // + 0, 1 and 2.
        polygon.texcoords.value[BX_TC_SHADE + k] = 0.5f;
    }
    PolygonContext& c = BX_Context;
    c.polygon = &polygon;
    // The context lists the corners in the same order as polygon.a, b and c, and each model vertex
    // points to the screen vertex of the same index.
    for (int k = 0; k < 3; ++k) {
        c.modelVertex[k] = &model[k];
        c.screenVertex[k] = &screen[k];
    }
    c.material = &material;
    c.materialIndex = 1;
    c.texCoords = &polygon.texcoords;
    c.drawNow = 1;
    c.lastStateMaterial = &material;  // state already set: the per-triangle cost
    c.computeAttributes = 1;
    for (auto _ : state) {
        BX_MethodGouraudTextured();
        // Marks a result of the method as used, so that the compiler cannot drop the work that
        // produced it.
        benchmark::DoNotOptimize(screen[0].r);
    }
    state.counters["triangles/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GouraudTexturedAttributes);

} // namespace

BENCHMARK_MAIN();
