// bx_glide_mode.h: the Glide device's video-mode operation, and the render
// state the engine stands in on the accelerator (its "standing state"), set
// once per video mode by BX_SetVideoMode: bilinear, wrapping, dithered
// nearest mipmaps on TMU 0, w-buffer with LESS and depth writes, no culling
// (culling is the engine's business). The render methods change only what
// differs between them, so whoever draws as the engine does (a benchmark, a
// test of the board's specialised routines) starts from this. Everything
// else is as grSstWinOpen leaves it.
#pragma once

#include <glide.h>

#include <cstdint>

// The video-mode slot: 1 done, 0 accelerator refused, -1 unsupported size,
// -2 unsupported refresh (device/bx_device.h).
std::int32_t BX_SetVideoMode(std::int32_t width, std::int32_t height, std::int32_t refresh);

struct StandingState {
    GrMipMapMode_t mipmapmode;          // TMU 0, no level blending
    GrTextureFilterMode_t minfilter;    // TMU 0
    GrTextureFilterMode_t magfilter;
    GrTextureClampMode_t clamps;        // TMU 0, s and t
    GrTextureClampMode_t clampt;
    GrDepthBufferMode_t depthmode;
    GrCmpFnc_t depthfunction;
    FxBool depthmask;
    GrCullMode_t cullmode;
};

inline constexpr StandingState BX_StandingState = {
    GR_MIPMAP_NEAREST_DITHER,
    GR_TEXTUREFILTER_BILINEAR,
    GR_TEXTUREFILTER_BILINEAR,
    GR_TEXTURECLAMP_WRAP,
    GR_TEXTURECLAMP_WRAP,
    GR_DEPTHBUFFER_WBUFFER,
    GR_CMP_LESS,
    FXTRUE,
    GR_CULL_DISABLE,
};

// Makes the Glide calls that put the accelerator into BX_StandingState.
void BX_SetStandingState();
