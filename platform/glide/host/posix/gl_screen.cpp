// host/posix/gl_screen.cpp (no screen of its own): the host shows the pictures through
// its presenter, so the card's screen has nothing to do.
#include "host/gl_screen.h"

void GL_ScreenShow(const uint16_t*, int, int, int) {}

bool GL_ScreenShowsFrames() { return false; }

void GL_ScreenClose() {}
