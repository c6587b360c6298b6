// audio_source.h: the VisSource of a song held in memory: each frame's data is
// the Winamp-style spectrum and waveform (spectrum.h) at the playing position
// plus the module's latency.
#pragma once

#include "audio_clip.h"
#include "spectrum.h"
#include "vis_source.h"

class AudioSource : public VisSource {
public:
    explicit AudioSource(const AudioClip& clip) : clip_(clip) {}

    void Fill(std::uint64_t positionUs, int latencyMs, int spectrumNch, int waveformNch,
              unsigned char spectrum[2][576], unsigned char waveform[2][576]) override;

private:
    const AudioClip& clip_;
    SpectrumAnalyser analyser_;
};

// The sample frame of a clip at `rate` that plays at `us` microseconds.
std::int64_t FrameAtUs(std::uint64_t us, int rate);
