// sound.h: the sound a run plays and analyses, read by position: 16-bit
// stereo sample frames, interleaved left/right, at rate() frames per second.
// Three kinds stand behind it: a song held in memory (ClipSound: the demo
// song, tests), an audio file decoded while it plays (sound_file.h) and the
// live capture of a sound server's source (pulse_capture.h).
//
// Each consumer (the spectrum, the sound card, a video's sound track) holds
// its own reader, made by Reopen, so a reader is used by one thread and reads
// mostly forwards.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "audio_clip.h"

class Sound {
public:
    virtual ~Sound() = default;

    virtual int rate() const = 0;

    // Length in sample frames; -1 while it is not known (a live capture).
    virtual std::int64_t frames() const = 0;

    // A live capture: the newest samples are the present, nothing lies ahead.
    virtual bool live() const { return false; }

    // Copies frames [from, from + n) into out (2 n values); silence outside
    // the sound. A live capture waits until they have been captured. False
    // once the sound cannot be read any more (failure() says why); out then
    // holds silence where nothing could be read.
    virtual bool Read(std::int64_t from, std::int64_t n, std::int16_t* out) = 0;

    // A new reader of the same sound; null with a one-line reason.
    virtual std::unique_ptr<Sound> Reopen(std::string& error) = 0;

    // Why Read failed; empty while it has not.
    const std::string& failure() const { return failure_; }

    // A song whose data is damaged: what is wrong (naming the file and the
    // time) and the sample frame where its sound stops; empty and -1 while
    // no read has met damage. Past that frame Read gives silence.
    virtual const std::string& damage() const { return damage_; }
    virtual std::int64_t damagedAt() const { return damagedat_; }

    // Length in microseconds, rounded down; 0 when unknown.
    std::uint64_t DurationUs() const {
        std::int64_t n = frames();
        return n > 0 ? static_cast<std::uint64_t>(n) * 1000000u / static_cast<std::uint64_t>(rate()) : 0;
    }

protected:
    std::string failure_;
    std::string damage_;
    std::int64_t damagedat_ = -1;
};

// A song held in memory; readers share the clip.
class ClipSound : public Sound {
public:
    explicit ClipSound(std::shared_ptr<const AudioClip> clip) : clip_(std::move(clip)) {}
    explicit ClipSound(AudioClip clip) : clip_(std::make_shared<const AudioClip>(std::move(clip))) {}

    int rate() const override { return clip_->rate; }
    std::int64_t frames() const override { return clip_->frames(); }
    bool Read(std::int64_t from, std::int64_t n, std::int16_t* out) override;
    std::unique_ptr<Sound> Reopen(std::string&) override { return std::make_unique<ClipSound>(clip_); }

private:
    std::shared_ptr<const AudioClip> clip_;
};

// A sound from frame `offset` of another on (--start): frame 0 here is frame
// `offset` there; reads before 0 still see what lies before the offset.
class ShiftedSound : public Sound {
public:
    ShiftedSound(std::unique_ptr<Sound> inner, std::int64_t offset) : inner_(std::move(inner)), offset_(offset) {}
    int rate() const override { return inner_->rate(); }
    std::int64_t frames() const override {
        std::int64_t n = inner_->frames();
        return n < 0 ? -1 : n > offset_ ? n - offset_ : 0;
    }
    bool live() const override { return inner_->live(); }
    bool Read(std::int64_t from, std::int64_t n, std::int16_t* out) override {
        bool ok = inner_->Read(from + offset_, n, out);
        if (!ok) failure_ = inner_->failure();
        return ok;
    }
    std::unique_ptr<Sound> Reopen(std::string& error) override {
        std::unique_ptr<Sound> other = inner_->Reopen(error);
        return other ? std::make_unique<ShiftedSound>(std::move(other), offset_) : nullptr;
    }
    const std::string& damage() const override { return inner_->damage(); }
    std::int64_t damagedAt() const override {
        const std::int64_t at = inner_->damagedAt();
        return at < 0 ? -1 : std::max<std::int64_t>(at - offset_, 0);
    }

private:
    std::unique_ptr<Sound> inner_;
    std::int64_t offset_;
};

// Reads frames [from, from + n) of sound into clip (clip.rate set to the
// sound's): the piece of the sound the analysis of one frame needs.
bool ReadPiece(Sound& sound, std::int64_t from, std::int64_t n, AudioClip& clip);
