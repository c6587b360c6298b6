// Tests of the window mode: the SDL key table and the key messages' lParam,
// and runs of vishost in a window on a virtual X display (Xvfb), skipped
// where there is none: the song's length on the sound card's clock, Winamp's
// keys stepping through songs, and a clean end when the window is closed.
// Also the host's own window keys, the overlay's font and the screenshot's
// name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "audio_file.h"
#include "host_child.h"
#include "overlay_text.h"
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

TEST(HostWindowKeys, TheHostsOwnKeysAreNotThePluginsKeys) {
    struct Case {
        SDL_Keycode key;
        unsigned mod;
        WindowKey own;
    } cases[] = {
        {SDLK_F11, 0, WindowKey::Fullscreen},   {SDLK_RETURN, KMOD_LALT, WindowKey::Fullscreen},
        {SDLK_RETURN, 0, WindowKey::None},      {SDLK_F1, 0, WindowKey::Help},
        {SDLK_F12, 0, WindowKey::Screenshot},   {SDLK_f, 0, WindowKey::FrameRate},
        {SDLK_f, KMOD_LCTRL, WindowKey::None},  {SDLK_b, 0, WindowKey::None},
        {SDLK_f, KMOD_LSHIFT, WindowKey::FrameRate}, {SDLK_f, KMOD_CAPS, WindowKey::FrameRate},
        {SDLK_f, KMOD_RALT, WindowKey::None},
        {SDLK_z, 0, WindowKey::None},           {SDLK_ESCAPE, 0, WindowKey::None},
    };
    for (const Case& c : cases) EXPECT_EQ(WindowKeyOf(c.key, c.mod), c.own) << SDL_GetKeyName(c.key) << " " << c.mod;
}

TEST(HostWindowKeys, TheKeyListCanBeDrawnAndScreenshotsAreNamedByTime) {
    for (const std::string& line : KeyHelpLines())
        for (char c : line) EXPECT_TRUE(c == ' ' || GlyphOf(c) != nullptr) << "no glyph for '" << c << "' in " << line;
    EXPECT_EQ(GlyphOf('a'), GlyphOf('A'));
    EXPECT_EQ(GlyphOf('~'), nullptr);
    std::tm t{};
    t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 18, t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 7;
    EXPECT_EQ(ScreenshotName(t, 42), "vishost-20261218-090507-042.png");
}

// A virtual X display (Xvfb) for the length of a test; display() is empty
// when Xvfb is not installed or does not start.
class VirtualDisplay {
public:
    VirtualDisplay() {
        const char* xvfb = "/usr/bin/Xvfb";
        int fds[2];
        if (access(xvfb, X_OK) != 0 || pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            std::string fd = std::to_string(fds[1]);
            execl(xvfb, xvfb, "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes the number and its newline in two writes: one read can
        // return the number alone, and a pipe closed then makes the newline's
        // write fail, on which Xvfb exits in the middle of the test. So the
        // pipe stays open until the newline has come.
        std::string number;
        char c = 0;
        while (number.size() < 16) {
            ssize_t n = read(fds[0], &c, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (c == '\n' && !number.empty()) display_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The window's environment: the virtual display, SDL's dummy sound driver
// (it plays at a sound card's pace with no card), and no leak checks for the X
// and SDL libraries' own allocations.
std::vector<std::string> WindowEnv(const VirtualDisplay& x) {
    return {"DISPLAY=" + x.display(), "WAYLAND_DISPLAY", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"};
}

TEST(HostWindowRun, PlaysTheSongInAWindowFollowingTheSoundCard) {
    VirtualDisplay x;
    if (x.display().empty()) GTEST_SKIP() << "no virtual X display (Xvfb)";
    std::string dir = hosttest::ScratchDir("host_window");
    hosttest::ChildResult r = hosttest::RunChild(dir, {"--verbose", "--plugin", hosttest::FakePlugin(), "--duration", "1.5"}, WindowEnv(x));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("mode: window\n"), std::string::npos) << "a display is there, so a window: " << r.out;
    EXPECT_NE(r.out.find("sound: dummy\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ended: end of song (0)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("quit: called\n"), std::string::npos) << r.out;
    // The song's pace, not the machine's: a busy machine that starts the window
    // late still draws frames all through the second and a half.
    EXPECT_GE(hosttest::CountOf(r.err, "fake: Render"), 5) << "frames all through the song";
}

TEST(HostWindowRun, OpensWhereTheSettingsFileSaysAndWritesItsLastPlaceBack) {
    VirtualDisplay x;
    if (x.display().empty()) GTEST_SKIP() << "no virtual X display (Xvfb)";
    std::string dir = hosttest::ScratchDir("host_window");
    std::string settings = dir + "/xdg-config/vishost/config";
    // A first run writes the default file with the size it opened at.
    hosttest::ChildResult first =
        hosttest::RunChild(dir, {"--plugin", hosttest::FakePlugin(), "--duration", "0.3"}, WindowEnv(x));
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(hosttest::ReadFile(settings).find("window-size = 640x480\n"), std::string::npos)
        << hosttest::ReadFile(settings);
    // A window placed by the file stays there (no window manager moves it),
    // and the file's other lines survive.
    std::ofstream(settings) << "# mine\nfps = 30\nwindow-size = 700x500\nwindow-position = 30,40\n";
    hosttest::ChildResult placed =
        hosttest::RunChild(dir, {"--plugin", hosttest::FakePlugin(), "--duration", "0.3"}, WindowEnv(x));
    ASSERT_EQ(placed.status, 0) << placed.err;
    EXPECT_EQ(hosttest::ReadFile(settings), "# mine\nfps = 30\nwindow-size = 700x500\nwindow-position = 30,40\n");
    // The command line overrides the file, and the new size is remembered.
    hosttest::ChildResult bigger = hosttest::RunChild(
        dir, {"--plugin", hosttest::FakePlugin(), "--duration", "0.3", "--window-size", "800x600"}, WindowEnv(x));
    ASSERT_EQ(bigger.status, 0) << bigger.err;
    EXPECT_NE(hosttest::ReadFile(settings).find("window-size = 800x600\n"), std::string::npos)
        << hosttest::ReadFile(settings);
}

TEST(HostWindowRun, KeysThePluginForwardsStepToTheNextSong) {
    VirtualDisplay x;
    if (x.display().empty()) GTEST_SKIP() << "no virtual X display (Xvfb)";
    std::string dir = hosttest::ScratchDir("host_window");
    std::string plugin = hosttest::CopyOndrel(dir);
    if (plugin.empty()) GTEST_SKIP() << "vis_ondrel.so is not built";
    for (const char* name : {"one.wav", "two.wav"}) {
        AudioClip clip;
        clip.samples.assign(2 * 44100 * 3, 0);
        std::string error;
        ASSERT_TRUE(WriteWavFile(dir + "/" + name, clip, clip.frames(), error)) << error;
    }
    hosttest::ChildResult r = hosttest::RunChild(
        dir, {"--verbose", "--plugin", plugin, "--frames", "12", "--key-at", "4:b", "one.wav", "two.wav"}, WindowEnv(x));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("mode: window\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("audio: two.wav"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("key: next (song 2/2"), std::string::npos) << r.out;
}

TEST(HostWindowRun, AMissingSoundDeviceIsOneLineWithoutTheSoundLibrarysOwn) {
    VirtualDisplay x;
    if (x.display().empty()) GTEST_SKIP() << "no virtual X display (Xvfb)";
    std::string dir = hosttest::ScratchDir("host_window");
    std::ofstream(dir + "/alsa.conf").flush();  // ALSA with no devices at all
    std::vector<std::string> env = WindowEnv(x);
    env[2] = "SDL_AUDIODRIVER=alsa";
    env.push_back("ALSA_CONFIG_PATH=" + dir + "/alsa.conf");
    hosttest::ChildResult quiet = hosttest::RunChild(dir, {"--plugin", hosttest::FakePlugin(), "--duration", "0.2"}, env);
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_TRUE(quiet.out.empty()) << "no report unless --verbose: " << quiet.out;
    EXPECT_EQ(hosttest::CountOf(quiet.err, "ALSA lib"), 0) << quiet.err;
    EXPECT_EQ(hosttest::CountOf(quiet.err, "vishost: no sound (ALSA"), 1) << quiet.err;
    EXPECT_EQ(hosttest::CountOf(quiet.err, "vishost:"), 1) << quiet.err;
    hosttest::ChildResult verbose = hosttest::RunChild(dir, {"--verbose", "--plugin", hosttest::FakePlugin(), "--duration", "0.2"}, env);
    EXPECT_GE(hosttest::CountOf(verbose.err, "ALSA lib"), 1) << "--verbose keeps the library's messages: " << verbose.err;
}

// The window keeps the display's rate (with vsync), or --fps; with
// --winamp-pacing it waits the plug-in's delayMs (5 ms for the fake one).
TEST(HostWindowRun, TheWindowKeepsItsFrameRate) {
    VirtualDisplay x;
    if (x.display().empty()) GTEST_SKIP() << "no virtual X display (Xvfb)";
    std::string dir = hosttest::ScratchDir("host_window");
    struct Case {
        std::vector<std::string> args;
        const char* says;  // in the report or the warnings
        int most;          // frames in the second at most
    } cases[] = {
        {{"--fps", "10"}, "window rate: 10 frames per second\n", 13},
        {{}, "frames per second (the display's, with vsync)\n", 1000},
        {{"--winamp-pacing", "--fps", "10"}, "--fps is not used there", 1000},
    };
    int winamp = 0;
    for (Case& c : cases) {
        std::vector<std::string> args{"--verbose", "--plugin", hosttest::FakePlugin(), "--duration", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        hosttest::ChildResult r = hosttest::RunChild(dir, args, WindowEnv(x));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
        const int frames = hosttest::CountOf(r.err, "fake: Render");
        EXPECT_LE(frames, c.most) << (c.args.empty() ? "default" : c.args[0]);
        EXPECT_GE(frames, 2) << "frames all through the second";
        winamp = frames;
    }
    EXPECT_GT(winamp, 13) << "--winamp-pacing: a frame every 5 ms plus the frame's own time, --fps aside";
}

// --scale 3 renders 1920 x 1440; on a 1280 x 1024 screen the window opens
// smaller, with the picture's shape, and the render keeps its size.
TEST(HostWindowRun, TheWindowFitsTheScreen) {
    VirtualDisplay x;
    if (x.display().empty()) GTEST_SKIP() << "no virtual X display (Xvfb)";
    std::string dir = hosttest::ScratchDir("host_window");
    hosttest::ChildResult r = hosttest::RunChild(
        dir, {"--verbose", "--plugin", hosttest::FakePlugin(), "--duration", "0.3", "--scale", "3"}, WindowEnv(x));
    ASSERT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0, pw = 0, ph = 0;
    const std::size_t at = r.out.find("window: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    ASSERT_EQ(std::sscanf(r.out.c_str() + at, "window: %dx%d for a picture of %dx%d", &w, &h, &pw, &ph), 4) << r.out;
    EXPECT_EQ(pw, 1920);
    EXPECT_EQ(ph, 1440);
    EXPECT_LE(w, 1280 - 64) << "room for the window's frame";
    EXPECT_LE(h, 1024 - 96) << "the title bar stays on the screen";
    EXPECT_NEAR(static_cast<double>(w) / h, 4.0 / 3.0, 0.01);
}

// The window's title names the song playing (by its tags).
TEST(HostWindowRun, TheWindowsTitleNamesTheSong) {
    VirtualDisplay x;
    if (x.display().empty()) GTEST_SKIP() << "no virtual X display (Xvfb)";
    if (access("/usr/bin/xwininfo", X_OK) != 0) GTEST_SKIP() << "xwininfo (x11-utils) is not installed";
    std::string dir = hosttest::ScratchDir("host_window"), look = dir + "/look";
    mkdir(look.c_str(), 0755);
    AudioClip clip;
    clip.samples.assign(2 * 44100 * 3, 0);
    std::string error;
    ASSERT_TRUE(WriteWavFile(dir + "/track 7.wav", clip, clip.frames(), error)) << error;
    pid_t pid = hosttest::StartChild(dir, {"--verbose", "--plugin", hosttest::FakePlugin(), "--duration", "2.5",
                                           "track 7.wav"}, WindowEnv(x));
    for (int i = 0; i < 200 && hosttest::ReadFile(dir + "/child.stdout").find("init: ok") == std::string::npos; ++i)
        usleep(20000);
    usleep(300000);
    hosttest::ChildResult tree =
        hosttest::RunChild(look, {"-root", "-tree", "-display", x.display()}, {}, "/usr/bin/xwininfo");
    hosttest::ChildResult r = hosttest::WaitChild(dir, pid);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("title: track 7\n"), std::string::npos) << r.out;
    EXPECT_NE(tree.out.find("\"track 7 - vishost\""), std::string::npos) << tree.out;
}

TEST(HostWindowRun, ClosingTheWindowEndsTheRunCleanly) {
    VirtualDisplay x;
    if (x.display().empty()) GTEST_SKIP() << "no virtual X display (Xvfb)";
    std::string dir = hosttest::ScratchDir("host_window");
    std::string out = dir + "/child.stdout";
    pid_t pid = fork();
    if (pid == 0) {
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open((dir + "/child.stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1);
        dup2(e, 2);
        for (const std::string& kv : WindowEnv(x)) {
            std::size_t eq = kv.find('=');
            if (eq == std::string::npos)
                unsetenv(kv.c_str());
            else
                setenv(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str(), 1);
        }
        std::string exe = std::string(BX_BIN_DIR) + "/vishost", plugin = hosttest::FakePlugin();
        execl(exe.c_str(), exe.c_str(), "--verbose", "--window", "--plugin", plugin.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Wait for the first frames, then ask the window to close the way a desktop
    // does when it is shut down (SDL turns SIGTERM into the window's quit event).
    for (int i = 0; i < 200 && hosttest::ReadFile(out).find("init: ok") == std::string::npos; ++i) usleep(50000);
    usleep(300000);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    std::string report = hosttest::ReadFile(out);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal, not by the host: " << report;
    EXPECT_EQ(WEXITSTATUS(status), 0) << report << hosttest::ReadFile(dir + "/child.stderr");
    EXPECT_NE(report.find("ended: host (0)\n"), std::string::npos) << report;
    EXPECT_NE(report.find("quit: called\n"), std::string::npos) << "the plug-in is stopped: " << report;
}

}  // namespace
