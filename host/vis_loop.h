// vis_loop.h: the Winamp-style visualisation loop.
//
// Each turn: if a message is pending, dispatch that one message (WM_QUIT ends
// the loop); otherwise take the clock's playing position (at or past
// endUs the loop ends), copy this frame's data into the module, call Render (non-zero ends the loop), let the host show
// the frame, and wait as the clock says.
#pragma once

#include <cstdint>
#include <functional>

#include "frame_clock.h"
#include "vis.h"
#include "vis_source.h"

struct LoopSettings {
    std::uint64_t frames = 0;  // frames to render; 0: no limit
    std::uint64_t endUs = 0;   // stop when the playing position reaches this; 0: no end
};

// A hook returning false stops the loop (LoopEnd::HostStopped): the user
// closed the host's window, or an output failed.
struct LoopHooks {
    std::function<bool(std::uint64_t frame)> beforeframe;  // once per frame, before its pending messages
    std::function<bool(std::uint64_t frame)> afterrender;  // after each successful Render
};

enum class LoopEnd { FrameLimit, SongEnded, QuitMessage, RenderStopped, HostStopped };

struct LoopResult {
    LoopEnd end = LoopEnd::FrameLimit;
    std::uint64_t frames = 0;    // Render calls made
    std::uint64_t messages = 0;  // messages dispatched
    int code = 0;                // WM_QUIT's exit code, or Render's non-zero result
};

LoopResult RunVisLoop(winampVisModule& module, VisSource& source, FrameClock& clock, const LoopSettings& settings,
                      const LoopHooks& hooks);
