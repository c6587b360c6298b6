// music_like.h: a spectrum that changes every frame as music does, for the
// scene's tests and benchmarks: a beat on the low bins, a wandering peak, a
// slope to the high bins.
#pragma once

inline void MusicLike(unsigned char* bins, int frame) {
    const int beat = (frame * 25) % 500;
    const int peak = 20 + (frame * 3) % 120;
    for (int i = 0; i < 576; ++i) {
        int v = 120 - i * 100 / 576 + (i < 24 ? (255 - beat) * (24 - i) / 48 : 0);
        const int d = i > peak ? i - peak : peak - i;
        if (d < 12) v += (12 - d) * 5;
        v += (i * 37 + frame * 11) % 17;
        bins[i] = static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}
