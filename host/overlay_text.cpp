// overlay_text.cpp: the overlay's font, key list and window keys (see
// overlay_text.h).
#include "overlay_text.h"

#include <SDL.h>

#include <cctype>
#include <cstdio>

namespace {

// Holds the overlay's fixed data and small lookups: glyph shapes, the help lines, the host's
// window keys and screenshot names. The functions do not depend on each other or on call order,
// and nothing here draws or acts on a key; the caller does that with the result. The tables are
// constant once built, so returned pointers and references stay valid for the whole run.
struct Glyph {
    char c;
    const char* rows;  // 5 rows of 3
};

// Rows are stored one after another, so the pixel in column x of row y is rows[y * kGlyphWidth +
// x]. Each string must keep 15 characters. Letters are entered as capitals only, because GlyphOf
// looks up the upper-case form.
constexpr Glyph kFont[] = {
    {'A', ".#.#.#####.##.#"}, {'B', "##.#.###.#.###."}, {'C', ".###..#..#...##"}, {'D', "##.#.##.##.###."},
    {'E', "####..####..###"}, {'F', "####..####..#.."}, {'G', ".###..#.##.#.##"}, {'H', "#.##.#####.##.#"},
    {'I', "###.#..#..#.###"}, {'J', "..#..#..##.#.#."}, {'K', "#.##.###.#.##.#"}, {'L', "#..#..#..#..###"},
    {'M', "#.########.##.#"}, {'N', "##.#.##.##.##.#"}, {'O', ".#.#.##.##.#.#."}, {'P', "##.#.###.#..#.."},
    {'Q', ".#.#.##.##.#..#"}, {'R', "##.#.###.#.##.#"}, {'S', ".###..###..###."}, {'T', "###.#..#..#..#."},
    {'U', "#.##.##.##.####"}, {'V', "#.##.##.##.#.#."}, {'W', "#.##.########.#"}, {'X', "#.##.#.#.#.##.#"},
    {'Y', "#.##.#.#..#..#."}, {'Z', "###..#.#.#..###"}, {'0', "####.##.##.####"}, {'1', ".#.##..#..#.###"},
    {'2', "###..#####..###"}, {'3', "###..####..####"}, {'4', "#.##.####..#..#"}, {'5', "####..###..####"},
    {'6', "####..####.####"}, {'7', "###..#..#..#..#"}, {'8', "####.#####.####"}, {'9', "####.####..####"},
    {':', "....#.....#...."}, {'.', "............#.."}, {',', "..........#.#.."}, {'-', "......###......"},
    {'+', "....#.###.#...."}, {'/', "..#..#.#.#..#.."}, {'(', ".#.#..#..#...#."}, {')', ".#...#..#..#.#."},
    {'%', "#.#..#.#.#..#.#"}, {'=', "...###...###..."}, {'\'', ".#..#.........."}, {'!', ".#..#..#.....#."},
};

}  // namespace

const char* GlyphOf(char c) {
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : kFont)
        if (g.c == upper) return g.rows;
    return nullptr;
}

const std::vector<std::string>& KeyHelpLines() {
    // Built at the first call. The text is separate from the code that handles the keys
    // (WindowKeyOf here, ActionOfKey in player.cpp), so a changed key has to be changed here too.
    static const std::vector<std::string> lines = {
        "Z  previous song",   "X  play",           "C  pause",          "V  stop",
        "B  next song",       "LEFT, RIGHT  seek 5 s", "UP, DOWN  volume", "F  frames per second",
        "F11  full screen",   "F12  screenshot",   "ESC  stop the plug-in", "F1  hide this list",
    };
    return lines;
}

WindowKey WindowKeyOf(int sdlkey, unsigned modifiers) {
    const bool alt = (modifiers & KMOD_ALT) != 0;
    // Enter counts only with Alt, left or right; without it the key falls through to None and
    // stays the plug-in's.
    if (sdlkey == SDLK_F11 || (alt && (sdlkey == SDLK_RETURN || sdlkey == SDLK_KP_ENTER))) return WindowKey::Fullscreen;
    if (sdlkey == SDLK_F1) return WindowKey::Help;
    if (sdlkey == SDLK_F12) return WindowKey::Screenshot;
    // f and F (Shift or Caps Lock) alike; with Ctrl, Alt or the logo key it is the plug-in's.
    if (sdlkey == SDLK_f && (modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0) return WindowKey::FrameRate;
    return WindowKey::None;
}

std::string ScreenshotName(const std::tm& t, int milliseconds) {
    char name[64];
    // tm_year counts from 1900 and tm_mon from 0, so month 2 prints as 03. Zero padding makes
    // names sort by time, and the remainder keeps the last field at three digits: 1045 gives 045.
    std::snprintf(name, sizeof name, "vishost-%04d%02d%02d-%02d%02d%02d-%03d.png", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, milliseconds % 1000);
    return name;
}
