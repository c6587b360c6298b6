// spectrum.h: the visualisation data Winamp hands a plug-in, computed from a
// clip: for each channel, 576 spectrum entries (0..255) and 576 waveform
// samples (signed 8-bit) at a sample position.
//
// Spectrum of one channel at frame position p:
//   - the 576 samples from p on are taken and the first 512 of them used, as
//     signed 8-bit values (the high byte of the 16-bit samples);
//   - they pass a one-pole DC blocker y[n] = x[n] - x[n-1] + 0.99 y[n-1],
//     which has already run over the kWarmupFrames samples before p (from the
//     clip's start when p is closer to it), so its state depends only on the
//     audio, never on which frames were analysed before;
//   - a periodic Hann window (0.5 - 0.5 cos(2 pi n / 512)), a 512-point real
//     FFT (unnormalised: FFTW, or the small one of small_fft.h, which the web
//     build takes, having no FFTW; the two give the same entries);
//   - bins 0..255: magnitude / 16, rounded, clamped to 255;
//   - entry 2k = mean of bins k and k-1 rounded up (bin 0 stands for its own
//     "bin below"), entry 2k+1 = bin k; entries 512..575 each halve the entry
//     before them.
// Waveform: the high byte of each of the 576 samples from p on.
#pragma once

#include <cstdint>

#include <memory>

#include "audio_clip.h"
#include "small_fft.h"

constexpr int kVisEntries = 576;
constexpr int kFftSize = 512;
constexpr int kWarmupFrames = 4096;

// The FFT a SpectrumAnalyser runs; a build without FFTW (BX_NO_FFTW) has only the small one.
enum class SpectrumFft { Fftw, Small };
#ifdef BX_NO_FFTW
constexpr SpectrumFft kDefaultSpectrumFft = SpectrumFft::Small;
#else
constexpr SpectrumFft kDefaultSpectrumFft = SpectrumFft::Fftw;
#endif

class SpectrumAnalyser {
public:
    explicit SpectrumAnalyser(SpectrumFft fft = kDefaultSpectrumFft);
    ~SpectrumAnalyser();
    SpectrumAnalyser(const SpectrumAnalyser&) = delete;
    SpectrumAnalyser& operator=(const SpectrumAnalyser&) = delete;

    // The spectrum of `channel` (0 or 1) of clip at frame position `frame`.
    void Spectrum(const AudioClip& clip, std::int64_t frame, int channel, unsigned char out[kVisEntries]);

private:
    // The unnormalised transform of input_ into re and im (bins 0..kFftSize/2).
    void Transform(double* re, double* im);

    double* input_ = nullptr;
    [[maybe_unused]] void* output_ = nullptr;  // fftw_complex[kFftSize / 2 + 1]
    void* plan_ = nullptr;    // fftw_plan; null: the small FFT
    std::unique_ptr<SmallRealFft> small_;
    double window_[kFftSize];
};

// The waveform of `channel` of clip at frame position `frame`.
void ComputeWaveform(const AudioClip& clip, std::int64_t frame, int channel, unsigned char out[kVisEntries]);

// The signed 8-bit value Winamp takes of a 16-bit sample: its high byte.
inline int HighByte(std::int16_t sample) { return static_cast<std::int8_t>(static_cast<std::uint16_t>(sample) >> 8); }
