// synthetic_source.cpp: the synthetic song. A beat every 500 ms lifts the low
// bins and decays; a peak wanders across the middle bins with a period of 4 s;
// the spectrum falls off towards the high bins; channel 1 is channel 0 shifted
// by 3 bins. The waveform is a triangle wave at the peak's pitch, scaled by the
// beat. Integer arithmetic only, so the output is the same everywhere.
#include "synthetic_source.h"

#include <cstring>

namespace {

constexpr int kBins = 576;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

unsigned char SpectrumAt(int bin, std::uint64_t t) {
    int beat = static_cast<int>(t % 500);                      // ms since the last beat
    int punch = Clamp(255 - beat, 0, 255);                     // 255 at the beat, gone after 255 ms
    int peak = 40 + static_cast<int>((t % 4000) * 200 / 4000);  // wandering peak bin, 40..239
    int base = 160 - bin * 160 / kBins;                        // slope from 160 down to 0
    int low = bin < 24 ? punch * (24 - bin) / 24 : 0;
    int distance = bin > peak ? bin - peak : peak - bin;
    int bump = distance < 16 ? (16 - distance) * 6 : 0;
    int ripple = static_cast<int>((static_cast<std::uint64_t>(bin) * 37 + t / 25) % 23);
    return static_cast<unsigned char>(Clamp(base + low + bump + ripple - 11, 0, 255));
}

unsigned char WaveAt(int sample, std::uint64_t t) {
    int period = 8 + static_cast<int>((t % 4000) * 24 / 4000);  // 8..31 samples
    int phase = sample % period;
    int tri = (phase < period / 2 ? phase : period - phase) * 254 / period - 63;  // about -63..63
    int beat = static_cast<int>(t % 500);
    int gain = 1 + (beat < 250 ? 1 : 0);
    return static_cast<unsigned char>(static_cast<signed char>(Clamp(tri * gain, -127, 127)));
}

}  // namespace

void SyntheticSource::Fill(std::uint64_t positionMs, int latencyMs, int spectrumNch, int waveformNch,
                           unsigned char spectrum[2][576], unsigned char waveform[2][576]) {
    std::uint64_t t = positionMs + static_cast<std::uint64_t>(latencyMs > 0 ? latencyMs : 0);
    std::memset(spectrum, 0, 2 * kBins);
    std::memset(waveform, 0, 2 * kBins);
    for (int ch = 0; ch < spectrumNch && ch < 2; ++ch)
        for (int bin = 0; bin < kBins; ++bin) spectrum[ch][bin] = SpectrumAt(bin + ch * 3, t);
    for (int ch = 0; ch < waveformNch && ch < 2; ++ch)
        for (int s = 0; s < kBins; ++s) waveform[ch][s] = WaveAt(s + ch * 5, t);
}
