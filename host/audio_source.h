// audio_source.h: the VisSource of a sound: each frame's data is the
// Winamp-style spectrum and waveform (spectrum.h) at the playing position plus
// the module's latency. A live capture has nothing ahead of the present, so
// there the latency is not added: the data is the newest the clock allows.
#pragma once

#include "sound.h"
#include "spectrum.h"
#include "vis_source.h"

class AudioSource : public VisSource {
public:
    explicit AudioSource(Sound& sound) : sound_(sound) {}

    void Fill(std::uint64_t positionUs, int latencyMs, int spectrumNch, int waveformNch,
              unsigned char spectrum[2][576], unsigned char waveform[2][576]) override;

private:
    Sound& sound_;
    SpectrumAnalyser analyser_;
    AudioClip piece_;  // the samples one frame's analysis reads
};

// The sample frame of a clip at `rate` that plays at `us` microseconds.
std::int64_t FrameAtUs(std::uint64_t us, int rate);
