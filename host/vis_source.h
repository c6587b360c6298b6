// vis_source.h: where the host gets each frame's visualisation data. The loop
// asks a VisSource to fill the module's spectrum and waveform for the playing
// position; the source is a song (a decoded audio file or the built-in demo
// song) analysed as Winamp does (audio_source.h).
#pragma once

#include <cstdint>

class VisSource {
public:
    virtual ~VisSource() = default;

    // Fills `spectrumNch` channels of spectrum and `waveformNch` of waveform
    // (each 0..2) with the data Winamp would hand over at `positionUs`
    // (microseconds into the song) plus `latencyMs`; channels not asked for
    // are set to zero.
    virtual void Fill(std::uint64_t positionUs, int latencyMs, int spectrumNch, int waveformNch,
                      unsigned char spectrum[2][576], unsigned char waveform[2][576]) = 0;
};
