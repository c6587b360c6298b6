// player.h: what the host does with the keys a plug-in forwards, as Winamp
// does with them: z previous song, x play, c pause, v stop, b next song, left
// and right arrows seek 5 s back and ahead, up and down change the volume.
// The state machine only decides; the host's playback (playback.h) carries
// the decisions out on the sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class PlayerAction { None, Previous, Play, Pause, Stop, Next, SeekBack, SeekAhead, VolumeUp, VolumeDown };

// The action of a released key (a Windows virtual-key code), or None.
PlayerAction ActionOfKey(unsigned vk);

// The short name of an action ("next", "seek +5 s", ...).
const char* ActionName(PlayerAction action);

enum class PlayState { Playing, Paused, Stopped };

constexpr std::uint64_t kSeekStepUs = 5000000;
constexpr int kVolumeStep = 5;  // percent

struct PlayerState {
    std::size_t songs = 1;        // songs in the playlist, at least 1
    std::size_t song = 0;         // the song playing
    PlayState state = PlayState::Playing;
    std::uint64_t positionUs = 0; // where the song plays (set by the host before an action)
    int volume = 100;             // percent, 0..100
    bool ended = false;           // the last song has played to its end
    bool repeat = false;          // --repeat: after the last song the first plays again
};

// What the host must do after a step: play song `song` from positionUs
// (load), or move the playing position within the song (seek).
struct PlayerStep {
    bool load = false;
    bool seek = false;
};

// What the on-screen display says after `action` ("Paused", "Volume 85%",
// "1:23 / 3:45", ...); empty for actions that start a song (its title is
// shown instead) and for None.
std::string ActionNotice(PlayerAction action, const PlayerState& player, std::uint64_t songUs);

// Applies a user's action; songUs is the song's length (0 when unknown).
PlayerStep ApplyAction(PlayerState& player, PlayerAction action, std::uint64_t songUs);

// The song has played to its end: the next one starts, or after the last the
// playlist has ended (or, repeating, the first starts again).
PlayerStep SongEnded(PlayerState& player);
