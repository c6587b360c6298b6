// window_pacer.cpp: the window's frame schedule (see window_pacer.h).
#include "window_pacer.h"

#include <thread>

void PacedClock::Wait(int) {
    inner_.Wait(0);
    const Clock::time_point now = Clock::now();
    const auto step = std::chrono::duration_cast<Clock::duration>(interval_);
    // More than four intervals late, about 67 ms at 60 fps, the schedule restarts instead of
    // rushing out missed frames.
    if (!started_ || now - next_ > 4 * step) {
        started_ = true;
        next_ = now + step;
        return;
    }
    if (now < next_) std::this_thread::sleep_until(next_);
    // Counts from the due time, not from now, so small delays don't add up.
    next_ += step;
}
