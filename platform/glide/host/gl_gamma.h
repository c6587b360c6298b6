// host/gl_gamma.h: the gamma correction of the board's video output
// (grGammaCorrectionValue). The frame buffer keeps the pixels as drawn; the
// picture handed to the presenter and copied out for the host goes through
// the gamma ramp, as the card's video lookup table sits between its frame
// buffer and the monitor.
#pragma once

#include <cstdint>

// The pixels of a buffer (rows stride_pixels apart) as the video output
// shows them: the buffer itself while the ramp is the identity, otherwise a
// corrected copy of its visible part (same stride) that stays valid until
// the next call.
const uint16_t* GL_GammaView(const uint16_t* pixels, int width, int height, int stride_pixels);

// Back to the identity ramp (grGlideInit).
void GL_ResetGamma();

// The ramp of grGammaCorrectionValue: each field to the power 1 / value
// (value > 0 and finite, checked by the caller).
void GL_SetGamma(float value);
