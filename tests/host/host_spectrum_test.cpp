// Tests of the Winamp-style spectrum and waveform: the DC blocker settling,
// a pure tone's peak, clamping, the halving tail, the high byte, and the
// source's playing position with the module's latency.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>

#include "audio_source.h"
#include "sound.h"
#include "spectrum.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A clip whose left channel is f(frame) and right channel g(frame) (16-bit).
template <class F, class G>
AudioClip MakeClip(std::int64_t frames, F f, G g) {
    AudioClip clip;
    clip.rate = 44100;
    clip.samples.resize(static_cast<std::size_t>(frames) * 2);
    for (std::int64_t i = 0; i < frames; ++i) {
        clip.samples[static_cast<std::size_t>(i) * 2] = static_cast<std::int16_t>(f(i));
        clip.samples[static_cast<std::size_t>(i) * 2 + 1] = static_cast<std::int16_t>(g(i));
    }
    return clip;
}

// A sine exactly at FFT bin k whose high byte is round(a sin): 8-bit amplitude a.
AudioClip ToneAtBin(int k, double a) {
    auto tone = [=](std::int64_t i) {
        return static_cast<int>(std::lround(a * std::sin(2.0 * kPi * k * static_cast<double>(i) / kFftSize))) * 256;
    };
    return MakeClip(20000, tone, [](std::int64_t) { return 0; });
}

TEST(HostSpectrum, DcGivesZeroOnceTheBlockerHasSettled) {
    AudioClip dc = MakeClip(20000, [](std::int64_t) { return 10000; }, [](std::int64_t) { return -12345; });
    SpectrumAnalyser analyser;
    unsigned char out[kVisEntries];
    for (std::int64_t frame : {std::int64_t{kWarmupFrames}, std::int64_t{9000}, std::int64_t{15000}})
        for (int ch = 0; ch < 2; ++ch) {
            analyser.Spectrum(dc, frame, ch, out);
            for (int e = 0; e < kVisEntries; ++e) ASSERT_EQ(out[e], 0) << "frame " << frame << " entry " << e;
        }
    // At the very start the step from silence has not died away yet.
    analyser.Spectrum(dc, 0, 0, out);
    int lit = 0;
    for (int e = 0; e < kVisEntries; ++e) lit += out[e] != 0;
    EXPECT_GT(lit, 0) << "the DC step at the clip's start shows";
}

TEST(HostSpectrum, ToneAtBinKPeaksAtEntriesTwoKAndTwoKPlusOne) {
    SpectrumAnalyser analyser;
    unsigned char out[kVisEntries];
    const double a = 20.0;
    for (int k : {3, 17, 64, 100, 143, 200}) {
        analyser.Spectrum(ToneAtBin(k, a), 8000, 0, out);
        // Hann window: bin k gets a x 512 / 4, scaled by the DC blocker's gain.
        const double w = 2.0 * kPi * k / kFftSize;
        const std::complex<double> z = std::polar(1.0, -w);
        const double gain = std::abs(1.0 - z) / std::abs(1.0 - 0.99 * z);
        const double expected = a * kFftSize / 4.0 * gain / 16.0;
        EXPECT_NEAR(out[2 * k + 1], expected, 2.0) << "bin " << k;
        // Neighbours: bins k-1 and k+1 hold half, so entries 2k and 2k+2 hold three quarters.
        EXPECT_NEAR(out[2 * k], 0.75 * expected, 2.5) << "bin " << k;
        EXPECT_NEAR(out[2 * k + 2], 0.75 * expected, 2.5) << "bin " << k;
        for (int e = 0; e < kVisEntries; ++e) {
            if (e >= 2 * k - 2 && e <= 2 * k + 4) continue;
            ASSERT_LE(out[e], expected * 0.1) << "entry " << e << " far from bin " << k;
        }
    }
}

TEST(HostSpectrum, LoudBinsClampAt255) {
    SpectrumAnalyser analyser;
    unsigned char out[kVisEntries];
    analyser.Spectrum(ToneAtBin(40, 127.0), 8000, 0, out);  // about 1016 before clamping
    EXPECT_EQ(out[81], 255);
    EXPECT_EQ(out[80], 255) << "the mean of two clamped bins, not a wrapped value";
    EXPECT_GE(out[82], 250);
}

TEST(HostSpectrum, EntriesPast511HalveTheOneBefore) {
    SpectrumAnalyser analyser;
    unsigned char out[kVisEntries];
    analyser.Spectrum(ToneAtBin(255, 30.0), 8000, 0, out);
    ASSERT_NEAR(out[511], 240, 3) << "a tone in the top bin";
    for (int e = 512; e < kVisEntries; ++e) EXPECT_EQ(out[e], out[e - 1] / 2) << "entry " << e;
    EXPECT_EQ(out[519], out[511] >> 8);
    EXPECT_EQ(out[575], 0);
}

TEST(HostSpectrum, WaveformIsTheSignedHighByte) {
    const int samples[] = {0, 255, 256, -1, -256, -257, 32767, -32768, 0x7F00, 1000};
    const int expect[] = {0, 0, 1, -1, -1, -2, 127, -128, 127, 3};
    AudioClip clip = MakeClip(10, [&](std::int64_t i) { return samples[i]; }, [](std::int64_t) { return 0; });
    unsigned char out[kVisEntries];
    ComputeWaveform(clip, 0, 0, out);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(static_cast<signed char>(out[i]), expect[i]) << "sample " << samples[i];
    for (int i = 10; i < kVisEntries; ++i) ASSERT_EQ(out[i], 0) << "past the clip's end is silence";
}

TEST(HostSpectrum, SourceTakesThePositionPlusLatencyAndFillsOnlyAskedChannels) {
    AudioClip clip = MakeClip(
        100000, [](std::int64_t i) { return static_cast<int>(9000 * std::sin(i * 0.05) + 3000 * std::sin(i * 0.9)); },
        [](std::int64_t i) { return static_cast<int>(12000 * std::sin(i * 0.3)); });
    EXPECT_EQ(FrameAtUs(1025000, 44100), 45202);
    EXPECT_EQ(FrameAtUs(0, 44100), 0);
    EXPECT_EQ(FrameAtUs(3000000000000ull, 48000), 144000000000ll) << "no overflow for long positions";

    ClipSound sound(clip);
    AudioSource source(sound);
    SpectrumAnalyser analyser;
    unsigned char spectrum[2][576], waveform[2][576], expected[576];
    // Near the start the blocker warms up on fewer samples: still the same
    // bytes as the analysis of the whole clip.
    for (std::uint64_t us : {0ull, 1000ull, 50000ull, 92900ull, 93000ull}) {
        source.Fill(us, 0, 1, 0, spectrum, waveform);
        analyser.Spectrum(clip, FrameAtUs(us, 44100), 0, expected);
        EXPECT_EQ(std::memcmp(spectrum[0], expected, 576), 0) << us << " us";
    }
    std::memset(spectrum, 0xAB, sizeof spectrum);
    std::memset(waveform, 0xAB, sizeof waveform);
    source.Fill(1000000, 25, 2, 1, spectrum, waveform);
    for (int ch = 0; ch < 2; ++ch) {
        analyser.Spectrum(clip, 45202, ch, expected);
        EXPECT_EQ(std::memcmp(spectrum[ch], expected, 576), 0) << "channel " << ch << " at 1 s + 25 ms";
    }
    EXPECT_NE(std::memcmp(spectrum[0], spectrum[1], 576), 0) << "each channel has its own spectrum";
    ComputeWaveform(clip, 45202, 0, expected);
    EXPECT_EQ(std::memcmp(waveform[0], expected, 576), 0);
    for (int i = 0; i < 576; ++i) ASSERT_EQ(waveform[1][i], 0) << "waveform channel 1 was not asked for";

    // Past the end of the song: silence, so the blocker's tail dies to nothing.
    source.Fill(10000000, 25, 2, 2, spectrum, waveform);
    for (int i = 0; i < 576; ++i) ASSERT_EQ(spectrum[0][i] | spectrum[1][i] | waveform[0][i] | waveform[1][i], 0);
}

TEST(HostSpectrum, SameInputSameBitsWhateverCameBefore) {
    AudioClip clip = ToneAtBin(30, 50.0);
    SpectrumAnalyser a, b;
    unsigned char first[kVisEntries], second[kVisEntries], scratch[kVisEntries];
    a.Spectrum(clip, 7777, 0, first);
    b.Spectrum(clip, 100, 0, scratch);
    b.Spectrum(clip, 15000, 0, scratch);
    b.Spectrum(clip, 7777, 0, second);
    EXPECT_EQ(std::memcmp(first, second, kVisEntries), 0);
}

}  // namespace
