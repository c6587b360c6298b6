// sdl_keys.cpp: the key table from SDL key codes to virtual keys.
#include "sdl_keys.h"

namespace {

// Translates SDL keys into Windows key message values: contiguous key ranges by arithmetic, the
// remaining keys by a linear search of a table. A separate function packs the key's state bits for
// the message's lParam.
struct KeyPair {
    SDL_Keycode sdl;
    unsigned vk;
};

// Left and right modifiers share a code, as do the two Enter keys, so the mapping cannot be
// reversed.
constexpr KeyPair kKeys[] = {
    {SDLK_ESCAPE, 0x1B},    {SDLK_RETURN, 0x0D},      {SDLK_KP_ENTER, 0x0D},     {SDLK_SPACE, 0x20},
    {SDLK_TAB, 0x09},       {SDLK_BACKSPACE, 0x08},   {SDLK_DELETE, 0x2E},       {SDLK_INSERT, 0x2D},
    {SDLK_HOME, 0x24},      {SDLK_END, 0x23},         {SDLK_PAGEUP, 0x21},       {SDLK_PAGEDOWN, 0x22},
    {SDLK_LEFT, 0x25},      {SDLK_UP, 0x26},          {SDLK_RIGHT, 0x27},        {SDLK_DOWN, 0x28},
    {SDLK_LSHIFT, 0x10},    {SDLK_RSHIFT, 0x10},      {SDLK_LCTRL, 0x11},        {SDLK_RCTRL, 0x11},
    {SDLK_LALT, 0x12},      {SDLK_RALT, 0x12},        {SDLK_PAUSE, 0x13},        {SDLK_CAPSLOCK, 0x14},
    {SDLK_KP_MULTIPLY, 0x6A}, {SDLK_KP_PLUS, 0x6B},   {SDLK_KP_MINUS, 0x6D},     {SDLK_KP_PERIOD, 0x6E},
    {SDLK_KP_DIVIDE, 0x6F}, {SDLK_SEMICOLON, 0xBA},   {SDLK_EQUALS, 0xBB},       {SDLK_COMMA, 0xBC},
    {SDLK_MINUS, 0xBD},     {SDLK_PERIOD, 0xBE},      {SDLK_SLASH, 0xBF},        {SDLK_BACKQUOTE, 0xC0},
    {SDLK_LEFTBRACKET, 0xDB}, {SDLK_BACKSLASH, 0xDC}, {SDLK_RIGHTBRACKET, 0xDD}, {SDLK_QUOTE, 0xDE},
};

}  // namespace

unsigned VirtualKeyOf(SDL_Keycode key) {
    // SDL letter codes are lowercase ASCII but virtual keys are uppercase: SDLK_c gives 'A' + 2 =
    // 0x43.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<unsigned>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<unsigned>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70u + static_cast<unsigned>(key - SDLK_F1);
    // SDL numbers keypad 1 to 9 ahead of keypad 0, so zero needs its own test. Keypad 5 gives 0x61
    // + 4 = 0x65.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 0x61u + static_cast<unsigned>(key - SDLK_KP_1);
    if (key == SDLK_KP_0) return 0x60;
    for (const KeyPair& k : kKeys)
        if (k.sdl == key) return k.vk;
    return 0;
}

LPARAM KeyMessageParam(bool down, bool repeat) {
    unsigned long p = 1;
    // A first press yields 0x00000001, a repeat 0x40000001 and a release 0xC0000001, whatever
    // repeat says on release.
    if (!down || repeat) p |= 1ul << 30;
    if (!down) p |= 1ul << 31;
    return static_cast<LPARAM>(p);
}
