// web_player.h: the plug-in as the web page drives it, with C linkage for
// JavaScript (and for the native frame writer that the web build's frames are
// compared with). One player per process: it opens the host window, loads the
// module, keeps the audio the page plays, computes each frame's spectrum and
// waveform as vishost does, renders, and hands out the board's picture.
#pragma once

#include <stdint.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define OW_API EMSCRIPTEN_KEEPALIVE
#else
#define OW_API
#endif

extern "C" {

// Starts the plug-in (Init) with the board's thread count (0: the machine's)
// and scale (1..4); returns Init's result, -1 when the host window cannot be
// made, or -2 when a player is already open.
OW_API int ow_open(int threads, int scale);
// Stops it (Quit) and closes the host window; safe when not open.
OW_API void ow_close(void);

// The audio now playing: `frames` stereo frames of interleaved floats in
// -1..1 at `rate` frames per second, appended to what came before.
OW_API float* ow_audio_buffer(int frames);  // room for that many frames
OW_API void ow_audio_commit(int frames, int rate);
// Forgets the audio so far (a seek, a new song): the next frames see silence.
OW_API void ow_audio_reset(void);

// One frame. source 0: the spectrum and waveform of the latest audio; 1: the
// fixed test pattern of frame `pattern_frame` (the same on every build).
// Pending window messages are dispatched first. Returns 0 to go on, 1 when
// the plug-in has ended (its window closed, or Render asked to stop).
OW_API int ow_render(int source, int pattern_frame);

// The picture of the last frame: RGB 5-6-5 pixels, stride pixels a row.
OW_API const uint16_t* ow_pixels(void);
OW_API int ow_width(void);
OW_API int ow_height(void);
OW_API int ow_stride(void);
// The spectrum the last frame got (2 x 576 entries).
OW_API const unsigned char* ow_spectrum(void);

// The built-in demo song: 16-bit interleaved stereo at 44100 frames a second.
OW_API const int16_t* ow_demo_song(int* frames);

}  // extern "C"
