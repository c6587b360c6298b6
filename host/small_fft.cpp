// small_fft.cpp: the iterative radix-2 FFT of small_fft.h.
#include "small_fft.h"

#include <cmath>

namespace {

// The constructor prepares the bit-reversal order and twiddle factors once, and Run reuses them
// for each transform. Run works in buffers owned by the object, so two threads must not share one
// instance.
constexpr double kPi = 3.14159265358979323846;

}  // namespace

SmallRealFft::SmallRealFft(int size)
    : size_(size), reverse_(size), cos_(size / 2), sin_(size / 2), work_re_(size), work_im_(size) {
    int bits = 0;
    while ((1 << bits) < size) ++bits;
    for (int n = 0; n < size; ++n) {
        int r = 0;
        // Mirrors the index bits: with size 8, n = 3 (011) becomes 6 (110).
        for (int b = 0; b < bits; ++b) r |= ((n >> b) & 1) << (bits - 1 - b);
        reverse_[n] = r;
    }
    for (int k = 0; k < size / 2; ++k) {
        cos_[k] = std::cos(2.0 * kPi * k / size);
        sin_[k] = -std::sin(2.0 * kPi * k / size);
    }
}

void SmallRealFft::Run(const double* in, double* re, double* im) {
    for (int n = 0; n < size_; ++n) {
        work_re_[reverse_[n]] = in[n];
        work_im_[reverse_[n]] = 0.0;
    }
    for (int half = 1; half < size_; half *= 2) {
        // Stride through the shared twiddle table: with size 8 and half 2 it is 2, so j = 1 takes
        // entry 2, which is -i.
        const int step = size_ / (2 * half);
        for (int start = 0; start < size_; start += 2 * half)
            for (int j = 0; j < half; ++j) {
                const double wr = cos_[j * step], wi = sin_[j * step];
                const int a = start + j, b = a + half;
                const double tr = work_re_[b] * wr - work_im_[b] * wi;
                const double ti = work_re_[b] * wi + work_im_[b] * wr;
                // Element b is written first because it needs the old value of a.
                work_re_[b] = work_re_[a] - tr;
                work_im_[b] = work_im_[a] - ti;
                work_re_[a] += tr;
                work_im_[a] += ti;
            }
    }
    // Real input makes the bins above size/2 conjugates of those below, so they are not returned.
    for (int k = 0; k <= size_ / 2; ++k) {
        re[k] = work_re_[k];
        im[k] = work_im_[k];
    }
}
