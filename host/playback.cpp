// playback.cpp: the playlist and its clock (see playback.h).
#include "playback.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "demo_song.h"
#include "report.h"
#include "sound_file.h"

namespace {

// Runs the playlist and tells each frame which position of the current song is playing. PositionUs
// is the centre: it reads the sound card or advances headlessus_, reports damage, and moves to the
// next song at the end. The rules for keys and song order are in player_, changed by ApplyAction
// and SongEnded, whose returned step says whether this class must load or seek. Open comes first,
// then Begin, then the calls for each frame.
std::int64_t FrameOf(std::uint64_t us, int rate) { return FrameAtUs(us, rate); }

}  // namespace

// Works on local objects until every check has passed, so a failure returns with the current song,
// title and position untouched. With an empty playlist index is not used.
bool Playback::Load(std::size_t index, std::uint64_t us, std::string& error) {
    std::unique_ptr<Sound> song;
    std::string title;
    if (songs_.empty()) {
        AudioClip clip = MakeDemoSong();
        Report("audio: demo song, %d Hz, %.2f s\n", clip.rate, clip.DurationUs() / 1e6);
        song = std::make_unique<ClipSound>(std::move(clip));
        title = "vis_ondrel demo song";
    } else {
        std::unique_ptr<FileSound> file = OpenSoundFile(songs_[index], error);
        if (!file) return false;
        Report("audio: %s, %d Hz, %.2f s (%s)\n", songs_[index].c_str(), file->rate(), file->DurationUs() / 1e6,
               file->decoder());
        title = file->title();
        song = std::move(file);
    }
    std::unique_ptr<Sound> speakersound;
    // The speaker gets a Sound of its own, apart from the one source_ reads for the visualisation
    // data.
    if (window_ && !(speakersound = song->Reopen(error))) return false;
    // A duration of 0 means the length is not known, so there is nothing to compare with.
    if (song->DurationUs() != 0 && us >= song->DurationUs()) {
        char text[160];
        std::snprintf(text, sizeof text, "--start %.2f s is past the end of the song (%.2f s)", us / 1e6,
                      song->DurationUs() / 1e6);
        error = text;
        // The name goes in before the bracketed length, after formatting, so a long path is not
        // cut by the 160-byte buffer: "... end of the song a.mp3 (200.00 s)".
        if (!songs_.empty()) error.insert(error.find(" ("), " " + songs_[index]);
        return false;
    }
    sound_ = std::move(song);
    speakersound_ = std::move(speakersound);
    // The source reads from *sound_, so it has to be made anew with each song.
    source_ = std::make_unique<AudioSource>(*sound_);
    songstartus_ = us;
    damagetold_ = false;
    title_ = title;
    ++loads_;
    Report("title: %s\n", title_.c_str());
    player_.song = index;
    player_.positionUs = us;
    headlessus_ = us;
    if (speaker_) speaker_->Load(*speakersound_, FrameOf(us, sound_->rate()));
    return true;
}

bool Playback::Open(std::string& error, std::string& warning) {
    player_.songs = std::max<std::size_t>(songs_.size(), 1);
    if (!LoadFirst(error)) return false;
    if (window_) {
        speaker_ = std::make_unique<AudioOutput>(*speakersound_);
        // A sound card that fails to open is only a warning; speaker_ is kept and still serves as
        // the clock.
        if (!speaker_->Open(warning)) warning += "; the pictures follow the wall clock";
        // speaker_ did not exist yet while LoadFirst ran, so Load could not hand it the song.
        speaker_->Load(*speakersound_, FrameOf(startus_, sound_->rate()));
    }
    return true;
}

// The first song that plays from --start; each one before it that cannot
// is skipped with a line saying why. A lone song's reason is the error.
bool Playback::LoadFirst(std::string& error) {
    for (std::size_t i = 0; i < player_.songs; ++i) {
        std::string why;
        if (Load(i, startus_, why)) return true;
        if (player_.songs == 1) {
            error = why;
            return false;
        }
        Warn("%s; skipping it", why.c_str());
    }
    error = "nothing to play: none of the " + std::to_string(player_.songs) + " songs can be played";
    return false;
}

void Playback::Begin() {
    if (speaker_) speaker_->Start();
}

// A song that cannot be opened is skipped with a warning; when none can, the
// playlist ends.
void Playback::LoadOrSkip(std::uint64_t us) {
    // At most one try per song; with --repeat SongEnded would otherwise go round an unplayable
    // list forever.
    for (std::size_t tries = 0; tries < player_.songs; ++tries) {
        std::string error;
        if (Load(player_.song, us, error)) return;
        Warn("%s; skipping it", error.c_str());
        PlayerStep step = SongEnded(player_);
        if (!step.load) return;
        // The start position was meant for the song that failed; the next one plays from its
        // beginning.
        us = 0;
    }
    player_.ended = true;
}

std::uint64_t Playback::EndUs() const {
    std::uint64_t end = sound_ ? sound_->DurationUs() : 0;
    // The limit counts from where the song started, and seeking does not move it: start 10 s and
    // limit 5 s end at 15 s, or at 12 s if the song is that long. 0 means no known end.
    if (playus_ != 0 && (end == 0 || songstartus_ + playus_ < end)) end = songstartus_ + playus_;
    return end;
}

void Playback::MoveTo(std::uint64_t us) {
    headlessus_ = us;
    player_.positionUs = us;
    if (speaker_) speaker_->Load(*speakersound_, FrameOf(us, sound_->rate()));
}

void Playback::Act(PlayerAction action) {
    if (action == PlayerAction::None || player_.ended) return;
    PlayState before = player_.state;
    PlayerStep step = ApplyAction(player_, action, sound_ ? sound_->DurationUs() : 0);
    if (step.load) LoadOrSkip(0);
    // ApplyAction has already put the target into positionUs; this carries it to the clock.
    if (step.seek) MoveTo(player_.positionUs);
    if (speaker_) {
        speaker_->SetVolume(player_.volume);
        // A load is included because a song started by a key must play even when the state was
        // Playing before.
        if (player_.state != before || step.load) speaker_->SetPaused(player_.state != PlayState::Playing);
    }
    Report("key: %s (song %zu/%zu at %.2f s)\n", ActionName(action), player_.song + 1, player_.songs,
           player_.positionUs / 1e6);
}

std::uint64_t Playback::PositionUs(std::uint64_t frame, int delayMs) {
    if (player_.ended) return kPlaylistEnded;
    std::uint64_t us;
    if (speaker_) {
        us = speaker_->PositionUs(frame, delayMs);
    } else {
        // Advances by the frames passed since the last call: from frame 10 to 12 at 20 ms adds
        // 40000 us. The first call only sets the reference.
        if (framed_ && player_.state == PlayState::Playing && frame > lastframe_)
            headlessus_ += (frame - lastframe_) * static_cast<std::uint64_t>(delayMs) * 1000u;
        us = headlessus_;
    }
    framed_ = true;
    // Updated while paused too, so resuming does not add the paused frames at once.
    lastframe_ = frame;
    // Must come before the end check, which may replace sound_ and with it the damage to report.
    TellDamage(us);
    const std::uint64_t end = EndUs();
    if (player_.state == PlayState::Playing && end != 0 && us >= end) {
        PlayerStep step = SongEnded(player_);
        if (step.load) LoadOrSkip(0);
        if (player_.ended) return kPlaylistEnded;
        us = player_.positionUs;
    }
    // Stopped keeps the position ApplyAction set, whatever the clock says.
    if (player_.state != PlayState::Stopped) player_.positionUs = us;
    return us;
}

void Playback::Wait(int delayMs) {
    if (speaker_)
        speaker_->Wait(delayMs);
    else if (wait_)
        Sleep(static_cast<DWORD>(delayMs));
}

void Playback::Fill(std::uint64_t positionUs, int latencyMs, int spectrumNch, int waveformNch,
                    unsigned char spectrum[2][576], unsigned char waveform[2][576]) {
    // Silence is written out in full, both channels of 576 bytes, so no old data stays in the
    // caller's arrays.
    if (player_.state == PlayState::Stopped || !source_) {
        std::memset(spectrum, 0, 2 * 576);
        std::memset(waveform, 0, 2 * 576);
        return;
    }
    source_->Fill(positionUs, latencyMs, spectrumNch, waveformNch, spectrum, waveform);
}

// Damage in the song is told once, when the playing position reaches it;
// the song ends there.
void Playback::TellDamage(std::uint64_t us) {
    const std::int64_t at = sound_ ? sound_->damagedAt() : -1;
    // damagedAt counts sample frames, negative for none: 441000 at 44100 Hz is 10000000 us.
    if (damagetold_ || at < 0 ||
        us < static_cast<std::uint64_t>(at) * 1000000u / static_cast<std::uint64_t>(sound_->rate()))
        return;
    damagetold_ = true;
    Warn("%s", sound_->damage().c_str());
}
