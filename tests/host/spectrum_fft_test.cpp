// The small FFT the web build's spectrum runs, against FFTW: on a table of
// signals the spectrum entries of the two are the same, and the small FFT's
// bins match a direct sum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "small_fft.h"
#include "spectrum.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Each function takes the frame number and gives that channel's sample. The value must already lie
// within -32768..32767, because Make narrows it without clamping.
struct Signal {
    std::string name;
    std::function<double(std::int64_t)> left, right;  // 16-bit sample values
};

// Bounds a sum of waves to the 16-bit range before Make narrows it; a value inside the range
// passes through unchanged.
double Clip16(double v) { return v > 32767.0 ? 32767.0 : v < -32768.0 ? -32768.0 : v; }

// A reproducible noise in -1..1.
double Noise(std::int64_t i) {
    // Unsigned arithmetic wraps modulo 2^32, so the hash is well defined and gives the same
    // sequence on each run and platform.
    std::uint32_t x = static_cast<std::uint32_t>(i) * 2654435761u + 12345u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    // The low 16 bits are spread over the range: 0 gives -1, and 65535 / 32767.5 - 1 gives 1.
    return (x & 0xFFFF) / 32767.5 - 1.0;
}

std::vector<Signal> Signals() {
    return {
        {"silence", [](std::int64_t) { return 0.0; }, [](std::int64_t) { return 0.0; }},
        {"dc", [](std::int64_t) { return 12000.0; }, [](std::int64_t) { return -32768.0; }},
        {"impulse train", [](std::int64_t i) { return i % 441 == 0 ? 32767.0 : 0.0; },
         [](std::int64_t i) { return i % 97 == 0 ? -20000.0 : 0.0; }},
        {"tone 440 Hz", [](std::int64_t i) { return 20000.0 * std::sin(2 * kPi * 440.0 * i / 44100.0); },
         [](std::int64_t i) { return 3000.0 * std::sin(2 * kPi * 440.0 * i / 44100.0); }},
        {"tones on bins",
         [](std::int64_t i) { return 9000.0 * (std::sin(2 * kPi * 5 * i / 512.0) + std::sin(2 * kPi * 130 * i / 512.0)); },
         [](std::int64_t i) { return 16000.0 * std::cos(2 * kPi * 255 * i / 512.0); }},
        {"sweep", [](std::int64_t i) { const double t = i / 44100.0; return 25000.0 * std::sin(2 * kPi * (50.0 + 4000.0 * t) * t); },
         [](std::int64_t i) { const double t = i / 44100.0; return 8000.0 * std::sin(2 * kPi * (9000.0 - 3000.0 * t) * t); }},
        {"square 100 Hz", [](std::int64_t i) { return (i / 220) % 2 ? 30000.0 : -30000.0; },
         [](std::int64_t i) { return (i / 31) % 2 ? 1000.0 : -1000.0; }},
        {"clipped chord",
         [](std::int64_t i) {
             // The two sines can add up to nearly 2, so the sum approaches 120000 and its peaks
             // are cut flat at the 16-bit limits.
             return Clip16(60000.0 * (std::sin(2 * kPi * 220.0 * i / 44100.0) + std::sin(2 * kPi * 277.2 * i / 44100.0)));
         },
         [](std::int64_t i) { return Clip16(50000.0 * std::sin(2 * kPi * 330.0 * i / 44100.0)); }},
        {"noise", [](std::int64_t i) { return 32000.0 * Noise(i); }, [](std::int64_t i) { return 800.0 * Noise(i + 99991); }},
        {"music-like",
         [](std::int64_t i) {
             // beat is the time since the last half second, so the 60 Hz envelope starts at 1
             // every 22050 frames and has decayed to exp(-9), about 0.0001, before the next one.
             const double t = i / 44100.0, beat = std::fmod(t, 0.5);
             return Clip16(14000.0 * std::exp(-beat * 18.0) * std::sin(2 * kPi * 60.0 * t) +
                           5000.0 * std::sin(2 * kPi * 523.25 * t) + 2500.0 * Noise(i) * std::exp(-std::fmod(t, 0.25) * 40.0));
         },
         [](std::int64_t i) { return 7000.0 * std::sin(2 * kPi * 1318.5 * i / 44100.0) * std::sin(2 * kPi * 0.7 * i / 44100.0); }},
    };
}

// Renders a signal as interleaved stereo: frame i fills samples 2i (left) and 2i + 1 (right), so
// 30000 frames need 60000 samples.
AudioClip Make(const Signal& s, std::int64_t frames) {
    AudioClip clip;
    clip.samples.resize(static_cast<std::size_t>(frames) * 2);
    for (std::int64_t i = 0; i < frames; ++i) {
        clip.samples[static_cast<std::size_t>(i) * 2] = static_cast<std::int16_t>(std::lround(s.left(i)));
        clip.samples[static_cast<std::size_t>(i) * 2 + 1] = static_cast<std::int16_t>(std::lround(s.right(i)));
    }
    return clip;
}

TEST(SpectrumFft, SmallFftGivesFftwsEntriesOnEverySignal) {
    // One analyser of each kind serves the whole table, so the results must also agree when an
    // analyser is reused for another clip.
    SpectrumAnalyser fftw(SpectrumFft::Fftw), small(SpectrumFft::Small);
    for (const Signal& s : Signals()) {
        const AudioClip clip = Make(s, 30000);
        int compared = 0;
        // The starts are 0, 1103, ... 28678, which is 27 positions; the last one still has 1322
        // frames of the clip ahead of it.
        for (std::int64_t frame = 0; frame < 29000; frame += 1103)
            for (int ch = 0; ch < 2; ++ch) {
                unsigned char a[kVisEntries], b[kVisEntries];
                fftw.Spectrum(clip, frame, ch, a);
                small.Spectrum(clip, frame, ch, b);
                // Entries are compared for exact equality, and the first difference ends the whole
                // test.
                for (int e = 0; e < kVisEntries; ++e)
                    ASSERT_EQ(a[e], b[e]) << s.name << ", frame " << frame << ", channel " << ch << ", entry " << e;
                ++compared;
            }
        // 27 positions times 2 channels make 54 comparisons; the check keeps a changed loop from
        // passing with little or nothing compared.
        EXPECT_GT(compared, 40) << s.name;
    }
}

TEST(SpectrumFft, BinsMatchADirectSum) {
    for (int size : {2, 8, 64, 512}) {
        SmallRealFft fft(size);
        // Real input of length N has N / 2 + 1 distinct bins, 257 for 512 and 2 for the smallest
        // size; the others are their complex conjugates.
        std::vector<double> in(size), re(size / 2 + 1), im(size / 2 + 1);
        for (int n = 0; n < size; ++n) in[n] = 1000.0 * Noise(n + size);
        fft.Run(in.data(), re.data(), im.data());
        for (int k = 0; k <= size / 2; ++k) {
            double sr = 0.0, si = 0.0;
            for (int n = 0; n < size; ++n) {
                sr += in[n] * std::cos(2 * kPi * k * n / size);
                // The minus sign belongs to the forward transform, exp(-2 pi i k n / N). Neither
                // sum is divided by N, so Run must return unscaled bins.
                si -= in[n] * std::sin(2 * kPi * k * n / size);
            }
            // Bin magnitudes and rounding errors grow with the number of terms, so the tolerance
            // does too: 2e-7 for size 2, 5.12e-5 for size 512.
            EXPECT_NEAR(re[k], sr, 1e-7 * size) << "size " << size << " bin " << k;
            EXPECT_NEAR(im[k], si, 1e-7 * size) << "size " << size << " bin " << k;
        }
    }
}

}  // namespace
