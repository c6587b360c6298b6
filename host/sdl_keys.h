// sdl_keys.h: SDL key events as the Win32 key messages a plug-in's window gets.
#pragma once

#include <SDL.h>

#include <windows.h>

// The Windows virtual-key code of an SDL key, or 0 for keys without one.
unsigned VirtualKeyOf(SDL_Keycode key);

// lParam of WM_KEYDOWN / WM_KEYUP as Windows builds it: repeat count 1, bit 30
// set for a key that was already down (auto-repeat, and every key-up), bit 31
// set for key-up. The scan code field (bits 16-23) stays 0.
LPARAM KeyMessageParam(bool down, bool repeat);
