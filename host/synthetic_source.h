// synthetic_source.h: a deterministic stand-in for music: the same position
// gives the same data on every run and machine (integer arithmetic only).
#pragma once

#include "vis_source.h"

class SyntheticSource : public VisSource {
public:
    void Fill(std::uint64_t positionMs, int latencyMs, int spectrumNch, int waveformNch,
              unsigned char spectrum[2][576], unsigned char waveform[2][576]) override;
};
