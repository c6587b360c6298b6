// audio_file.cpp: ReadAudioFile and WriteWavFile (libsndfile).
//
// A whole song is read through the streaming decoder (sound_file.h) in fixed
// blocks, so the memory used follows what the file really holds, not what its
// header claims; a file that decodes to more than kMaxAudioFrames frames is
// refused. libsndfile converts every sample format (float included) to 16-bit
// with clipping.
#include "audio_file.h"

#include "sound_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {

constexpr sf_count_t kBlockFrames = 16384;

struct SndfileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

}  // namespace

bool ReadAudioFile(const std::string& path, AudioClip& clip, std::string& error) {
    clip = AudioClip{};
    std::unique_ptr<FileSound> sound = OpenSoundFile(path, error);
    if (!sound) return false;
    AudioClip out;
    out.rate = sound->rate();
    // The header's length is only a hint: reserve up to 2^24 frames (64 MB) by it.
    if (sound->frames() > 0) out.samples.reserve(static_cast<std::size_t>(std::min<std::int64_t>(sound->frames(), 1 << 24)) * 2);
    for (std::int64_t at = 0; sound->frames() < 0 || at < sound->frames(); at += kBlockFrames) {
        if (at > kMaxAudioFrames) {
            error = path + " is too long (more than " + std::to_string(kMaxAudioFrames) + " sample frames)";
            return false;
        }
        std::size_t old = out.samples.size();
        out.samples.resize(old + static_cast<std::size_t>(kBlockFrames) * 2);
        sound->Read(at, kBlockFrames, out.samples.data() + old);
        if (sound->frames() >= 0 && at + kBlockFrames >= sound->frames()) {
            out.samples.resize(static_cast<std::size_t>(std::max<std::int64_t>(sound->frames(), at)) * 2);
            break;
        }
    }
    if (!sound->failure().empty()) {
        error = sound->failure();
        return false;
    }
    if (out.frames() > kMaxAudioFrames) {
        error = path + " is too long (more than " + std::to_string(kMaxAudioFrames) + " sample frames)";
        return false;
    }
    if (out.frames() == 0) {
        error = path + " holds no sound (no sample frames)";
        return false;
    }
    clip = std::move(out);
    return true;
}

bool WriteWavFile(const std::string& path, const AudioClip& clip, std::int64_t frames, std::string& error) {
    ClipSound sound(std::shared_ptr<const AudioClip>(&clip, [](const AudioClip*) {}));
    return WriteWavFile(path, sound, frames, error);
}

bool WriteWavFile(const std::string& path, Sound& sound, std::int64_t frames, std::string& error) {
    SF_INFO info{};
    info.samplerate = sound.rate();
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SndfilePtr file(sf_open(path.c_str(), SFM_WRITE, &info));
    if (!file) {
        error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    std::vector<short> block;
    for (std::int64_t at = 0; at < frames; at += kBlockFrames) {
        std::int64_t n = std::min<std::int64_t>(kBlockFrames, frames - at);
        block.resize(static_cast<std::size_t>(n) * 2);
        if (!sound.Read(at, n, block.data())) {
            error = "cannot write " + path + ": " + sound.failure();
            return false;
        }
        if (sf_writef_short(file.get(), block.data(), n) != n) {
            error = "cannot write " + path + ": " + sf_strerror(file.get());
            return false;
        }
    }
    return true;
}
