// base/gl_limits.h: the fixed sizes of the board that the frame buffer, the
// texture unit and the span routines are laid out by: the frame-buffer row
// length, the span routine's block of pixels, the texture bank and the guard
// after the texture memory. Plain constants; nothing else.
#pragma once

#include <cstdint>

constexpr int GL_ROW_PIXELS = 1024;               // frame-buffer row length in pixels
constexpr int GL_BLOCK = 8;                        // pixels a span routine processes stage by stage
constexpr uint32_t GL_TMU_BANK = 2u * 1024 * 1024; // a texture must lie in one 2 MB bank
constexpr uint32_t GL_TMU_GUARD = 256u * 1024;     // zero bytes after the TMU memory, so a
                                                  // texture that starts inside the memory
                                                  // is always read inside the array
