// ScreenVertex: one projected vertex, the record the whole pipeline hands to
// the accelerator.
//
// Its layout is exactly Glide 2.x's GrVertex with two texture units (x, y, z,
// r, g, b, ooz, a, oow, then {sow, tow, oow} for unit 0 and unit 1; 15 floats,
// 60 bytes), because arrays of these records go to grDrawTriangle and
// grDrawLine unchanged. The engine keeps data of its own in slots that Glide
// is never told to read:
//   - ooz (offset 24) holds litMaterial (int16) and outcode (uint16); the
//     engine draws with w-buffering, which reads oow, never ooz;
//   - unit 1's sow (48) and oow (56) hold camera-space X and Y (after the
//     field-of-view scaling); unit 1's tow (52) is unused.
// Writers: the projection (camX, camY, z, oow, oow0, outcode, litMaterial,
// x, y), the clipper, the shading rules (r, g, b, a, litMaterial) and the
// render methods (sow0, tow0). This header owns nothing but the layout.
#pragma once

#include <cstddef>
#include <cstdint>

struct ScreenVertex {
    float x;               // screen x, pixels
    float y;               // screen y, pixels
    float z;               // camera-space depth (not 1/z)
    float r;               // red, 0..255
    float g;               // green, 0..255
    float b;               // blue, 0..255
    int16_t litMaterial;   // material the colour was computed for this frame; BX_LIT_NONE = none yet
    uint16_t outcode;      // clip outcode (BX_OUT_* bits)
    float a;               // alpha, 0..255
    float oow;             // 1/z
    float sow0;            // texture s, unit 0
    float tow0;            // texture t, unit 0
    float oow0;            // copy of oow for unit 0
    float camX;            // camera-space X (unit 1's sow)
    float tow1;            // unused by the engine
    float camY;            // camera-space Y (unit 1's oow)
};

// litMaterial tags: not lit yet this frame (0xFBFF), and "light again" (0xFFFF).
constexpr int16_t BX_LIT_NONE = -1025;
constexpr int16_t BX_LIT_AGAIN = -1;

// Outcode bits (camera space after the field-of-view scaling; the view volume
// is |camX| <= z, |camY| <= z, near <= z <= far).
constexpr uint16_t BX_OUT_FAR = 1;       // z > far
constexpr uint16_t BX_OUT_BOTTOM = 2;    // camY < -z
constexpr uint16_t BX_OUT_TOP = 4;       // camY > z
constexpr uint16_t BX_OUT_LEFT = 8;      // camX < -z
constexpr uint16_t BX_OUT_RIGHT = 16;    // camX > z
constexpr uint16_t BX_OUT_NEAR = 32;     // z < near; nothing else computed, not projected
constexpr uint16_t BX_OUT_UNPROJECTED = 128; // made by the clipper, still to be projected

static_assert(sizeof(ScreenVertex) == 60, "ScreenVertex must be GrVertex's 60 bytes");
static_assert(offsetof(ScreenVertex, x) == 0);
static_assert(offsetof(ScreenVertex, y) == 4);
static_assert(offsetof(ScreenVertex, z) == 8);
static_assert(offsetof(ScreenVertex, r) == 12);
static_assert(offsetof(ScreenVertex, g) == 16);
static_assert(offsetof(ScreenVertex, b) == 20);
static_assert(offsetof(ScreenVertex, litMaterial) == 24);
static_assert(offsetof(ScreenVertex, outcode) == 26);
static_assert(offsetof(ScreenVertex, a) == 28);
static_assert(offsetof(ScreenVertex, oow) == 32);
static_assert(offsetof(ScreenVertex, sow0) == 36);
static_assert(offsetof(ScreenVertex, tow0) == 40);
static_assert(offsetof(ScreenVertex, oow0) == 44);
static_assert(offsetof(ScreenVertex, camX) == 48);
static_assert(offsetof(ScreenVertex, tow1) == 52);
static_assert(offsetof(ScreenVertex, camY) == 56);
