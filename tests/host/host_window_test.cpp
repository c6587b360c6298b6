// Tests of the window mode: the SDL key table and the key messages' lParam,
// and a smoke run of vishost in a window on a virtual X display (xvfb-run),
// skipped where there is none.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "host_child.h"
#include "sdl_keys.h"

namespace {

TEST(HostWindowKeys, SdlKeysBecomeVirtualKeys) {
    struct Case {
        SDL_Keycode sdl;
        unsigned vk;
    } cases[] = {
        {SDLK_ESCAPE, 0x1B}, {SDLK_a, 'A'},       {SDLK_z, 'Z'},        {SDLK_0, '0'},      {SDLK_9, '9'},
        {SDLK_SPACE, 0x20},  {SDLK_RETURN, 0x0D}, {SDLK_LEFT, 0x25},    {SDLK_DOWN, 0x28},  {SDLK_F1, 0x70},
        {SDLK_F12, 0x7B},    {SDLK_KP_0, 0x60},   {SDLK_KP_9, 0x69},    {SDLK_RSHIFT, 0x10}, {SDLK_COMMA, 0xBC},
        {SDLK_UNKNOWN, 0},   {SDLK_MUTE, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(VirtualKeyOf(c.sdl), c.vk) << SDL_GetKeyName(c.sdl);
    EXPECT_EQ(KeyMessageParam(true, false), 0x00000001);
    EXPECT_EQ(KeyMessageParam(true, true), 0x40000001);
    EXPECT_EQ(static_cast<unsigned long>(KeyMessageParam(false, false)), 0xC0000001ul);
}

TEST(HostWindowRun, PlaysTheSongInAWindowOnAVirtualDisplay) {
    const char* xvfb = "/usr/bin/xvfb-run";
    if (access(xvfb, X_OK) != 0) GTEST_SKIP() << "xvfb-run is not installed";
    std::string dir = hosttest::ScratchDir("host_window");
    // SDL's dummy sound driver plays the song at the sound card's pace with no card;
    // leak checks stay off for the X and SDL libraries' own allocations.
    hosttest::ChildResult r = hosttest::RunChild(
        dir, {"-a", std::string(BX_BIN_DIR) + "/vishost", "--plugin", hosttest::FakePlugin(), "--window", "--duration",
              "0.5"},
        {"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"}, xvfb);
    if (r.err.find("xvfb-run: error") != std::string::npos) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("mode: window\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("sound: dummy\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ended: end of song (0)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("quit: called\n"), std::string::npos) << r.out;
    EXPECT_GE(hosttest::CountOf(r.err, "fake: Render"), 20) << "about one frame per 5 ms delay over half a second";
}

}  // namespace
