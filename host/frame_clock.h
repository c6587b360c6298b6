// frame_clock.h: what the playing position of each frame is and how long the
// loop waits after it.
//   - WinampClock: the Winamp-style frame clock, frame x delayMs, then a wait
//     of delayMs (or none); the same data on every run whatever the speed.
//   - FixedRateClock: frame / fps seconds, no wait (offline rendering), or
//     with `paced` a wait until the wall clock reaches the next frame's
//     time (a live stream: the frames leave at the rate they play).
//   - the window's audio clock (window_output.h): the position the sound
//     card is playing.
#pragma once

#include <chrono>
#include <cstdint>

class FrameClock {
public:
    virtual ~FrameClock() = default;

    // Playing position (microseconds into the song) of frame `frame`, for a
    // module that asks for `delayMs` between frames.
    virtual std::uint64_t PositionUs(std::uint64_t frame, int delayMs) = 0;

    // Called after each frame has been rendered and shown.
    virtual void Wait(int delayMs) = 0;
};

class WinampClock : public FrameClock {
public:
    explicit WinampClock(bool wait) : wait_(wait) {}
    std::uint64_t PositionUs(std::uint64_t frame, int delayMs) override;
    void Wait(int delayMs) override;

private:
    bool wait_;
};

class FixedRateClock : public FrameClock {
public:
    explicit FixedRateClock(unsigned fps, bool paced = false) : fps_(fps ? fps : 1), paced_(paced) {}
    std::uint64_t PositionUs(std::uint64_t frame, int delayMs) override;
    void Wait(int) override;

    // Frames needed to cover `us` microseconds, rounded up.
    std::uint64_t FramesFor(std::uint64_t us) const;

private:
    unsigned fps_;
    bool paced_;
    bool started_ = false;
    std::uint64_t waited_ = 0;  // frames rendered (Wait calls)
    std::chrono::steady_clock::time_point start_;
};
