// spectrum.cpp: the Winamp-style spectrum and waveform (see spectrum.h).
//
// The FFT plan is made once with FFTW_ESTIMATE, which picks its algorithm
// without timing anything, so the same input gives the same bits on every run
// (FFTW_MEASURE may choose differently from run to run).
#include "spectrum.h"

#ifndef BX_NO_FFTW
#include <fftw3.h>
#endif

#include <cmath>
#include <new>

namespace {

// Must stay below 1 so the filter forgets its start: over kWarmupFrames, 0.99^4096 is about 1e-18.
constexpr double kPole = 0.99;
constexpr double kPi = 3.14159265358979323846;

}  // namespace

SpectrumAnalyser::SpectrumAnalyser(SpectrumFft fft) {
#ifndef BX_NO_FFTW
    if (fft == SpectrumFft::Fftw) {
        input_ = fftw_alloc_real(kFftSize);
        fftw_complex* output = fftw_alloc_complex(kFftSize / 2 + 1);
        if (input_ == nullptr || output == nullptr) throw std::bad_alloc();
        output_ = output;
        // The plan is tied to these two buffers, so Spectrum writes its samples into input_ and
        // both must live as long as the plan.
        plan_ = fftw_plan_dft_r2c_1d(kFftSize, input_, output, FFTW_ESTIMATE);
    }
#else
    (void)fft;
#endif
    // From here on small_ being set marks which FFT is in use; Transform and the destructor both
    // test it.
    if (plan_ == nullptr) {
        small_ = std::make_unique<SmallRealFft>(kFftSize);
        input_ = new double[kFftSize];
    }
    // Dividing by kFftSize, not kFftSize - 1, makes the window periodic: 0 at n = 0 and 1 at n =
    // 256.
    for (int n = 0; n < kFftSize; ++n) window_[n] = 0.5 - 0.5 * std::cos(2.0 * kPi * n / kFftSize);
}

SpectrumAnalyser::~SpectrumAnalyser() {
    // input_ came from new[] on this path and from FFTW's allocator on the other, so each needs
    // its own release.
    if (small_) {
        delete[] input_;
        return;
    }
#ifndef BX_NO_FFTW
    fftw_destroy_plan(static_cast<fftw_plan>(plan_));
    fftw_free(input_);
    fftw_free(output_);
#endif
}

void SpectrumAnalyser::Transform(double* re, double* im) {
    if (small_) {
        small_->Run(input_, re, im);
        return;
    }
#ifndef BX_NO_FFTW
    fftw_execute(static_cast<fftw_plan>(plan_));
    const fftw_complex* spectrum = static_cast<const fftw_complex*>(output_);
    for (int k = 0; k <= kFftSize / 2; ++k) {
        re[k] = spectrum[k][0];
        im[k] = spectrum[k][1];
    }
#endif
}

void SpectrumAnalyser::Spectrum(const AudioClip& clip, std::int64_t frame, int channel,
                                unsigned char out[kVisEntries]) {
    std::int64_t start = frame - kWarmupFrames;
    if (start < 0) start = 0;
    if (start > frame) start = frame;  // frame before the clip: nothing to warm up on
    double previous = 0.0, y = 0.0;
    for (std::int64_t i = start; i < frame; ++i) {
        double x = HighByte(clip.At(i, channel));
        y = x - previous + kPole * y;
        previous = x;
    }
    // Carries on with y and previous from the warm-up, so the filter has no jump at frame.
    for (int n = 0; n < kFftSize; ++n) {
        double x = HighByte(clip.At(frame + n, channel));
        y = x - previous + kPole * y;
        previous = x;
        input_[n] = y * window_[n];
    }
    double re[kFftSize / 2 + 1], im[kFftSize / 2 + 1];
    Transform(re, im);
    int bins[kFftSize / 2];
    for (int k = 0; k < kFftSize / 2; ++k) {
        // A sine of amplitude 32 centred on a bin gives about 32 * 512 / 4 = 4096 after the
        // window, so 256 here, which clamps to 255.
        double magnitude = std::hypot(re[k], im[k]) / 16.0;
        bins[k] = magnitude >= 255.0 ? 255 : static_cast<int>(std::lround(magnitude));
    }
    for (int k = 0; k < kFftSize / 2; ++k) {
        int below = bins[k > 0 ? k - 1 : 0];
        // Bins 10 then 13 give (13 + 10 + 1) / 2 = 12, followed by 13 itself.
        out[2 * k] = static_cast<unsigned char>((bins[k] + below + 1) / 2);
        out[2 * k + 1] = static_cast<unsigned char>(bins[k]);
    }
    // Must run upwards, as each entry reads the one before: 255 in entry 511 gives 127, 63, 31 and
    // reaches 0 at entry 519.
    for (int e = kFftSize; e < kVisEntries; ++e) out[e] = static_cast<unsigned char>(out[e - 1] / 2);
}

// Negative values are stored as their two's complement byte: sample -256 has high byte -1, stored
// as 255.
void ComputeWaveform(const AudioClip& clip, std::int64_t frame, int channel, unsigned char out[kVisEntries]) {
    for (int n = 0; n < kVisEntries; ++n)
        out[n] = static_cast<unsigned char>(static_cast<std::int8_t>(HighByte(clip.At(frame + n, channel))));
}
