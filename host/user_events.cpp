// user_events.cpp: posts the key messages (lParam as Windows builds them:
// repeat count 1, key-up with the previous-state and transition bits) or moves
// the window, for each scripted event whose frame has come.
#include "user_events.h"

#include "host_window.h"

void UserEventPlayer::Play(std::uint64_t frame) {
    for (; next_ < events_.size() && events_[next_].frame <= frame; ++next_) {
        const UserEvent& e = events_[next_];
        HWND target = FindOwnedWindow(owner_);
        if (target == nullptr) {
            ++dropped_;
            continue;
        }
        if (e.kind == UserEvent::Key) {
            PostMessageA(target, WM_KEYDOWN, e.vk, 0x00000001);
            PostMessageA(target, WM_KEYUP, e.vk, static_cast<LPARAM>(0xC0000001u));
        } else {
            SetWindowPos(target, nullptr, e.x, e.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
        ++played_;
    }
}
