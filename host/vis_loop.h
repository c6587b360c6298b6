// vis_loop.h: the Winamp-style visualisation loop.
//
// Each turn: if a message is pending, dispatch that one message (WM_QUIT ends
// the loop); otherwise copy this frame's data into the module, call Render
// (non-zero ends the loop) and wait delayMs. The playing position is the
// frame clock: frame number times delayMs, so a run gives the same data every
// time whatever the machine's speed.
#pragma once

#include <cstdint>
#include <functional>

#include "vis.h"
#include "vis_source.h"

struct LoopSettings {
    std::uint64_t frames = 0;  // frames to render; 0: no limit
    bool nodelay = false;      // skip the wait after each frame
};

struct LoopHooks {
    std::function<void(std::uint64_t frame)> beforeframe;  // once per frame, before its pending messages
    std::function<void(std::uint64_t frame)> afterrender;  // after each successful Render
};

enum class LoopEnd { FrameLimit, QuitMessage, RenderStopped };

struct LoopResult {
    LoopEnd end = LoopEnd::FrameLimit;
    std::uint64_t frames = 0;    // Render calls made
    std::uint64_t messages = 0;  // messages dispatched
    int code = 0;                // WM_QUIT's exit code, or Render's non-zero result
};

LoopResult RunVisLoop(winampVisModule& module, VisSource& source, const LoopSettings& settings,
                      const LoopHooks& hooks);
