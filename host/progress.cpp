// progress.cpp: formats and paces the progress report (see progress.h).
#include "progress.h"

#include <unistd.h>

namespace {

// Width in characters; Line's buffer holds one more for the terminating zero.
constexpr int kBarWidth = 24;

}  // namespace

// An fps of 0 becomes 1 because Line and Finish divide by it. last_ copies start_, so an Update
// within the first interval prints nothing.
Progress::Progress(std::uint64_t total, unsigned fps, std::FILE* stream)
    : total_(total), fps_(fps ? fps : 1), stream_(stream), terminal_(stream && isatty(fileno(stream)) != 0), start_(Clock::now()), last_(start_) {}

double Progress::Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

void Progress::Update(std::uint64_t done) {
    if (stream_ == nullptr) return;
    Clock::time_point now = Clock::now();
    double since = std::chrono::duration<double>(now - last_).count();
    if (since < (terminal_ ? 0.1 : 5.0)) return;
    last_ = now;
    Line(done);
}

void Progress::Finish(std::uint64_t done, bool quiet) {
    if (stream_ == nullptr) return;
    // Line is called directly, bypassing Update's pacing, so the bar ends on the final count
    // before the newline leaves its row.
    if (terminal_) Line(done);
    double s = Seconds();
    if (terminal_) std::fputc('\n', stream_);
    if (!quiet)
        std::fprintf(stream_, "vishost: rendered %llu frames in %.1f s (%.1f fps, %.2fx real time)\n",
                     static_cast<unsigned long long>(done), s, s > 0 ? done / s : 0.0, s > 0 ? done / fps_ / s : 0.0);
    std::fflush(stream_);
}

void Progress::Line(std::uint64_t done) {
    double s = Seconds();
    // With 120 of 600 frames done in 2 s at 60 fps, rate is 60, speed is 1.0 and left is 480 / 60
    // = 8 s.
    double rate = s > 0 ? done / s : 0.0, speed = rate / fps_;
    // The total_ > done test keeps the unsigned subtraction from wrapping, and also covers an
    // unknown total of 0.
    double left = rate > 0 && total_ > done ? (total_ - done) / rate : 0.0;
    int percent = total_ ? static_cast<int>(done * 100 / total_) : 0;
    if (terminal_) {
        // Rounds down: 120 of 600 gives 120 * 24 / 600 = 4 marks. A done beyond total_ just fills
        // the bar, since the loop stops at kBarWidth.
        int filled = total_ ? static_cast<int>(done * kBarWidth / total_) : 0;
        char bar[kBarWidth + 1];
        for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '-';
        bar[kBarWidth] = '\0';
        std::fprintf(stream_, "\r[%s] %5llu/%llu frames %3d%%  %6.1f fps  %5.2fx  %5.1f s left ", bar,
                     static_cast<unsigned long long>(done), static_cast<unsigned long long>(total_), percent, rate,
                     speed, left);
    } else {
        std::fprintf(stream_, "vishost: %llu/%llu frames (%d%%), %.1f fps, %.2fx real time, %.1f s left\n",
                     static_cast<unsigned long long>(done), static_cast<unsigned long long>(total_), percent, rate,
                     speed, left);
    }
    std::fflush(stream_);
}
