// window_output.h: the host's window on the user's screen (SDL2): the card's
// screen scaled to the window with its aspect ratio kept, F11 or Alt+Enter
// toggling full screen, F1 the list of keys over the picture, F the frames
// per second, F12 a screenshot of the plug-in's picture (a PNG named by the
// time, in the current folder), and every other key forwarded to the
// plug-in's window as WM_KEYDOWN / WM_KEYUP (so Escape closes the plug-in as
// in Winamp, and key releases come back to the host as Winamp's keys). Closing
// the window asks the host to stop. While it is open, the plug-in's message
// boxes are also shown over it (and wait for OK, as on Windows).
#pragma once

#include <chrono>
#include <string>

#include <windows.h>

#include "frame_capture.h"
#include "options.h"
#include "frame_fit.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

class WindowOutput {
public:
    WindowOutput() = default;
    ~WindowOutput();
    WindowOutput(const WindowOutput&) = delete;
    WindowOutput& operator=(const WindowOutput&) = delete;

    // True when a display is named by DISPLAY or WAYLAND_DISPLAY.
    static bool DisplayNamed();

    // Opens the window for a picture of width x height, of the size and at
    // the place `place` asks for where it does. False with a one-line reason.
    bool Open(const std::string& title, int width, int height, const WindowPlace& place, std::string& error);

    // The display's refresh rate (60 when it does not say).
    double RefreshRate() const;
    // Presents wait for the display's refresh (true) or not.
    void SetVsync(bool on);

    // A line shown over the picture for `seconds` (the song's title, what a
    // key did), unless the on-screen display is off (--no-osd).
    void Notify(const std::string& text, double seconds);
    void SetOsd(bool on) { osd_ = on; }
    // The window's title.
    void SetTitle(const std::string& title);

    // Shows the picture fitted into a frame of fw x fh (--size, --fit), as
    // the offline outputs do; screenshots get that frame too.
    void SetFrame(int fw, int fh, FitMode mode);

    // The window's size and position now; none (width 0) in full screen.
    WindowPlace Place() const;

    // Handles the pending window events; key events go to `target` (if it is
    // a window). False once the user has closed the window.
    bool Pump(HWND target);

    // Shows the card's latest picture.
    void Show(const FrameCapture& capture);

    unsigned keys() const { return keys_; }  // key events forwarded

private:
    void ToggleFullscreen();
    void DrawOverlay();
    void DrawText(int x, int y, int scale, const std::string& text);
    void SaveScreenshot(const FrameCapture& capture);
    static void ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type, void* user);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texturewidth_ = 0, textureheight_ = 0;
    int framewidth_ = 0, frameheight_ = 0;  // 0: the picture's own size
    FitMode fit_ = FitMode::Pad;
    bool closed_ = false;
    unsigned keys_ = 0;
    bool help_ = false, showfps_ = false, screenshot_ = false;
    bool osd_ = true;
    std::string notice_;  // the line shown until noticeend_
    std::chrono::steady_clock::time_point noticeend_{};
    unsigned shown_ = 0;  // pictures shown since fpsstart_
    double fps_ = 0;
    std::chrono::steady_clock::time_point fpsstart_ = std::chrono::steady_clock::now();
};
