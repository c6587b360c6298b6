// user_events.h: plays the scripted user input (--key-at, --move-at) into the
// plug-in's window at the frames it names, as a user at the keyboard would.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "options.h"

#include <windows.h>

class UserEventPlayer {
public:
    UserEventPlayer(std::vector<UserEvent> events, HWND owner) : events_(std::move(events)), owner_(owner) {}

    // Plays every event for `frame` (and any earlier one not yet played) into
    // the window the plug-in opened under the owner; events with no window to
    // go to are dropped.
    void Play(std::uint64_t frame);

    std::size_t played() const { return played_; }
    std::size_t dropped() const { return dropped_; }

private:
    std::vector<UserEvent> events_;
    HWND owner_;
    std::size_t next_ = 0, played_ = 0, dropped_ = 0;
};
