// small_fft.h: a small radix-2 FFT of real input, for builds without FFTW
// (the web build's spectrum). Double precision, unnormalised, the same
// definition as FFTW's r2c transform: X[k] = sum x[n] e^(-2 pi i k n / N).
#pragma once

#include <vector>

class SmallRealFft {
public:
    explicit SmallRealFft(int size);  // size: a power of two, at least 2

    // Bins 0..size/2 of `in` (size samples) into re and im (size/2 + 1 each).
    void Run(const double* in, double* re, double* im);

private:
    int size_;
    std::vector<int> reverse_;  // bit-reversed index of each sample
    std::vector<double> cos_, sin_;  // twiddles for k = 0..size/2-1
    std::vector<double> work_re_, work_im_;
};
