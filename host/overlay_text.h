// overlay_text.h: what the host draws over the picture in its window, never
// into the plug-in's picture (so never into recorded output): the list of
// keys (F1) and the frames-per-second counter (F). Text is drawn with a
// built-in 3 x 5 pixel font of capital letters, digits and a little
// punctuation (lower case is shown as capitals), so no font library is needed.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

constexpr int kGlyphWidth = 3, kGlyphHeight = 5;

// The glyph of c: kGlyphHeight rows of kGlyphWidth characters, '#' lit; null
// for a character the font lacks (drawn as a space).
const char* GlyphOf(char c);

// The lines F1 shows.
const std::vector<std::string>& KeyHelpLines();

// The host's own keys in the window.
enum class WindowKey { None, Fullscreen, Help, Screenshot, FrameRate };

// What a pressed key does in the window (SDL key code and modifier state as
// plain numbers): F11 or Alt+Enter full screen, F1 the keys, F12 a
// screenshot, f or F (with no Ctrl, Alt or logo key) the frame rate;
// anything else goes to the plug-in.
WindowKey WindowKeyOf(int sdlkey, unsigned modifiers);

// The screenshot's file name for a local time and its milliseconds:
// "vishost-YYYYMMDD-HHMMSS-mmm.png".
std::string ScreenshotName(const std::tm& local, int milliseconds);
