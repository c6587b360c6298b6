// audio_output.h: the song played on the sound card (SDL2 audio) and the
// clock the window's frames follow: the position the card is playing. Without
// a sound device the clock is the wall clock since Start, so the pictures
// still run at the song's pace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame_clock.h"
#include "sound.h"

class AudioOutput : public FrameClock {
public:
    explicit AudioOutput(Sound& sound) : sound_(&sound), rate_(sound.rate()) {}
    ~AudioOutput() override;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the sound device, paused. False with a one-line reason; the clock
    // then runs on the wall clock.
    bool Open(std::string& error);

    // Starts the sound (and the clock).
    void Start();

    // Plays `sound` (a reader of its own) from sample frame `frame` on: the
    // queue is dropped and the clock continues from there. A sound at another
    // rate reopens the device.
    void Load(Sound& sound, std::int64_t frame);
    // Pauses or resumes the sound and the clock.
    void SetPaused(bool paused);
    // Volume in percent (0..100), applied to the samples queued from now on.
    void SetVolume(int percent) { volume_ = percent < 0 ? 0 : percent > 100 ? 100 : percent; }

    std::uint64_t PositionUs(std::uint64_t frame, int delayMs) override;
    // Sleeps so that frames start delayMs apart, keeping the sound fed.
    void Wait(int delayMs) override;

    bool playing() const { return device_ != 0; }
    const char* driver() const;  // SDL's sound driver, or "none"

private:
    void TopUp();
    bool OpenDevice(std::string& error);

    Sound* sound_;  // this output's own reader
    int rate_;      // the device's rate
    int volume_ = 100;
    bool paused_ = false;
    std::int64_t origin_ = 0;          // the frame the last Load started at
    std::uint64_t wallbaseus_ = 0;     // without a device: the position at startticks_
    std::uint32_t device_ = 0;
    int devicebuffer_ = 0;       // sample frames the device holds beyond the queue
    std::int64_t queued_ = 0;    // sample frames queued so far (silence past the clip's end)
    std::uint64_t startticks_ = 0;
    std::uint64_t lastus_ = 0;   // the clock never goes back
    std::uint64_t lastframeticks_ = 0;  // SDL ticks when the last wait ended
    std::vector<std::int16_t> block_;   // the samples being queued
};
