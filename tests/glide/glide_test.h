// glide_test.h: shared fixture and helpers of the software Glide board tests.
//
// GlideTest opens a fresh 640 x 480 screen (ARGB colour words, one aux
// buffer) with the host configuration at its defaults and dithering off, so
// colours land in RGB 5-6-5 by plain truncation; tests that need dithering or
// another setting turn it on themselves. Pixels are read back from the back
// buffer, where drawing goes by default.
#pragma once

#include <glide.h>
#include <glide_host.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace glide_test {

struct Rgb {
    int r, g, b;
};

// RGB 5-6-5 widened to 8 bits per channel by bit replication.
inline Rgb Decode565(uint16_t p)
{
    const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return {r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2};
}

// What an undithered write of an 8-bit colour stores.
inline uint16_t Truncate565(int r, int g, int b)
{
    return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

inline GrVertex Vertex(float x, float y, float r = 255, float g = 255, float b = 255, float a = 255, float oow = 1.0f,
                       float s = 0, float t = 0)
{
    GrVertex v{};
    v.x = x;
    v.y = y;
    v.r = r;
    v.g = g;
    v.b = b;
    v.a = a;
    v.oow = oow;
    v.ooz = 0;
    v.tmuvtx[0].sow = s * oow;
    v.tmuvtx[0].tow = t * oow;
    v.tmuvtx[0].oow = oow;
    return v;
}

inline std::string TempPath(const std::string& name)
{
    const std::string dir = std::string(BX_TEST_TMP) + "/glide";
    std::string cmd = "mkdir -p '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) return name;
    return dir + "/" + std::to_string(::getpid()) + "_" + name;
}

// A fresh board drawing at internal scale `scale` (the host configuration
// otherwise at its defaults), its 640 x 480 screen open with one aux buffer,
// dithering off.
inline void OpenScaledScreen(int scale)
{
    GH_ResetConfig();
    GH_Config c;
    GH_GetConfig(&c);
    c.scale = scale;
    GH_SetConfig(&c);
    grGlideInit();
    ASSERT_TRUE(grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT, 2, 1));
    grDitherMode(GR_DITHER_DISABLE);
}

class GlideTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GH_ResetConfig();
        GH_SetTrace(0);
        GH_TraceClear();
        GH_ClearError();
        grGlideInit();
        ASSERT_TRUE(grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT,
                                 2, 1));
        grDitherMode(GR_DITHER_DISABLE);
    }

    void TearDown() override
    {
        grGlideShutdown();
        GH_ResetConfig();
        GH_SetTrace(0);
        GH_TraceClear();
    }

public:
    static uint16_t Pixel(int x, int y) { return GH_ReadPixel(1, x, y); }
    static uint16_t Depth(int x, int y) { return GH_ReadPixel(2, x, y); }

    static void Triangle(const GrVertex& a, const GrVertex& b, const GrVertex& c) { grDrawTriangle(&a, &b, &c); }

    // An axis-aligned rectangle [x0, x1) x [y0, y1) as two triangles sharing a
    // diagonal, every vertex with the same colour, alpha and oow; texture
    // coordinates s0..s1, t0..t1 across it.
    static void Rect(float x0, float y0, float x1, float y1, float r, float g, float b, float a = 255,
                     float oow = 1.0f, float s0 = 0, float t0 = 0, float s1 = 0, float t1 = 0)
    {
        const GrVertex v0 = Vertex(x0, y0, r, g, b, a, oow, s0, t0), v1 = Vertex(x1, y0, r, g, b, a, oow, s1, t0);
        const GrVertex v2 = Vertex(x1, y1, r, g, b, a, oow, s1, t1), v3 = Vertex(x0, y1, r, g, b, a, oow, s0, t1);
        Triangle(v0, v1, v2);
        Triangle(v0, v2, v3);
    }

    // Back buffer cleared to black, depth to farthest, state as after opening.
    static void ClearBlack()
    {
        grDepthMask(FXTRUE);
        grBufferClear(0, 0, 0xFFFF);
        grDepthMask(FXFALSE);
    }

    static std::vector<uint16_t> Screen(int buffer = 1)
    {
        std::vector<uint16_t> out(640 * 480);
        GH_CopyBuffer(buffer, out.data(), 640);
        return out;
    }

    // Downloads one texture at an address and makes it the source, point
    // sampled, clamped, no mipmapping, decal texture combine.
    static void UseTexture(GrLOD_t small_lod, GrLOD_t large_lod, GrAspectRatio_t aspect, GrTextureFormat_t format,
                           const void* texels, FxU32 address = 0)
    {
        GrTexInfo info{small_lod, large_lod, aspect, format, const_cast<void*>(texels)};
        grTexDownloadMipMap(GR_TMU0, address, GR_MIPMAPLEVELMASK_BOTH, &info);
        grTexSource(GR_TMU0, address, GR_MIPMAPLEVELMASK_BOTH, &info);
        grTexFilterMode(GR_TMU0, GR_TEXTUREFILTER_POINT_SAMPLED, GR_TEXTUREFILTER_POINT_SAMPLED);
        grTexClampMode(GR_TMU0, GR_TEXTURECLAMP_CLAMP, GR_TEXTURECLAMP_CLAMP);
        grTexMipMapMode(GR_TMU0, GR_MIPMAP_DISABLE, FXFALSE);
        grTexCombineFunction(GR_TMU0, GR_TEXTURECOMBINE_DECAL);
    }

    // The 8-bit alpha the pipeline produces at pixel (x, y) when draw() runs,
    // found with the alpha test (GREATER ref) by bisection. The drawn colour
    // must not be black.
    template <typename Draw>
    static int MeasureAlpha(int x, int y, Draw draw)
    {
        const auto passes = [&](int ref) {
            grBufferClear(0, 0, 0xFFFF);
            grAlphaTestFunction(GR_CMP_GREATER);
            grAlphaTestReferenceValue(GrAlpha_t(ref));
            draw();
            return Pixel(x, y) != 0;
        };
        int result = 0;
        if (passes(0)) {
            int lo = 0, hi = 255;   // alpha > lo, alpha <= hi
            while (hi - lo > 1) {
                const int mid = (lo + hi) / 2;
                (passes(mid) ? lo : hi) = mid;
            }
            result = hi;
        }
        grAlphaTestFunction(GR_CMP_ALWAYS);
        return result;
    }

    static int CountEqual(uint16_t value)
    {
        int n = 0;
        for (uint16_t p : Screen())
            if (p == value) ++n;
        return n;
    }
};

} // namespace glide_test
