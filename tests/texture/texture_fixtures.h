// texture_fixtures.h: shared set-up of the texture-table and texture-memory
// tests: a software board opened per test with the texture hooks installed,
// a scratch folder per test, and writers of small PCX, BLK and 3DF files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <glide.h>
#include <glide_host.h>

#include "device/bx_device.h"
#include "image_files.h"
#include "render/bx_frame.h"
#include "texture/bx_texmem.h"
#include "texture/bx_texture.h"

namespace textest {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder under BX_TEST_TMP for the running test (the image tests'
// helper), with the folder as a prefix for BX_TexturePath.
class Scratch : public imagetest::ScratchFolder {
public:
    std::string Prefix() const { return path.string() + "/"; }
};

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An 8-bit palette (8-bit components, as files hold them) with entry i = rgb[i].
struct FilePalette {
    std::uint8_t rgb[256][3] = {};
};

// PCX, 8 bits, one plane; every pixel written as a run of one. pixels: row by row.
inline Bytes PcxBytes(int w, int h, const std::vector<std::uint8_t>& pixels, const FilePalette& palette)
{
    Bytes b(128, 0);
    b[0] = 10;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    b[8] = static_cast<std::uint8_t>(w - 1);
    b[9] = static_cast<std::uint8_t>((w - 1) >> 8);
    b[10] = static_cast<std::uint8_t>(h - 1);
    b[11] = static_cast<std::uint8_t>((h - 1) >> 8);
    b[65] = 1;
    b[66] = static_cast<std::uint8_t>(w);
    b[67] = static_cast<std::uint8_t>(w >> 8);
    for (std::uint8_t p : pixels) {
        b.push_back(0xC1);
        b.push_back(p);
    }
    b.push_back(0x0C);
    for (const auto& e : palette.rgb)
        b.insert(b.end(), e, e + 3);
    return b;
}

// BLK: int16 width, int16 height, raw pixels.
inline Bytes BlkBytes(int w, int h, const std::vector<std::uint8_t>& pixels)
{
    Bytes b(4 + pixels.size());
    b[0] = static_cast<std::uint8_t>(w);
    b[1] = static_cast<std::uint8_t>(w >> 8);
    b[2] = static_cast<std::uint8_t>(h);
    b[3] = static_cast<std::uint8_t>(h >> 8);
    std::copy(pixels.begin(), pixels.end(), b.begin() + 4);
    return b;
}

// 3DF: the text header, then (for p8/ap88) a big-endian palette, then the
// texels, 16-bit ones big-endian. lod range and aspect as texel counts.
inline Bytes Tdf(const std::string& format, int smallSide, int largeSide, int aspectW, int aspectH,
                 const std::vector<std::uint16_t>& texels, const std::vector<std::uint32_t>& palette = {})
{
    const std::string header = "3df v1.1\n" + format + "\nlod range: " + std::to_string(smallSide) + " " +
                               std::to_string(largeSide) + "\naspect ratio: " + std::to_string(aspectW) + " " +
                               std::to_string(aspectH) + "\n";
    Bytes b(header.begin(), header.end());
    for (std::uint32_t entry : palette)
        for (int shift = 24; shift >= 0; shift -= 8)
            b.push_back(static_cast<std::uint8_t>(entry >> shift));
    const bool wide = format == "rgb565" || format == "argb1555" || format == "argb4444" || format == "ai88" ||
                      format == "ap88" || format == "argb8332" || format == "ayiq8422";
    for (std::uint16_t t : texels) {
        if (wide)
            b.push_back(static_cast<std::uint8_t>(t >> 8));
        b.push_back(static_cast<std::uint8_t>(t));
    }
    return b;
}

// Image of w x h with every pixel value(x, y).
template <typename F>
IndexedImage* MakeImage(int w, int h, F value)
{
    IndexedImage* image = BX_NewImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            BX_ImagePixels(image)[y * w + x] = static_cast<std::uint8_t>(value(x, y));
    return image;
}

// Opens the software board (640 x 480, no dither, tmuMegabytes of texture
// memory) and installs the texture hooks as the device start-up does; a
// texture table of `slots` entries; settings at their start values.
class BoardTest : public ::testing::Test {
protected:
    void OpenBoard(int slots, int tmuMegabytes = 2)
    {
        GH_ResetConfig();
        GH_Config config;
        GH_GetConfig(&config);
        config.dither = 0;
        config.tmu_memory_mb = tmuMegabytes;
        GH_SetConfig(&config);
        grGlideInit();
        GrHwConfiguration hw;
        ASSERT_TRUE(grSstQueryHardware(&hw));
        grSstSelect(0);
        ASSERT_TRUE(grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_RGBA,
                                 GR_ORIGIN_UPPER_LEFT, 2, 1));
        BX_Hooks.textureMemorySize = BX_TextureMemorySize;
        BX_Hooks.evictTexture = BX_EvictTexture;
        BX_Hooks.downloadTexture = BX_DownloadTexture;
        BX_Hooks.bindTexture = BX_BindTexture;
        BX_TextureMemory = BX_TextureMemorySize();
        BX_TextureFormat = BX_TEXFORMAT_RGB565;
        BX_TextureMipLevels = -1;
        BX_TexturePath = nullptr;
        BX_UseImagePalette = 1;
        std::memset(&BX_CurrentPalette, 0, sizeof BX_CurrentPalette);
        BX_RenderList.frameNumber = 0;
        BX_TextureFrame = 0;
        BX_SetTextureCount(slots);
        GH_SetTrace(0);
        GH_TraceClear();
        GH_ClearError();
    }

    void TearDown() override
    {
        BX_FreeTextures();
        GH_SetTrace(0);
        GH_TraceClear();
        grGlideShutdown();
        GH_ResetConfig();
        BX_Hooks = DeviceHooks{};
        BX_TextureMemory = 0;
    }
};

} // namespace textest
