// Fixtures for the render pipeline tests: a material table, a camera whose
// camera space is the world (identity view matrix), a 640 x 480 viewport, the
// software board opened for drawing with its call trace, test state functions
// that record how they were called, and small models built in code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/bx_screenvertex.h"
#include "world/bx_camera.h"
#include "world/bx_material.h"
#include "world/bx_model.h"

// One call of a recording state function.
struct StateCall {
    const Material* material;
    std::uint16_t materialIndex;
    std::int32_t drawNow;
    std::int32_t computeAttributes;
    bool setState;  // drawNow was 1 and the material differed from lastStateMaterial
};
extern std::vector<StateCall> g_stateCalls;

// Records the call and follows the state-half protocol (sets lastStateMaterial).
void RecordingState();
// Like RecordingState, and writes constant colours (r, g, b, a from material).
void RecordingFlatState();
// Recording state function that lights per vertex with tag m (retag false) or
// the 0xFFFF tag after a positive shade factor (retag true).
void LitVertexState();
void LitVertexRetagState();
// Translucent: the state half sets source-alpha blending with iterated colour
// and alpha; the attribute half writes the material colour and alpha.
void TranslucentState();
// Opaque flat colour: the state half sets iterated colour, blending off.
void OpaqueState();

// Opens the software board once per process (640 x 480, back buffer, flat
// iterated colour, no depth test), clears it black and the trace.
void OpenBoard();
void ClearBoard();
// 5-6-5 pixel of the back buffer widened to 8 bits per channel.
struct Rgb { int r, g, b; };
Rgb BackPixel(int x, int y);
// Pixels of the back buffer that are not black inside [x0, x1) x [y0, y1).
int CountLit(int x0, int y0, int x1, int y1);

// Sets up a fresh pipeline state for one test: BX_InitMaterials(16) with
// materials 1..15 named "M<i>" (method 0 unless set), every method entry
// cleared, the render list with `capacity` and its entries, frame lights with
// capacity 4 and no lights, camera near 1 far `far` with identity view and
// projection matrices, the 640 x 480 viewport current, device kind 0, the
// dispatcher and flush in the device table, and BX_BeginFrame.
void ResetPipeline(std::int32_t capacity = 16, float far = 1000.0f);
Material& MaterialNo(std::int32_t index);
extern Camera g_camera;

// A screen vertex at camera-space (camX, camY, z), projected as the transform
// would (outcode, oow, x, y without snapping).
ScreenVertex CameraVertex(float camX, float camY, float z);

// A one-segment model whose vertices are given in camera space (the tests use
// an identity view), with polygons over vertex indices.
struct TestTriangle {
    int a, b, c;
    std::uint16_t front, back;
    std::uint8_t flags;
    float shade[3];
};
struct TestVertex {
    float x, y, z;
    std::int16_t nx, ny, nz;
};
Model* MakeModel(const std::vector<TestVertex>& vertices, const std::vector<TestTriangle>& triangles,
                 std::int32_t segmentFlags = 0);
// A model of `count` segments, each with the given vertices (copied) and no
// polygons, flags per segment.
Model* MakeSegments(std::int32_t count, const std::vector<TestVertex>& vertices,
                    const std::vector<std::int32_t>& flags);
