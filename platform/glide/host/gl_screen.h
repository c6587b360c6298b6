// host/gl_screen.h: the card's own screen, where the platform has one to show.
// On Windows it is a window of the board's (win/gl_screen.cpp); elsewhere the
// host shows the pictures through its presenter and these do nothing
// (posix/gl_screen.cpp). Internal to the Glide library.
#pragma once

#include <cstdint>

// Shows a new front buffer: width x height pixels, RGB 5-6-5, rows
// stride_pixels apart. Called at every grBufferSwap on the drawing thread.
void GL_ScreenShow(const uint16_t* pixels, int width, int height, int stride_pixels);

// Whether GL_ScreenShow shows anything (the swap then waits for the frame).
bool GL_ScreenShowsFrames();

// The screen closed (grSstWinClose, grGlideShutdown, a new grSstWinOpen).
void GL_ScreenClose();
