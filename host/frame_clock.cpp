// frame_clock.cpp: the two clocks that do not depend on a sound card.
#include "frame_clock.h"

#include <windows.h>

std::uint64_t WinampClock::PositionUs(std::uint64_t frame, int delayMs) {
    return frame * static_cast<std::uint64_t>(delayMs) * 1000u;
}

void WinampClock::Wait(int delayMs) {
    if (wait_) Sleep(static_cast<DWORD>(delayMs));
}

std::uint64_t FixedRateClock::PositionUs(std::uint64_t frame, int) {
    return frame / fps_ * 1000000u + frame % fps_ * 1000000u / fps_;
}

std::uint64_t FixedRateClock::FramesFor(std::uint64_t us) const {
    return us / 1000000u * fps_ + (us % 1000000u * fps_ + 999999u) / 1000000u;
}
