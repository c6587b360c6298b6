// scene.h: the visualisation scene: what the plug-in shows and the three entry
// points the host interface (shell/plugin.cpp) calls at the points of its
// lifecycle.
//
// The scene loads two models from the plug-in's own directory, "ondrel.bxo"
// (the ondrel, bent every frame by the spectrum) and "walls.bxo" (the turning
// surround), makes one entity of each, places one camera and one light, and
// per frame bends the ondrel, turns and draws both entities, flushes the
// render list, draws a spiral of 144 lines whose radii follow the spectrum
// and swaps the buffers. Everything goes through the engine; the scene only
// decides what is loaded, where things are and in which order a frame is
// built. It allocates nothing per frame.
//
// The ondrel's segment 0 is built for this scene: 144 consecutive groups of
// four vertices (group i is vertices 4i .. 4i + 3), one per spectrum bin of
// channel 0. A frame gives vertex 4i + k the height of rest vertex k (vertex
// k of segment 0 as loaded) raised by 25 x bin i; x and z stay as loaded. A
// segment 0 with fewer than 576 vertices bends the vertices it has (a last,
// incomplete group included); one with more leaves the rest alone.
//
// SceneState is process-wide, made by SetUpScene and released by
// TearDownScene; it is public so that tests can look at what a frame did.
// Visualisation thread only.
#pragma once

#include <cstdint>

#include "device/bx_device.h"
#include "render/bx_viewport.h"
#include "vis.h"
#include "world/bx_camera.h"
#include "world/bx_light.h"
#include "world/bx_math.h"
#include "world/bx_model.h"

// Spectrum bins the scene reads (channel 0, bins 0 .. 143), vertices per bin
// group, and the height one step of a bin adds to its group.
constexpr std::int32_t SCENE_BINS = 144;
constexpr std::int32_t SCENE_GROUP_VERTICES = 4;
constexpr std::int32_t SCENE_BENT_VERTICES = SCENE_BINS * SCENE_GROUP_VERTICES;
constexpr std::int32_t SCENE_BEND_STEP = 25;

// Per-frame turns in degrees about the entity's own x, y and z axes. The
// walls model's tunnel is built along the axis of the background turn, so the
// tool that makes it reads these too.
constexpr float SCENE_BACKGROUND_TURN[3] = {0.5f, -0.7f, -3.1f};
constexpr float SCENE_ONDRELLY_TURN[3] = {0.01f, 1.5f, 0.0f};

// The ondrel entity's scale (x, y, z).
constexpr float SCENE_ONDRELLY_SCALE[3] = {1.0f, 1.0f, 2.0f};

// The one light's world position (a direction light: it shines from there).
constexpr float SCENE_LIGHT_POSITION[3] = {0.0f, 0.0f, 400.0f};

// Spiral: its first point lies this far right of the screen centre, its
// radius at step i is spectrum[i] + i + this, and it turns this many degrees
// per step.
constexpr std::int32_t SCENE_SPIRAL_OFFSET = 10;
constexpr std::int32_t SCENE_SPIRAL_STEP_DEGREES = 10;

// The message of a set-up that finds no accelerator.
#define SCENE_NO_ACCELERATOR "No 3Dfx accelerator was found"

struct SceneState {
    bool setup;                // SetUpScene has begun and TearDownScene not yet run
    Model* ondrel;             // from "ondrel.bxo"
    Model* walls;              // from "walls.bxo"
    Entity* ondrelly;          // instance of the ondrel, named "ondrelly"
    Entity* background;        // instance of the walls, named "background"
    Camera* camera;            // the one camera (not in the engine's camera list)
    LightList lights;          // the one light, capacity 1
    Vector3 rest[SCENE_GROUP_VERTICES]; // vertices 0..3 of the ondrel's segment 0 as loaded
    std::int32_t restcount;    // how many of them segment 0 has (0..4)
    std::int32_t bentcount;    // vertices of segment 0 a frame bends: min(vertex count, 576)
    ColourWord clearcolour;    // black
    std::int32_t width;        // size of the video mode in pixels
    std::int32_t height;
    Viewport viewport;         // the whole screen
};

extern SceneState Scene;

// Called once by Init after the window is shown. A fatal set-up error (no
// accelerator: SCENE_NO_ACCELERATOR; "Cannot set video mode", "Cannot find
// the ondrel.bxo file", "Cannot find the walls.bxo file", a 3DF texture that
// fails) goes to BX_FatalError, which ends the process unless
// BX_FatalHandler unwinds (the plug-in's does; it then calls TearDownScene).
void SetUpScene();

// Called by Render once per frame with the host's module record; draws one
// frame from channel 0 of its spectrum and returns 0. Before SetUpScene (or
// after TearDownScene) it draws nothing; a null module counts as silence.
int RenderScene(winampVisModule* module);

// Called by Quit after the settings are written and before the window is
// destroyed; releases everything SetUpScene made and shuts the device down.
// Also after a set-up that stopped part way; a second call does nothing.
void TearDownScene();
