// host/win/gl_expand565.h: the card's 5-6-5 pixels widened to the 8-8-8 rows
// (X8R8G8B8) the Windows screen blits (gl_screen.cpp); on its own so that the
// tests of every build check it.
#pragma once

#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// RGB 5-6-5 to 8-8-8, each channel's top bits repeated below it; eight
// pixels at a time in SSE2 registers.
inline void GL_Expand565Row(uint32_t* out, const uint16_t* in, int width)
{
    int x = 0;
#ifdef __SSE2__
    for (; x + 8 <= width; x += 8) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        const __m128i r5 = _mm_srli_epi16(p, 11);
        const __m128i g6 = _mm_and_si128(_mm_srli_epi16(p, 5), _mm_set1_epi16(63));
        const __m128i b5 = _mm_and_si128(p, _mm_set1_epi16(31));
        const __m128i r = _mm_or_si128(_mm_slli_epi16(r5, 3), _mm_srli_epi16(r5, 2));
        const __m128i g = _mm_or_si128(_mm_slli_epi16(g6, 2), _mm_srli_epi16(g6, 4));
        const __m128i b = _mm_or_si128(_mm_slli_epi16(b5, 3), _mm_srli_epi16(b5, 2));
        const __m128i gb = _mm_or_si128(_mm_slli_epi16(g, 8), b);   // per pixel: g << 8 | b, then r above it
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi16(gb, r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), _mm_unpackhi_epi16(gb, r));
    }
#endif
    for (; x < width; ++x) {
        const uint32_t p = in[x];
        const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        out[x] = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
    }
}
