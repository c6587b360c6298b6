// sound.cpp: the in-memory sound and reading a piece of any sound.
#include "sound.h"

#include <algorithm>
#include <cstring>

bool ClipSound::Read(std::int64_t from, std::int64_t n, std::int16_t* out) {
    if (n <= 0) return true;
    std::memset(out, 0, static_cast<std::size_t>(n) * 4);
    // Clips the request to the song: with 100 frames, reading 30 from -10 copies frames 0 to 19
    // behind 10 silent ones. A range wholly outside leaves begin >= end and copies nothing.
    const std::int64_t begin = std::max<std::int64_t>(from, 0), end = std::min(from + n, clip_->frames());
    if (begin < end)
        std::memcpy(out + (begin - from) * 2, clip_->samples.data() + begin * 2, static_cast<std::size_t>(end - begin) * 4);
    return true;
}

// Resizes clip to exactly n frames, so n must not be negative.
bool ReadPiece(Sound& sound, std::int64_t from, std::int64_t n, AudioClip& clip) {
    clip.rate = sound.rate();
    clip.samples.resize(static_cast<std::size_t>(n) * 2);
    return sound.Read(from, n, clip.samples.data());
}
