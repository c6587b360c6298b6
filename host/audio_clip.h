// audio_clip.h: a song held in memory as the host plays and analyses it:
// 16-bit signed stereo samples, interleaved left/right, at `rate` frames per
// second. Mono sources are stored with both channels equal. Reading outside
// the clip gives silence, so a position past the end is never out of range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct AudioClip {
    int rate = 44100;                   // sample frames per second, 1..768000
    std::vector<std::int16_t> samples;  // 2 x frames(), left then right

    std::int64_t frames() const { return static_cast<std::int64_t>(samples.size() / 2); }

    // Sample of `channel` (0 left, 1 right) at frame `frame`; 0 outside the clip.
    std::int16_t At(std::int64_t frame, int channel) const {
        if (frame < 0 || frame >= frames()) return 0;
        return samples[static_cast<std::size_t>(frame) * 2 + static_cast<std::size_t>(channel & 1)];
    }

    // Length in microseconds, rounded down.
    std::uint64_t DurationUs() const {
        return static_cast<std::uint64_t>(frames()) * 1000000u / static_cast<std::uint64_t>(rate);
    }
};
