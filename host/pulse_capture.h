// pulse_capture.h: live capture of a sound server's source through
// PulseAudio's client library (which also reaches PipeWire's PulseAudio
// server): the monitor of the default output (what the desktop plays), or any
// source named by --list-sources (a microphone, a line input, a sink's
// "<sink>.monitor").
//
// The captured samples go into a ring of kCaptureRingSeconds; readers of the
// capture share it, each reading at its own position (the spectrum, a video's
// sound track), all following the capture in real time. Sample frame 0 is the
// first frame captured.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame_clock.h"
#include "sound.h"

constexpr int kCaptureRingSeconds = 20;

struct CaptureSourceInfo {
    std::string name, description;
    bool monitor = false;        // the monitor of an output
    bool defaultsource = false;  // what --capture takes without a name
};

// The server's sources, the default one (the default output's monitor)
// marked. False with a one-line reason (no sound server, ...).
bool ListCaptureSources(std::vector<CaptureSourceInfo>& sources, std::string& error);

struct CaptureShared;

class PulseCapture : public Sound {
public:
    // Starts recording `source` (empty: the default output's monitor). Null
    // with a one-line reason.
    static std::unique_ptr<PulseCapture> Open(const std::string& source, std::string& error);
    ~PulseCapture() override;

    int rate() const override;
    std::int64_t frames() const override { return -1; }
    bool live() const override { return true; }
    bool Read(std::int64_t from, std::int64_t n, std::int16_t* out) override;
    std::unique_ptr<Sound> Reopen(std::string& error) override;

    // Sample frames captured so far.
    std::int64_t captured() const;
    // Why the capture ended (the source went away), or empty while it runs.
    std::string Gone() const;
    // The source's name as the server knows it.
    const std::string& source() const;
    // The delay from a sample entering the source to it reaching the ring,
    // in microseconds (the server's latency report plus one fragment).
    std::uint64_t LatencyUs() const;

    explicit PulseCapture(std::shared_ptr<CaptureShared> shared) : shared_(std::move(shared)) {}

private:
    std::shared_ptr<CaptureShared> shared_;
};

// The frame clock of a live capture in the window or headless: the playing
// position is the newest complete piece of 576 captured frames, and frames
// start delayMs apart on the wall clock.
class CaptureClock : public FrameClock {
public:
    explicit CaptureClock(PulseCapture& capture) : capture_(capture) {}
    std::uint64_t PositionUs(std::uint64_t frame, int delayMs) override;
    void Wait(int delayMs) override;

private:
    PulseCapture& capture_;
    std::uint64_t lastus_ = 0;
    std::chrono::steady_clock::time_point lastframe_ = std::chrono::steady_clock::now();
};
