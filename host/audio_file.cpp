// audio_file.cpp: libsndfile behind ReadAudioFile and WriteWavFile.
//
// Decoding reads in fixed blocks and appends, so the memory used follows what
// the file really holds, not what its header claims; a file that decodes to
// more than kMaxAudioFrames frames is refused. libsndfile converts every
// sample format (float included) to 16-bit with clipping.
#include "audio_file.h"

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
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        error = "cannot open audio file " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "cannot open audio file " + path + ": not a regular file";
        return false;
    }
    SF_INFO info{};
    SndfilePtr file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
        error = path + " is not an audio file vishost can decode: " + sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1 || info.samplerate > 768000) {
        error = path + " is not an audio file vishost can decode: " + std::to_string(info.channels) + " channels at " +
                std::to_string(info.samplerate) + " Hz";
        return false;
    }
    const int channels = info.channels;
    std::vector<short> block(static_cast<std::size_t>(kBlockFrames) * static_cast<std::size_t>(channels));
    AudioClip out;
    out.rate = info.samplerate;
    // The header's length is only a hint: reserve up to 2^24 frames (64 MB) by it.
    if (info.frames > 0) out.samples.reserve(static_cast<std::size_t>(std::min<sf_count_t>(info.frames, 1 << 24)) * 2);
    for (;;) {
        sf_count_t got = sf_readf_short(file.get(), block.data(), kBlockFrames);
        if (got <= 0) break;
        if (out.frames() + got > kMaxAudioFrames) {
            error = path + " is too long (more than " + std::to_string(kMaxAudioFrames) + " sample frames)";
            return false;
        }
        for (sf_count_t i = 0; i < got; ++i) {
            const short* frame = &block[static_cast<std::size_t>(i) * static_cast<std::size_t>(channels)];
            out.samples.push_back(frame[0]);
            out.samples.push_back(channels > 1 ? frame[1] : frame[0]);
        }
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
        error = path + " is not an audio file vishost can decode: " + sf_strerror(file.get());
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
