// player.cpp: Winamp's keys as a state machine (see player.h).
//
// Stepping wraps around the playlist (b on the last song plays the first, z
// on the first plays the last), as Winamp's buttons do; a song that plays to
// its end goes on to the next one, and the last one ends the run. Stepping,
// x, and seeking past the end always start the song playing; seeking while
// stopped does nothing.
#include "player.h"

#include <algorithm>
#include <cstdio>

// Maps keys to player actions and applies them to a PlayerState, without touching any sound.
// ApplyAction and SongEnded change the state in place and return a step that tells the caller what
// is left to do: load the song now in p.song, seek to p.positionUs, or nothing. PlaySong is the
// shared way to start a song from its beginning. ActionNotice reads the state afterwards to word a
// message. Once ended is set, neither function changes the state again.
PlayerAction ActionOfKey(unsigned vk) {
    switch (vk) {
        // Virtual-key codes of letters equal their ASCII capitals, so z matches with or without
        // Shift.
        case 'Z': return PlayerAction::Previous;
        case 'X': return PlayerAction::Play;
        case 'C': return PlayerAction::Pause;
        case 'V': return PlayerAction::Stop;
        case 'B': return PlayerAction::Next;
        case 0x25: return PlayerAction::SeekBack;    // VK_LEFT
        case 0x27: return PlayerAction::SeekAhead;   // VK_RIGHT
        case 0x26: return PlayerAction::VolumeUp;    // VK_UP
        case 0x28: return PlayerAction::VolumeDown;  // VK_DOWN
        default: return PlayerAction::None;
    }
}

const char* ActionName(PlayerAction action) {
    switch (action) {
        case PlayerAction::None: return "none";
        case PlayerAction::Previous: return "previous";
        case PlayerAction::Play: return "play";
        case PlayerAction::Pause: return "pause";
        case PlayerAction::Stop: return "stop";
        case PlayerAction::Next: return "next";
        case PlayerAction::SeekBack: return "seek -5 s";
        case PlayerAction::SeekAhead: return "seek +5 s";
        case PlayerAction::VolumeUp: return "volume up";
        case PlayerAction::VolumeDown: return "volume down";
    }
    // Reached only by a value outside the enum. The switch has no default, which lets a compiler
    // warn when a new action lacks a name.
    return "?";
}

namespace {

std::string Clock(std::uint64_t us) {
    // Fractions of a second are dropped: 125.9 s shows as 2:05, and 3725 s as 1:02:05.
    const std::uint64_t s = us / 1000000u;
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(s / 3600),
                      static_cast<unsigned long long>(s / 60 % 60), static_cast<unsigned long long>(s % 60));
    else
        std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(s / 60),
                      static_cast<unsigned long long>(s % 60));
    return text;
}

// Sets the state as if the song were already playing; the returned step asks the caller to load
// it, which may still fail.
PlayerStep PlaySong(PlayerState& p, std::size_t song) {
    p.song = song;
    p.positionUs = 0;
    p.state = PlayState::Playing;
    return PlayerStep{true, false};
}

}  // namespace

PlayerStep ApplyAction(PlayerState& p, PlayerAction action, std::uint64_t songUs) {
    if (p.ended) return {};
    // At least 1, so the remainders below never divide by zero when the list is empty.
    const std::size_t songs = std::max<std::size_t>(p.songs, 1);
    switch (action) {
        case PlayerAction::None: return {};
        // Adds songs before taking 1 off because the index is unsigned: from song 0 of 3, (0 + 3 -
        // 1) % 3 is 2. The wrap does not depend on repeat.
        case PlayerAction::Previous: return PlaySong(p, (p.song + songs - 1) % songs);
        case PlayerAction::Next: return PlaySong(p, (p.song + 1) % songs);
        case PlayerAction::Play:
            // From a pause, play goes on where it stood and needs no seek; while playing or
            // stopped it starts the song over.
            if (p.state == PlayState::Paused) {
                p.state = PlayState::Playing;
                return {};
            }
            p.state = PlayState::Playing;
            p.positionUs = 0;
            return PlayerStep{false, true};
        case PlayerAction::Pause:
            // Pause is a toggle, and has no effect when stopped.
            if (p.state == PlayState::Playing)
                p.state = PlayState::Paused;
            else if (p.state == PlayState::Paused)
                p.state = PlayState::Playing;
            return {};
        case PlayerAction::Stop:
            p.state = PlayState::Stopped;
            p.positionUs = 0;
            return PlayerStep{false, true};
        case PlayerAction::SeekBack:
            if (p.state == PlayState::Stopped) return {};
            // Compared before subtracting, since an unsigned position below the step would wrap to
            // a huge value.
            p.positionUs = p.positionUs > kSeekStepUs ? p.positionUs - kSeekStepUs : 0;
            return PlayerStep{false, true};
        case PlayerAction::SeekAhead:
            if (p.state == PlayState::Stopped) return {};
            // Without a known length (0) there is no end to run into, and the position just moves
            // on. Otherwise reaching the end counts as the song ending, which may end the whole
            // run.
            if (songUs != 0 && p.positionUs + kSeekStepUs >= songUs) return SongEnded(p);
            p.positionUs += kSeekStepUs;
            return PlayerStep{false, true};
        // Clamped to 0..100, so a step near either limit is shortened.
        case PlayerAction::VolumeUp: p.volume = std::min(100, p.volume + kVolumeStep); return {};
        case PlayerAction::VolumeDown: p.volume = std::max(0, p.volume - kVolumeStep); return {};
    }
    return {};
}

// Call it after ApplyAction, with the length of the song now loaded, because it words the
// resulting state: the same Pause key gives "Paused" or "Playing".
std::string ActionNotice(PlayerAction action, const PlayerState& p, std::uint64_t songUs) {
    switch (action) {
        case PlayerAction::Pause: return p.state == PlayState::Paused ? "Paused" : "Playing";
        case PlayerAction::Play: return "Playing";
        case PlayerAction::Stop: return "Stopped";
        case PlayerAction::VolumeUp:
        case PlayerAction::VolumeDown: return "Volume " + std::to_string(p.volume) + "%";
        case PlayerAction::SeekBack:
        case PlayerAction::SeekAhead:
            // Also the answer when seeking ahead ran past the last song, since SongEnded then
            // leaves the state Stopped.
            if (p.state == PlayState::Stopped) return "Stopped";
            return Clock(p.positionUs) + (songUs ? " / " + Clock(songUs) : "");
        // Empty text means there is no notice for this action.
        case PlayerAction::None:
        case PlayerAction::Previous:
        case PlayerAction::Next: break;
    }
    return "";
}

PlayerStep SongEnded(PlayerState& p) {
    if (p.ended) return {};
    // Unlike the Next key this does not wrap by itself: song 2 of 3 gives 3 >= 3, and only repeat
    // leads back to song 0.
    if (p.song + 1 >= std::max<std::size_t>(p.songs, 1)) {
        if (p.repeat) return PlaySong(p, 0);
        // The song index stays on the last song, and the empty step asks for neither a load nor a
        // seek; callers have to look at ended.
        p.ended = true;
        p.state = PlayState::Stopped;
        return {};
    }
    return PlaySong(p, p.song + 1);
}
