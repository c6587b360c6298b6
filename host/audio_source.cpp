// audio_source.cpp: fills a module's spectrum and waveform from a sound. A
// negative latency is taken as zero; positions past the song's end give the
// data of silence.
//
// Only the piece of the sound one frame reads is fetched: the blocker's
// warm-up before the position and the 576 samples from it. The analysis of
// that piece gives the same bytes as the analysis of the whole song, since the
// warm-up starts where the piece starts.
#include "audio_source.h"

#include <algorithm>
#include <cstring>

std::int64_t FrameAtUs(std::uint64_t us, int rate) {
    const std::uint64_t r = static_cast<std::uint64_t>(rate);
    return static_cast<std::int64_t>(us / 1000000u * r + us % 1000000u * r / 1000000u);
}

void AudioSource::Fill(std::uint64_t positionUs, int latencyMs, int spectrumNch, int waveformNch,
                       unsigned char spectrum[2][576], unsigned char waveform[2][576]) {
    std::uint64_t at = positionUs;
    if (!sound_.live()) at += static_cast<std::uint64_t>(latencyMs > 0 ? latencyMs : 0) * 1000u;
    const std::int64_t frame = FrameAtUs(at, sound_.rate());
    const std::int64_t start = std::max<std::int64_t>(0, frame - kWarmupFrames);
    std::memset(spectrum, 0, 2 * kVisEntries);
    std::memset(waveform, 0, 2 * kVisEntries);
    if (spectrumNch <= 0 && waveformNch <= 0) return;
    ReadPiece(sound_, start, frame - start + kVisEntries, piece_);
    for (int ch = 0; ch < spectrumNch && ch < 2; ++ch) analyser_.Spectrum(piece_, frame - start, ch, spectrum[ch]);
    for (int ch = 0; ch < waveformNch && ch < 2; ++ch) ComputeWaveform(piece_, frame - start, ch, waveform[ch]);
}
