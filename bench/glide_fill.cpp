// Fill and triangle rates of the software Glide board at 640 x 480:
// clear, flat and Gouraud fill, textured bilinear w-buffered fill, translucent
// textured fill, small triangles, and a 32-bit frame-buffer lock. Counters:
// Mpixels/s (pixels written, or locked, per second / 1e6) and, for small
// triangles, Mtriangles/s.
#include <glide.h>
#include <glide_host.h>

#include <benchmark/benchmark.h>

#include "device/bx_glide_mode.h"

#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;

GrVertex Vertex(float x, float y, float r, float g, float b, float a, float oow, float s, float t)
{
    GrVertex v{};
    v.x = x, v.y = y, v.r = r, v.g = g, v.b = b, v.a = a, v.oow = oow;
    v.tmuvtx[0].sow = s * oow, v.tmuvtx[0].tow = t * oow, v.tmuvtx[0].oow = oow;
    return v;
}

void SetGeneric(bool on)
{
    GH_Config c;
    GH_GetConfig(&c);
    c.force_generic = on ? 1 : 0;
    GH_SetConfig(&c);
}

// The engine's standing state after its video-mode switch.
void OpenScreen()
{
    grGlideInit();
    grSstSelect(0);
    grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_RGBA, GR_ORIGIN_UPPER_LEFT, 2, 1);
    BX_SetStandingState();
    grRenderBuffer(GR_BUFFER_BACKBUFFER);
    grBufferClear(0x000000FF, 0, 0xFFFF);
}

// A 256 x 256 RGB 5-6-5 texture with all levels, bound as the source.
void BindTexture()
{
    GrTexInfo info{GR_LOD_1, GR_LOD_256, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, nullptr};
    std::vector<uint16_t> texels(grTexTextureMemRequired(GR_MIPMAPLEVELMASK_BOTH, &info) / 2);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint16_t(i * 2654435761u >> 16);
    info.data = texels.data();
    grTexDownloadMipMap(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
    grTexSource(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
    grTexCombineFunction(GR_TMU0, GR_TEXTURECOMBINE_DECAL);
}

// The whole screen as two triangles; oow from 1 at the bottom to 0.35 at the
// top (a receding floor), texture coordinates about one texel per pixel.
void FullScreen(float alpha)
{
    const GrVertex a = Vertex(0, 0, 255, 40, 40, alpha, 0.35f, 0, 0);
    const GrVertex b = Vertex(kWidth, 0, 40, 255, 40, alpha, 0.35f, 640, 0);
    const GrVertex c = Vertex(kWidth, kHeight, 40, 40, 255, alpha, 1.0f, 640, 480);
    const GrVertex d = Vertex(0, kHeight, 255, 255, 40, alpha, 1.0f, 0, 480);
    grDrawTriangle(&a, &b, &c);
    grDrawTriangle(&a, &c, &d);
}

void Report(benchmark::State& state, double pixels_per_iteration)
{
    state.counters["Mpixels/s"] =
        benchmark::Counter(pixels_per_iteration * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_Clear(benchmark::State& state)
{
    OpenScreen();
    for (auto _ : state) grBufferClear(0x204060FF, 0, 0xFFFF);
    Report(state, kWidth * kHeight);
    grGlideShutdown();
}
BENCHMARK(BM_Clear);

void Fill(benchmark::State& state, void (*set)(), float alpha, bool generic)
{
    OpenScreen();
    set();
    SetGeneric(generic);
    for (auto _ : state) {
        // Each frame starts from a cleared screen, as the engine's do; the clear is not timed.
        state.PauseTiming();
        grBufferClear(0x000000FF, 0, 0xFFFF);
        state.ResumeTiming();
        FullScreen(alpha);
    }
    SetGeneric(false);
    state.SetLabel(generic ? "generic routine" : (GH_SpanPath() >= 0 ? "specialised routine" : "generic routine"));
    Report(state, kWidth * kHeight);
    grGlideShutdown();
}

void FlatState()
{
    grDepthBufferMode(GR_DEPTHBUFFER_DISABLE);
    grConstantColorValue(0x3080C0FF);
    guColorCombineFunction(GR_COLORCOMBINE_CCRGB);
}
void GouraudState()
{
    grDepthBufferMode(GR_DEPTHBUFFER_DISABLE);
    guColorCombineFunction(GR_COLORCOMBINE_ITRGB);
}
void GouraudDepthState() { guColorCombineFunction(GR_COLORCOMBINE_ITRGB); }
void TexturedState()
{
    BindTexture();
    guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
}
void ModulatedState()
{
    BindTexture();
    guColorCombineFunction(GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB);
}
void TranslucentState()
{
    BindTexture();
    guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
    guAlphaSource(GR_ALPHASOURCE_ITERATED_ALPHA);
    grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO);
}

void BM_FlatFill(benchmark::State& s) { Fill(s, FlatState, 255, false); }
void BM_GouraudFill(benchmark::State& s) { Fill(s, GouraudState, 255, false); }
void BM_GouraudWBufferFill(benchmark::State& s) { Fill(s, GouraudDepthState, 255, false); }
void BM_TexturedBilinearWBufferFill(benchmark::State& s) { Fill(s, TexturedState, 255, false); }
void BM_TexturedTimesGouraudWBufferFill(benchmark::State& s) { Fill(s, ModulatedState, 255, false); }
void BM_TranslucentTexturedFill(benchmark::State& s) { Fill(s, TranslucentState, 128, false); }
void BM_GouraudWBufferFillGeneric(benchmark::State& s) { Fill(s, GouraudDepthState, 255, true); }
void BM_TexturedBilinearWBufferFillGeneric(benchmark::State& s) { Fill(s, TexturedState, 255, true); }
BENCHMARK(BM_FlatFill);
BENCHMARK(BM_GouraudFill);
BENCHMARK(BM_GouraudWBufferFill);
BENCHMARK(BM_TexturedBilinearWBufferFill);
BENCHMARK(BM_TexturedTimesGouraudWBufferFill);
BENCHMARK(BM_TranslucentTexturedFill);
BENCHMARK(BM_GouraudWBufferFillGeneric);
BENCHMARK(BM_TexturedBilinearWBufferFillGeneric);

// Triangles of 32 pixels (8 x 8 right triangles) tiled over the screen.
void SmallTriangles(benchmark::State& state, void (*set)())
{
    OpenScreen();
    set();
    std::vector<GrVertex> v;
    for (int y = 0; y + 8 <= kHeight; y += 8)
        for (int x = 0; x + 8 <= kWidth; x += 8) {
            const float fx = float(x), fy = float(y);
            v.push_back(Vertex(fx, fy, 200, 100, 50, 255, 0.5f, fx, fy));
            v.push_back(Vertex(fx + 8, fy, 100, 200, 50, 255, 0.5f, fx + 8, fy));
            v.push_back(Vertex(fx, fy + 8, 50, 100, 200, 255, 0.5f, fx, fy + 8));
        }
    for (auto _ : state) {
        state.PauseTiming();
        grBufferClear(0x000000FF, 0, 0xFFFF);
        state.ResumeTiming();
        for (size_t i = 0; i < v.size(); i += 3) grDrawTriangle(&v[i], &v[i + 1], &v[i + 2]);
    }
    const double triangles = double(v.size() / 3);
    state.counters["Mtriangles/s"] =
        benchmark::Counter(triangles * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    Report(state, triangles * 32);
    grGlideShutdown();
}
void BM_SmallGouraudTriangles(benchmark::State& s) { SmallTriangles(s, GouraudDepthState); }
void BM_SmallTexturedTriangles(benchmark::State& s) { SmallTriangles(s, TexturedState); }
BENCHMARK(BM_SmallGouraudTriangles);
BENCHMARK(BM_SmallTexturedTriangles);

// The engine locks the back buffer for 32-bit writes once per frame (after
// every swap): the cost of a lock and unlock with nothing written.
void BM_LfbLockUnlock8888(benchmark::State& state)
{
    OpenScreen();
    grLfbWriteColorFormat(GR_COLORFORMAT_RGBA);
    for (auto _ : state) {
        GrLfbInfo_t info{};
        info.size = sizeof info;
        grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_8888, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info);
        grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER);
    }
    Report(state, kWidth * kHeight);
    grGlideShutdown();
}
BENCHMARK(BM_LfbLockUnlock8888);

} // namespace

BENCHMARK_MAIN();
