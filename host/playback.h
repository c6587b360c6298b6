// playback.h: the songs the window (or a headless run) plays, one after
// another (over and over with --repeat), and what Winamp's keys do to them
// (player.h). It is the run's
// frame clock and its visualisation data:
//   - in the window the clock is the sound card's (audio_output.h), in a
//     headless run Winamp's frame clock (frame x delayMs) over the song;
//   - paused, the position stands still; stopped, the data is silence;
//   - a song that plays to its end (or to --duration) is followed by the
//     next; after the last the position is kPlaylistEnded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio_output.h"
#include "audio_source.h"
#include "frame_clock.h"
#include "player.h"
#include "sound.h"
#include "vis_source.h"

constexpr std::uint64_t kPlaylistEnded = UINT64_MAX;

class Playback : public FrameClock, public VisSource {
public:
    // songs: empty for the demo song. startUs: where the first song starts;
    // playUs: how long each song plays (0: to its end). window: play on the
    // sound card; else Winamp's clock, waiting delayMs between frames if wait.
    Playback(std::vector<std::string> songs, std::uint64_t startUs, std::uint64_t playUs, bool window, bool wait,
             bool repeat = false)
        : songs_(std::move(songs)), startus_(startUs), playus_(playUs), window_(window), wait_(wait) {
        player_.repeat = repeat;
    }

    // Loads the first song that can be played (and in the window opens the
    // sound card, a failure of which is a warning in `warning`). False with
    // a reason when none can.
    bool Open(std::string& error, std::string& warning);
    // Starts the sound, right before the first frame.
    void Begin();

    // A user's action (a key the plug-in forwarded).
    void Act(PlayerAction action);

    int rate() const { return sound_ ? sound_->rate() : 44100; }
    const char* driver() const { return speaker_ ? speaker_->driver() : "none"; }
    const PlayerState& state() const { return player_; }
    std::uint64_t SongUs() const { return sound_ ? sound_->DurationUs() : 0; }
    // What the song playing is called (its tags, else its file name), and
    // how many songs have started so far (a change means a new song).
    const std::string& title() const { return title_; }
    unsigned loads() const { return loads_; }

    std::uint64_t PositionUs(std::uint64_t frame, int delayMs) override;
    void Wait(int delayMs) override;
    void Fill(std::uint64_t positionUs, int latencyMs, int spectrumNch, int waveformNch,
              unsigned char spectrum[2][576], unsigned char waveform[2][576]) override;

private:
    bool Load(std::size_t index, std::uint64_t us, std::string& error);
    bool LoadFirst(std::string& error);
    void LoadOrSkip(std::uint64_t us);
    void MoveTo(std::uint64_t us);
    void TellDamage(std::uint64_t us);
    std::uint64_t EndUs() const;

    std::vector<std::string> songs_;
    std::uint64_t startus_, playus_;
    bool window_, wait_;
    PlayerState player_;
    std::unique_ptr<Sound> sound_, speakersound_;
    std::unique_ptr<AudioSource> source_;
    std::unique_ptr<AudioOutput> speaker_;
    std::uint64_t songstartus_ = 0;  // where the song started playing (--start, or 0)
    std::uint64_t headlessus_ = 0, lastframe_ = 0;
    bool framed_ = false;
    bool damagetold_ = false;  // the song's damage has been told
    std::string title_;
    unsigned loads_ = 0;
};
