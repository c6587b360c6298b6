// progress.h: the offline renderer's progress report on standard error. On a
// terminal: one bar redrawn in place at most ten times a second,
//   [#########-----------]  120/600 frames  20%  352.1 fps  1.4 s left
// Otherwise a plain line every five seconds,
//   vishost: 120/600 frames (20%), 352.1 fps, 1.4 s left
// and in both cases a closing line with the frames, time and rate. The wall
// clock it reads affects only these lines, never a frame.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

class Progress {
public:
    // total: the frames the run will make (0: unknown); stream null: silent.
    Progress(std::uint64_t total, std::FILE* stream);

    void Update(std::uint64_t done);
    void Finish(std::uint64_t done);

private:
    using Clock = std::chrono::steady_clock;
    double Seconds() const;
    void Line(std::uint64_t done);

    std::uint64_t total_;
    std::FILE* stream_;
    bool terminal_;
    Clock::time_point start_, last_;
};
