// host/gl_host.h: the board's side of the host extension (glide_host.h): the
// configuration as the library reads it, the call trace, the misuse record
// and the presenter. Internal to the Glide library.
//
// Trace lines are formatted only when tracing is on: callers test
// GL_Tracing() first. GL_TraceLine takes a printf format and appends one line.
#pragma once

#include <glide.h>
#include <glide_host.h>

#include <cstdint>

// The current configuration (environment first, then GH_SetConfig).
const GH_Config& GL_Config();
// GH_SetConfig's and GH_ResetConfig's change of it (the callers rebuild
// what depends on it).
void GL_SetConfig(const GH_Config& config);
void GL_ResetConfig();

bool GL_Tracing();
void GL_TraceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Small fixed-size texts for trace arguments.
struct GLArgText {
    char text[96];
};
GLArgText GL_VertexText(const GrVertex* v);
GLArgText GL_TexInfoText(const GrTexInfo* info);
GLArgText GL_PointerText(const void* p);

// Records a refused or corrected call as "function: reason".
void GL_Error(const char* function, const char* reason);

// Whether a swap shows its frame to anyone (a presenter, the card's own screen).
bool GL_SwapShowsFrame();

// Hands the new front buffer to the host's presenter, if one is set.
void GL_Present(const uint16_t* pixels, int width, int height, int stride_pixels);
