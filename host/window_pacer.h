// window_pacer.h: the window's frame rate. Frames are shown at a steady
// rate: the display's refresh rate with vsync by default (the frame waits for
// the display), or --fps N on a timer. The clock it wraps (the sound card's,
// or a capture's) still gives every frame's position; only its wait between
// frames is replaced. --winamp-pacing leaves the wrapped clock's own
// Winamp-like wait (delayMs after each frame) in place instead.
#pragma once

#include <chrono>

#include "frame_clock.h"

class PacedClock : public FrameClock {
public:
    PacedClock(FrameClock& inner, double fps) : inner_(inner), interval_(1.0 / (fps > 0 ? fps : 60)) {}

    std::uint64_t PositionUs(std::uint64_t frame, int delayMs) override { return inner_.PositionUs(frame, delayMs); }
    // Lets the inner clock do its work without its wait, then sleeps until
    // the next frame is due (at once when vsync or a slow frame already took
    // the time); a run that fell far behind starts its schedule anew.
    void Wait(int delayMs) override;

private:
    using Clock = std::chrono::steady_clock;
    FrameClock& inner_;
    std::chrono::duration<double> interval_;
    Clock::time_point next_{};
    bool started_ = false;
};
