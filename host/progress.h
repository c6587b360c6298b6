// progress.h: the offline renderer's progress report on standard error. On a
// terminal: one bar redrawn in place at most ten times a second, with the
// rate and the speed as a multiple of real time (the song's seconds rendered
// per second),
//   [#########-----------]  120/600 frames  20%  352.1 fps  5.87x  1.4 s left
// Otherwise a plain line every five seconds,
//   vishost: 120/600 frames (20%), 352.1 fps, 5.87x real time, 1.4 s left
// and in both cases a closing line with the frames, time, rate and speed
// (none after an interruption, which has its own line). The wall clock it
// reads affects only these lines, never a frame.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

class Progress {
public:
    // total: the frames the run will make (0: unknown); stream null: silent.
    // fps: the video's frame rate.
    Progress(std::uint64_t total, unsigned fps, std::FILE* stream);

    void Update(std::uint64_t done);
    // quiet: the run was interrupted or failed, and says so in its own line.
    void Finish(std::uint64_t done, bool quiet = false);

private:
    using Clock = std::chrono::steady_clock;
    double Seconds() const;
    void Line(std::uint64_t done);

    std::uint64_t total_;
    double fps_;
    std::FILE* stream_;
    bool terminal_;
    Clock::time_point start_, last_;
};
