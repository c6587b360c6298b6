// progress.h: the offline renderer's progress report on standard error. On a
// terminal: one line redrawn in place at most ten times a second that always
// fits the terminal's width (the bar takes what the figures leave, and on a
// narrow terminal the rate and the speed give way first),
//   [#########-----------]  120/600 frames  20%  352.1 fps  5.87x  1.4 s left
// Otherwise a plain line every five seconds,
//   vishost: 120/600 frames (20%), 352.1 fps, 5.87x real time, 1.4 s left
// and in both cases a closing line with the frames, time, rate and speed
// (none after an interruption, which has its own line). The time left is
// judged from the last few seconds of frames once the first second after
// the first frame has passed, so the slow start (the plug-in's set-up,
// ffmpeg starting) does not inflate it. The wall clock it reads affects only
// these lines, never a frame.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

// The time left, from (seconds, frames done) samples.
class RateEstimate {
public:
    void Add(double seconds, std::uint64_t done);
    // Frames per second over the last samples; 0 while not yet known.
    double Rate() const;
    // Seconds until `total` frames are done; negative while not yet known.
    double SecondsLeft(std::uint64_t total) const;

private:
    std::deque<std::pair<double, std::uint64_t>> samples_;  // the last few seconds, from the first frame on
};

// The progress line for a terminal `columns` wide (it never takes the last
// column, so the terminal does not wrap it). left < 0: not known yet.
std::string ProgressLine(std::uint64_t done, std::uint64_t total, double rate, double speed, double left,
                         int columns);

class Progress {
public:
    // total: the frames the run will make (0: unknown); stream null: silent.
    // fps: the video's frame rate. The stream's terminal (if it is one) gives
    // the width, else $COLUMNS, else 80.
    Progress(std::uint64_t total, unsigned fps, std::FILE* stream);
    // The same with the stream's kind and width given (columns 0: ask).
    Progress(std::uint64_t total, unsigned fps, std::FILE* stream, bool terminal, int columns);

    void Update(std::uint64_t done);
    // quiet: the run was interrupted or failed, and says so in its own line.
    void Finish(std::uint64_t done, bool quiet = false);

private:
    using Clock = std::chrono::steady_clock;
    double Seconds() const;
    int Columns() const;
    void Line(std::uint64_t done);

    std::uint64_t total_;
    double fps_;
    std::FILE* stream_;
    bool terminal_;
    int columns_;
    std::size_t drawn_ = 0;  // length of the line on the terminal
    RateEstimate estimate_;
    Clock::time_point start_, last_, sampled_;
};
