// audio_output.cpp: SDL's audio queue fed half a second ahead; the playing
// position is what has left the queue minus the device's own buffer.
#include "audio_output.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>

#include "report.h"

namespace {

// Does nothing with the message; its signature must match the Handler type that
// SilenceSoundLibrary casts to.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints its own lines on standard error for every device it fails to
// find; SDL then reports the failure once, which is the line the user gets.
// The handler is set in the library SDL loads (the same handle once loaded).
void SilenceSoundLibrary() {
    if (CurrentVerbosity() == Verbosity::Verbose) return;
    // The handle is never closed, since closing it could unload the library and lose the handler
    // set below. Where ALSA is absent there is nothing to silence.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set != nullptr) set(&IgnoreAlsaMessage);
}

constexpr int kAheadMs = 500;
constexpr int kDeviceFrames = 1024;

}  // namespace

AudioOutput::~AudioOutput() {
    if (device_ != 0) {
        // What is queued is dropped, not played out: the program ends when asked.
        SDL_PauseAudioDevice(device_, 1);
        SDL_ClearQueuedAudio(device_);
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool AudioOutput::Open(std::string& error) {
    // Comes before SDL's audio start, which may already probe devices and make ALSA print.
    SilenceSoundLibrary();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound (") + SDL_GetError() + ")";
        return false;
    }
    return OpenDevice(error);
}

bool AudioOutput::OpenDevice(std::string& error) {
    SDL_AudioSpec want{}, have{};
    want.freq = sound_->rate();
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    // The last argument allows no changes, so SDL converts to whatever the card needs and the
    // queue keeps 16-bit stereo. The 4 bytes per frame in TopUp and PositionUs rely on this.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        error = std::string("no sound (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    rate_ = sound_->rate();
    // Scaled to frames at rate_, the unit of queued_, so that PositionUs can subtract it.
    devicebuffer_ = static_cast<int>(static_cast<std::int64_t>(have.samples) * rate_ / (have.freq > 0 ? have.freq : rate_));
    TopUp();
    return true;
}

const char* AudioOutput::driver() const {
    const char* name = device_ != 0 ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "none";
}

void AudioOutput::Start() {
    startticks_ = SDL_GetTicks64();
    if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

void AudioOutput::Load(Sound& sound, std::int64_t frame) {
    sound_ = &sound;
    if (device_ != 0) {
        SDL_ClearQueuedAudio(device_);
        if (sound.rate() != rate_) {
            SDL_CloseAudioDevice(device_);
            device_ = 0;
            std::string error;
            if (!OpenDevice(error)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
            else if (!paused_) SDL_PauseAudioDevice(device_, 0);
        }
    }
    rate_ = sound.rate();
    queued_ = origin_ = frame;
    // Resetting lastus_ lets the clock jump backwards here, which PositionUs otherwise prevents.
    // Frame 88200 at 44100 Hz gives 2000000.
    lastus_ = wallbaseus_ = static_cast<std::uint64_t>(frame) * 1000000u / static_cast<std::uint64_t>(rate_);
    startticks_ = SDL_GetTicks64();
    TopUp();
}

void AudioOutput::SetPaused(bool paused) {
    // A repeated resume must not reach the lines below: it would restart startticks_ without first
    // saving the elapsed time in wallbaseus_.
    if (paused == paused_) return;
    // Taken before paused_ changes, because the wall clock adds the time since startticks_ only
    // while not paused.
    if (paused) wallbaseus_ = PositionUs(0, 0);
    paused_ = paused;
    startticks_ = SDL_GetTicks64();
    if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

// Refills the queue to kAheadMs of sound: at 44100 Hz, 22050 frames. A volume change is therefore
// heard only once the samples already queued have played.
void AudioOutput::TopUp() {
    if (device_ == 0) return;
    std::int64_t waiting = SDL_GetQueuedAudioSize(device_) / 4;
    std::int64_t want = static_cast<std::int64_t>(rate_) * kAheadMs / 1000;
    if (waiting >= want) return;
    std::int64_t n = want - waiting;
    block_.resize(static_cast<std::size_t>(n) * 2);
    sound_->Read(queued_, n, block_.data());
    if (volume_ < 100)
        for (std::int16_t& v : block_) v = static_cast<std::int16_t>(v * volume_ / 100);
    // queued_ moves on only if SDL accepts the block, so after a failure the next call reads the
    // same frames again.
    if (SDL_QueueAudio(device_, block_.data(), static_cast<Uint32>(block_.size() * 2)) == 0) queued_ += n;
}

std::uint64_t AudioOutput::PositionUs(std::uint64_t, int) {
    std::uint64_t us;
    if (device_ != 0) {
        TopUp();
        // With 44100 frames queued, 22050 waiting and 1024 in the device, frame 21026 is playing,
        // or 476780 us. Just after a start the difference can fall below origin_, which then
        // holds.
        std::int64_t played = std::max(origin_, queued_ - SDL_GetQueuedAudioSize(device_) / 4 - devicebuffer_);
        us = static_cast<std::uint64_t>(played) * 1000000u / static_cast<std::uint64_t>(rate_);
    } else {
        us = wallbaseus_ + (paused_ ? 0 : (SDL_GetTicks64() - startticks_) * 1000u);
    }
    lastus_ = std::max(lastus_, us);
    return lastus_;
}

void AudioOutput::Wait(int delayMs) {
    TopUp();
    // Frames start delayMs apart: the time the frame took counts towards the wait.
    std::uint64_t now = SDL_GetTicks64();
    // With delayMs 33 and 10 ms spent on the frame, 23 ms are slept; a frame that took longer gets
    // no sleep. The first call has no earlier time and sleeps the full delay.
    std::uint64_t since = now - lastframeticks_;
    if (lastframeticks_ != 0 && since < static_cast<std::uint64_t>(delayMs))
        SDL_Delay(static_cast<Uint32>(static_cast<std::uint64_t>(delayMs) - since));
    else if (lastframeticks_ == 0)
        SDL_Delay(static_cast<Uint32>(delayMs));
    lastframeticks_ = SDL_GetTicks64();
    // Replaces what played during the sleep.
    TopUp();
}
