// vis_dump.h: a record of the visualisation data the plug-in received, frame
// by frame (--vis-dump FILE), for tests and for other hosts to replay.
//
// The file, all numbers little-endian:
//   8 bytes  "VISDUMP1"
//   uint32   sample rate of the sound
//   uint32   channels (2)
//   uint32   frame rate numerator   } offline: fps / 1; on Winamp's clock
//   uint32   frame rate denominator } 1000 / delayMs (0 / 1 when delayMs is 0)
//   then per frame:
//     uint32  frame index (0-based)
//     576 x 2 spectrum bytes (channel 0, then channel 1)
//     576 x 2 waveform bytes (channel 0, then channel 1)
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "vis_source.h"

constexpr char kVisDumpMagic[8] = {'V', 'I', 'S', 'D', 'U', 'M', 'P', '1'};
constexpr std::size_t kVisDumpHeaderBytes = 24;
constexpr std::size_t kVisDumpFrameBytes = 4 + 4 * 576;

// A VisSource that passes another one's data through and records every frame
// it hands out. The header is written with the first frame.
class VisDumpSource : public VisSource {
public:
    VisDumpSource(VisSource& inner, std::FILE* file) : inner_(inner), file_(file) {}

    // The header's frame rate, set before the first frame.
    void SetFrameRate(std::uint32_t numerator, std::uint32_t denominator, std::uint32_t sampleRate);

    void Fill(std::uint64_t positionUs, int latencyMs, int spectrumNch, int waveformNch,
              unsigned char spectrum[2][576], unsigned char waveform[2][576]) override;

    // False once a write has failed.
    bool ok() const { return ok_; }

private:
    VisSource& inner_;
    std::FILE* file_;
    std::uint32_t numerator_ = 0, denominator_ = 1, rate_ = 44100;
    std::uint32_t frame_ = 0;
    bool header_ = false, ok_ = true;
};

// Opens (creates or truncates) the dump file; null with a one-line reason.
std::FILE* OpenVisDump(const std::string& path, std::string& error);
