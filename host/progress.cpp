// progress.cpp: formats and paces the progress report (see progress.h).
#include "progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "report.h"

namespace {

constexpr double kWarmUpSeconds = 1.0;   // after the first frame, before a time left is shown
constexpr double kWindowSeconds = 4.0;   // the samples the rate is judged from
constexpr double kSampleSeconds = 0.1;  // between the samples of the rate
constexpr int kMinBar = 10;

std::string Format(const char* format, auto... values) {
    char text[96];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

}  // namespace

// The oldest sample goes only when the second is itself at least 4 s older than the newest, so the
// window never shrinks below 4 s once it has reached that. With samples at 0, 1, ... 5 s, the one
// at 0 goes and 1 to 5 stay. Two samples remain even after a long pause.
void RateEstimate::Add(double seconds, std::uint64_t done) {
    if (done == 0) return;  // the set-up before the first frame says nothing of the rate
    samples_.emplace_back(seconds, done);
    while (samples_.size() > 2 && samples_.back().first - samples_[1].first >= kWindowSeconds) samples_.pop_front();
}

// Uses only the window's two ends: 60 frames at 1 s and 300 at 5 s give 240 / 4 = 60 fps.
double RateEstimate::Rate() const {
    if (samples_.size() < 2) return 0;
    const auto& [t0, d0] = samples_.front();
    const auto& [t1, d1] = samples_.back();
    return t1 - t0 >= kWarmUpSeconds ? static_cast<double>(d1 - d0) / (t1 - t0) : 0;
}

double RateEstimate::SecondsLeft(std::uint64_t total) const {
    const double rate = Rate();
    if (rate <= 0 || total == 0) return -1;
    const std::uint64_t done = samples_.back().second;
    // The test comes first because total - done is unsigned and would wrap.
    return done >= total ? 0 : static_cast<double>(total - done) / rate;
}

std::string ProgressLine(std::uint64_t done, std::uint64_t total, double rate, double speed, double left,
                         int columns) {
    const auto d = static_cast<unsigned long long>(done), t = static_cast<unsigned long long>(total);
    // Figures from the most wanted to the least; the last ones are left out
    // until the line fits.
    std::string figures[] = {
        total ? Format("%d%%", static_cast<int>(done * 100 / total)) : Format("%llu frames", d),
        left >= 0 ? Format("%.1f s left", left) : std::string(total ? "..." : ""),
        total ? Format("%llu/%llu frames", d, t) : std::string(),
        Format("%.2fx", speed),
        Format("%.1f fps", rate),
    };
    const std::size_t width = columns > 1 ? static_cast<std::size_t>(columns - 1) : 0;
    // The most figures that fit in `room`; false when not even the first does.
    auto fit = [&](std::size_t room, std::string& text) {
        // Drops figures from the end until the rest fit; empty ones are skipped so they leave no
        // double gap.
        for (std::size_t n = std::size(figures); n > 0; --n) {
            text.clear();
            for (std::size_t i = 0; i < n; ++i)
                if (!figures[i].empty()) text += (text.empty() ? "" : "  ") + figures[i];
            if (text.size() <= room) return true;
        }
        return false;
    };
    std::string text;
    const std::size_t barroom = kMinBar + 3;  // "[" bar "] "
    // The order matters: width - barroom would wrap on a narrow terminal, and a total of 0 must
    // not reach the division below. If not even the first figure fits, fit leaves it in text and
    // it is cut to the width.
    if (total == 0 || width < barroom || !fit(width - barroom, text)) {
        if (!fit(width, text)) text.resize(width);
        return text;
    }
    const std::size_t bar = width - text.size() - 3;
    // Clamping done keeps filled within bar, so bar - filled cannot wrap. With width 79 and 30
    // characters of figures, bar is 46, and 120 of 600 frames fill 9 of it.
    const std::size_t filled = static_cast<std::size_t>(static_cast<double>(done > total ? total : done) / total * bar);
    return "[" + std::string(filled, '#') + std::string(bar - filled, '-') + "] " + text;
}

Progress::Progress(std::uint64_t total, unsigned fps, std::FILE* stream)
    : Progress(total, fps, stream, stream && isatty(fileno(stream)) != 0, 0) {}

// A zero fps becomes 1 because Line and Finish divide by it. As last_ begins at start_, the first
// line waits a full interval.
Progress::Progress(std::uint64_t total, unsigned fps, std::FILE* stream, bool terminal, int columns)
    : total_(total), fps_(fps ? fps : 1), stream_(stream), terminal_(terminal), columns_(columns),
      start_(Clock::now()), last_(start_), sampled_(start_) {}

double Progress::Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

// The terminal's width now (it may have been resized since the last line).
int Progress::Columns() const {
    if (columns_ > 0) return columns_;
    winsize size{};
    if (ioctl(fileno(stream_), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    const char* env = std::getenv("COLUMNS");
    const int columns = env ? std::atoi(env) : 0;
    // Each path gives at least 1, which Line relies on when it takes columns - 1.
    return columns > 0 && columns < 10000 ? columns : 80;
}

void Progress::Update(std::uint64_t done) {
    if (stream_ == nullptr) return;
    Clock::time_point now = Clock::now();
    // Samples are taken apart from the drawing, so the rate stays fresh even where a line appears
    // only every 5 s.
    if (std::chrono::duration<double>(now - sampled_).count() >= kSampleSeconds) {
        sampled_ = now;
        estimate_.Add(std::chrono::duration<double>(now - start_).count(), done);
    }
    double since = std::chrono::duration<double>(now - last_).count();
    if (since < (terminal_ ? 0.1 : 5.0)) return;
    last_ = now;
    std::lock_guard<std::mutex> lock(StandardErrorLock());
    Line(done);
}

// Draws the last state whatever the pacing, as Update may have skipped it. A quiet finish still
// ends the terminal's line.
void Progress::Finish(std::uint64_t done, bool quiet) {
    if (stream_ == nullptr) return;
    std::lock_guard<std::mutex> lock(StandardErrorLock());
    if (terminal_) Line(done);
    double s = Seconds();
    if (terminal_) std::fputc('\n', stream_);
    if (!quiet)
        std::fprintf(stream_, "vishost: rendered %llu frame%s in %.1f s (%.1f fps, %.2fx real time)\n",
                     static_cast<unsigned long long>(done), done == 1 ? "" : "s", s, s > 0 ? done / s : 0.0,
                     s > 0 ? done / fps_ / s : 0.0);
    std::fflush(stream_);
}

// Both callers hold StandardErrorLock, and so must a new one.
void Progress::Line(std::uint64_t done) {
    const double s = Seconds();
    // Until the estimate has a rate, the average since the start stands in, set-up time included.
    const double rate = estimate_.Rate() > 0 ? estimate_.Rate() : s > 0 ? done / s : 0.0, speed = rate / fps_;
    const double left = total_ != 0 && done >= total_ ? 0 : estimate_.SecondsLeft(total_);
    if (terminal_) {
        const int columns = Columns();
        std::string line = ProgressLine(done, total_, rate, speed, left, columns);
        const std::size_t length = line.size();
        // The cap keeps the padding from wrapping after the terminal was narrowed. A 65-character
        // line over a 70-character one gets 5 spaces.
        const std::size_t pad = std::min(drawn_, static_cast<std::size_t>(columns - 1));
        if (length < pad) line.append(pad - length, ' ');  // over what a longer line left
        drawn_ = length;
        std::fprintf(stream_, "\r%s", line.c_str());
    } else {
        const int percent = total_ ? static_cast<int>(done * 100 / total_) : 0;
        std::fprintf(stream_, "vishost: %llu/%llu frames (%d%%), %.1f fps, %.2fx real time",
                     static_cast<unsigned long long>(done), static_cast<unsigned long long>(total_), percent, rate,
                     speed);
        if (left >= 0) std::fprintf(stream_, ", %.1f s left", left);
        std::fputc('\n', stream_);
    }
    // The terminal line has no newline, so a buffered stream could hold it back.
    std::fflush(stream_);
}
