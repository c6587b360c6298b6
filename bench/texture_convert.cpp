// Benchmarks of making and binding textures on the software board: a
// 256 x 256 palette image converted (RGB 565 with all levels, through Texus)
// or made palettised, and binds of resident textures and of textures that
// must evict another first.
#include <benchmark/benchmark.h>

#include <cstdint>

#include <glide.h>

#include "device/bx_device.h"
#include "texture/bx_texmem.h"
#include "texture/bx_texture.h"

namespace {

void OpenBoard()
{
    static bool open = false;
    if (open)
        return;
    grGlideInit();
    GrHwConfiguration hw;
    grSstQueryHardware(&hw);
    grSstSelect(0);
    BX_Hooks.downloadTexture = BX_DownloadTexture;
    BX_Hooks.bindTexture = BX_BindTexture;
    BX_Hooks.evictTexture = BX_EvictTexture;
    BX_Hooks.textureMemorySize = BX_TextureMemorySize;
    BX_TextureMemory = BX_TextureMemorySize();
    for (int i = 0; i < 256; ++i)
        BX_CurrentPalette.entry[i] = PaletteEntry{static_cast<std::uint8_t>(i / 4), static_cast<std::uint8_t>(63 - i / 4),
                                                  static_cast<std::uint8_t>((i * 7) % 64)};
    open = true;
}

IndexedImage* Pattern(int w, int h)
{
    IndexedImage* image = BX_NewImage(w, h);
    for (int i = 0; i < w * h; ++i)
        BX_ImagePixels(image)[i] = static_cast<std::uint8_t>((i * 31) ^ (i >> 8));
    return image;
}

void MakeTexture(benchmark::State& state)
{
    OpenBoard();
    BX_TextureFormat = static_cast<std::int32_t>(state.range(0));
    const int side = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        BX_SetTextureCount(1);
        IndexedImage* image = Pattern(side, side);
        state.ResumeTiming();
        benchmark::DoNotOptimize(BX_AddTexture("t", image));
    }
    BX_FreeTextures();
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(MakeTexture)
    ->ArgNames({"format", "side"})
    ->Args({BX_TEXFORMAT_RGB565, 256})
    ->Args({BX_TEXFORMAT_YIQ422, 256})
    ->Args({BX_TEXFORMAT_P8, 256})
    ->Args({BX_TEXFORMAT_RGB565, 1024})
    ->Unit(benchmark::kMicrosecond);

// Binds of textures that stay resident (range 0 = 4 textures) or that cycle
// through more than memory holds (range 0 = 16: every bind evicts).
void BindTexture(benchmark::State& state)
{
    OpenBoard();
    BX_TextureFormat = BX_TEXFORMAT_RGB565;
    const int count = static_cast<int>(state.range(0));
    BX_SetTextureCount(count);
    for (int k = 0; k < count; ++k)
        BX_AddTexture("t", Pattern(256, 256));
    int k = 0;
    for (auto _ : state) {
        ++BX_TextureFrame;
        BX_BindTexture(k);
        k = (k + 1) % count;
    }
    BX_FreeTextures();
}
BENCHMARK(BindTexture)->ArgName("textures")->Arg(4)->Arg(16);

} // namespace

BENCHMARK_MAIN();
