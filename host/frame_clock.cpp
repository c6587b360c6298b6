// frame_clock.cpp: the two clocks that do not depend on a sound card.
#include "frame_clock.h"

#include <windows.h>

#include <thread>

std::uint64_t WinampClock::PositionUs(std::uint64_t frame, int delayMs) {
    return frame * static_cast<std::uint64_t>(delayMs) * 1000u;
}

void WinampClock::Wait(int delayMs) {
    if (wait_) Sleep(static_cast<DWORD>(delayMs));
}

std::uint64_t FixedRateClock::PositionUs(std::uint64_t frame, int) {
    return frame / fps_ * 1000000u + frame % fps_ * 1000000u / fps_;
}

void FixedRateClock::Wait(int) {
    if (!paced_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!started_) {
        started_ = true;
        start_ = now;
    }
    ++waited_;
    const auto due = start_ + std::chrono::microseconds(PositionUs(waited_, 0));
    // Far behind (the machine cannot keep up): start counting again from now
    // rather than rushing frames out to catch up.
    if (now - due > std::chrono::seconds(2)) {
        start_ = now - std::chrono::microseconds(PositionUs(waited_, 0));
        return;
    }
    std::this_thread::sleep_until(due);
}

std::uint64_t FixedRateClock::FramesFor(std::uint64_t us) const {
    return us / 1000000u * fps_ + (us % 1000000u * fps_ + 999999u) / 1000000u;
}
