// vis_dump_file.h: reads a --vis-dump record for the host's tests.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace hosttest {

// Decodes a dump already read into memory: ParseVisDump checks the size and the magic, takes the
// header and then each fixed-size frame apart with U32, and sets ok last, so callers test ok
// before they use the rest.
struct VisDumpFrame {
    std::uint32_t index = 0;
    std::array<std::array<unsigned char, 576>, 2> spectrum{}, waveform{};
};

struct VisDump {
    bool ok = false;  // magic and whole frames
    std::uint32_t rate = 0, channels = 0, fpsnum = 0, fpsden = 0;
    std::vector<VisDumpFrame> frames;
};

// Little-endian: the loop starts at the highest byte, so E8 03 00 00 gives 1000. The caller makes
// sure that four bytes follow at.
inline std::uint32_t U32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

inline VisDump ParseVisDump(const std::string& bytes) {
    VisDump d;
    const std::size_t frame = 4 + 4 * 576;
    // The length test comes first, so the unsigned subtraction cannot wrap. A bare 24-byte header
    // passes, with no frames.
    if (bytes.size() < 24 || bytes.compare(0, 8, "VISDUMP1") != 0 || (bytes.size() - 24) % frame != 0) return d;
    d.rate = U32(bytes, 8);
    d.channels = U32(bytes, 12);
    d.fpsnum = U32(bytes, 16);
    d.fpsden = U32(bytes, 20);
    for (std::size_t at = 24; at < bytes.size(); at += frame) {
        VisDumpFrame f;
        f.index = U32(bytes, at);
        for (int ch = 0; ch < 2; ++ch) {
            std::memcpy(f.spectrum[ch].data(), bytes.data() + at + 4 + 576 * ch, 576);
            // Both spectra precede both waveforms, hence the extra 1152 (2 x 576).
            std::memcpy(f.waveform[ch].data(), bytes.data() + at + 4 + 1152 + 576 * ch, 576);
        }
        d.frames.push_back(f);
    }
    d.ok = true;
    return d;
}

// The spectrum entry with the largest value (the first of equals).
inline int PeakEntry(const std::array<unsigned char, 576>& s) {
    int best = 0;
    for (int i = 1; i < 576; ++i)
        if (s[i] > s[best]) best = i;
    return best;
}

}  // namespace hosttest
