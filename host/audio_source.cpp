// audio_source.cpp: fills a module's spectrum and waveform from a song. A
// negative latency is taken as zero; positions past the song's end give the
// data of silence.
#include "audio_source.h"

#include <cstring>

std::int64_t FrameAtUs(std::uint64_t us, int rate) {
    const std::uint64_t r = static_cast<std::uint64_t>(rate);
    return static_cast<std::int64_t>(us / 1000000u * r + us % 1000000u * r / 1000000u);
}

void AudioSource::Fill(std::uint64_t positionUs, int latencyMs, int spectrumNch, int waveformNch,
                       unsigned char spectrum[2][576], unsigned char waveform[2][576]) {
    std::uint64_t at = positionUs + static_cast<std::uint64_t>(latencyMs > 0 ? latencyMs : 0) * 1000u;
    std::int64_t frame = FrameAtUs(at, clip_.rate);
    std::memset(spectrum, 0, 2 * kVisEntries);
    std::memset(waveform, 0, 2 * kVisEntries);
    for (int ch = 0; ch < spectrumNch && ch < 2; ++ch) analyser_.Spectrum(clip_, frame, ch, spectrum[ch]);
    for (int ch = 0; ch < waveformNch && ch < 2; ++ch) ComputeWaveform(clip_, frame, ch, waveform[ch]);
}
