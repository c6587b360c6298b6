// window_output.cpp: the SDL window (see window_output.h).
//
// The picture is uploaded as RGB 5-6-5, exactly the card's pixels, and scaled
// by the renderer with linear filtering inside a letterboxed logical size. The
// window opens at twice the card's size when the desktop has room, else at
// its size; it can be resized freely.
#include "window_output.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "overlay_text.h"
#include "png_writer.h"
#include "report.h"
#include "sdl_keys.h"
#include "win32_host.h"

namespace {

// Room the desktop keeps around a window for its frame and title bar.
constexpr int kFrameWidth = 64, kFrameHeight = 96;

}  // namespace

// SDL objects go in the reverse of the order Open made them: texture, renderer, window, then the
// video subsystem. The message box hook is cleared first because it holds this object's address.
// Open's early failures leave window_ null and need nothing undone here. A renderer failure leaves
// window_ set, so the window and the subsystem are released here.
WindowOutput::~WindowOutput() {
    if (window_) Win32Host_SetMessageBoxHook(nullptr, nullptr);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (window_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A variable set to an empty string counts as unset, so DISPLAY="" with no WAYLAND_DISPLAY gives
// false. This only reads the environment and does not try to connect.
bool WindowOutput::DisplayNamed() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// Sets up video, window, renderer and the message box hook in that order, returning false with a
// reason at the first failure. width and height are the picture's size and become the logical
// size. place, when it holds a size or position, affects only the window.
bool WindowOutput::Open(const std::string& title, int width, int height, const WindowPlace& place,
                        std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    const bool sized = place.width > 0 && place.height > 0;
    int w = sized ? place.width : width, h = sized ? place.height : height;
    SDL_Rect bounds;
    // If the usable bounds cannot be read, the size stays as asked for, neither doubled nor
    // shrunk.
    if (SDL_GetDisplayUsableBounds(0, &bounds) == 0) {
        // Twice the picture when the desktop has room for it; never more than
        // the desktop holds with the window's frame (the picture is then
        // shown smaller; the render and the screenshots keep their size).
        const int roomw = bounds.w - kFrameWidth, roomh = bounds.h - kFrameHeight;
        // A 640x480 picture on a 1920x1080 desktop has 1856x984 of room, so 1280x960 fits and is
        // used. At 1366x768 the room is 1302x672, too low for 960 lines, and the window stays
        // 640x480. A size given in place is not doubled.
        if (!sized && roomw >= 2 * w && roomh >= 2 * h) {
            w *= 2;
            h *= 2;
        }
        // One factor for both sides keeps the proportions: 2000x1968 in 1856x984 of room gives
        // min(1, 0.928, 0.5) = 0.5, so 1000x984. The test for positive room keeps a tiny desktop
        // from giving a zero or negative factor.
        const double fit = std::min({1.0, static_cast<double>(roomw) / w, static_cast<double>(roomh) / h});
        if (fit < 1.0 && roomw > 0 && roomh > 0) {
            w = std::max(1, static_cast<int>(w * fit));
            h = std::max(1, static_cast<int>(h * fit));
        }
    }
    window_ = SDL_CreateWindow(title.c_str(), place.positioned ? place.x : SDL_WINDOWPOS_CENTERED,
                               place.positioned ? place.y : SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        // The destructor releases the subsystem only when window_ is set, so this path has to do
        // it itself.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // SDL reads this hint when a texture is created, so it has to be set before Show makes the
    // first one.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    SDL_RenderSetLogicalSize(renderer_, width, height);
    // Read back because the window system may grant a size other than the one asked for.
    SDL_GetWindowSize(window_, &w, &h);
    Report("window: %dx%d for a picture of %dx%d\n", w, h, width, height);
    // Show clears with whatever draw colour is current, so black set here is also the colour of
    // the letterbox bars. DrawOverlay puts it back after drawing in other colours. The clear and
    // present give a black window until the first picture arrives.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    Win32Host_SetMessageBoxHook(&WindowOutput::ShowMessageBox, this);
    return true;
}

// Static so that it can serve as a plain callback; user is the WindowOutput that Open registered.
// The icon sits in bits 4 to 7 of type, and masking with 0xF0 removes the button choice: 0x31
// becomes 0x30, MB_ICONEXCLAMATION, and shows as a warning. No icon at all shows as information.
void WindowOutput::ShowMessageBox(HWND, const char* text, const char* caption, UINT type, void* user) {
    auto* self = static_cast<WindowOutput*>(user);
    Uint32 flags = (type & 0xF0) == MB_ICONINFORMATION ? SDL_MESSAGEBOX_INFORMATION
                   : (type & 0xF0) == MB_ICONEXCLAMATION ? SDL_MESSAGEBOX_WARNING
                                                         : SDL_MESSAGEBOX_ERROR;
    if ((type & 0xF0) == 0) flags = SDL_MESSAGEBOX_INFORMATION;
    SDL_ShowSimpleMessageBox(flags, caption ? caption : "", text ? text : "", self->window_);
}

void WindowOutput::ToggleFullscreen() {
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// With no window, or in full screen, the result is a default WindowPlace with positioned not set
// here, so the desktop-filling size is never reported as the window's own.
WindowPlace WindowOutput::Place() const {
    WindowPlace place;
    if (window_ == nullptr || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return place;
    SDL_GetWindowSize(window_, &place.width, &place.height);
    SDL_GetWindowPosition(window_, &place.x, &place.y);
    place.positioned = true;
    return place;
}

// Drains SDL's whole event queue, then returns false once the user has closed the window. closed_
// is not reset here, so later calls keep returning false.
bool WindowOutput::Pump(HWND target) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT ||
            (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
            closed_ = true;
        } else if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
            bool down = e.type == SDL_KEYDOWN;
            SDL_Keycode key = e.key.keysym.sym;
            WindowKey own = WindowKeyOf(key, e.key.keysym.mod);
            if (own != WindowKey::None) {
                // Acts on the first press only, so holding a key does not flip a setting back and
                // forth. The repeats and the release are still swallowed by the continue below,
                // and the plug-in never sees half of a key stroke.
                if (down && !e.key.repeat) {
                    if (own == WindowKey::Fullscreen) ToggleFullscreen();
                    if (own == WindowKey::Help) help_ = !help_;
                    if (own == WindowKey::FrameRate) showfps_ = !showfps_;
                    if (own == WindowKey::Screenshot) screenshot_ = true;
                }
                continue;
            }
            unsigned vk = VirtualKeyOf(key);
            // Keys without a virtual key code, or with no live window to receive them, are dropped
            // and not counted in keys_.
            if (vk == 0 || target == nullptr || !IsWindow(target)) continue;
            // Posted, not sent: the message waits in the queue of the thread owning target until
            // its message loop dispatches it.
            PostMessageA(target, down ? WM_KEYDOWN : WM_KEYUP, vk, KeyMessageParam(down, e.key.repeat != 0));
            ++keys_;
        }
    }
    return !closed_;
}

// SDL reports a rate of 0 when it does not know it, so only 10 to 1000 Hz is believed and anything
// else becomes 60. A display index below zero is SDL's error result and falls back to display 0.
double WindowOutput::RefreshRate() const {
    SDL_DisplayMode mode;
    const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate >= 10 &&
        mode.refresh_rate <= 1000)
        return mode.refresh_rate;
    return 60;
}

void WindowOutput::SetVsync(bool on) {
    if (renderer_) SDL_RenderSetVSync(renderer_, on ? 1 : 0);
}

// A new notice replaces the current one and restarts its time. The steady clock keeps a change of
// the system time from stretching or cutting it. DrawOverlay shows the text only while osd_ is
// set.
void WindowOutput::Notify(const std::string& text, double seconds) {
    notice_ = text;
    noticeend_ = std::chrono::steady_clock::now() +
                 std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

void WindowOutput::SetTitle(const std::string& title) {
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

// A framewidth_ above zero is the switch that Show, DrawOverlay and SaveScreenshot test to work in
// the frame's size and not the picture's. Called before there is a renderer, it only stores the
// values, and Show applies the logical size when it makes its first texture.
void WindowOutput::SetFrame(int fw, int fh, FitMode mode) {
    framewidth_ = fw;
    frameheight_ = fh;
    fit_ = mode;
    if (renderer_) SDL_RenderSetLogicalSize(renderer_, fw, fh);
}

void WindowOutput::Show(const FrameCapture& capture) {
    if (renderer_ == nullptr) return;
    int w = capture.width(), h = capture.height();
    // The texture is kept between frames and remade only when the picture changes size. After a
    // failed creation texture_ is null, so the next Show tries again.
    if (texture_ == nullptr || w != texturewidth_ || h != textureheight_) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, w, h);
        texturewidth_ = w;
        textureheight_ = h;
        SDL_RenderSetLogicalSize(renderer_, framewidth_ > 0 ? framewidth_ : w, framewidth_ > 0 ? frameheight_ : h);
    }
    if (texture_ == nullptr) return;
    // The last argument is the row length in bytes: two per 5-6-5 pixel, so 1280 for a width of
    // 640.
    SDL_UpdateTexture(texture_, nullptr, capture.pixels565().data(), w * 2);
    SDL_RenderClear(renderer_);
    if (framewidth_ > 0) {
        const FitGeometry g = FitInto(w, h, framewidth_, frameheight_, fit_);
        const SDL_Rect source{g.source.x, g.source.y, g.source.w, g.source.h};
        const SDL_Rect target{g.target.x, g.target.y, g.target.w, g.target.h};
        SDL_RenderCopy(renderer_, texture_, &source, &target);
    } else {
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    }
    ++shown_;
    double since = std::chrono::duration<double>(std::chrono::steady_clock::now() - fpsstart_).count();
    // The rate is averaged over at least half a second so that the figure stays readable: 30
    // pictures in 0.5 s give 60. Until the next update fps_ keeps its old value.
    if (since >= 0.5) {
        fps_ = shown_ / since;
        shown_ = 0;
        fpsstart_ = std::chrono::steady_clock::now();
    }
    DrawOverlay();
    SDL_RenderPresent(renderer_);
    // Taken from the capture and not from the window, which is why the overlay drawn just above is
    // not in it.
    if (screenshot_) SaveScreenshot(capture);
}

// x and y are in logical units. Each '#' of a glyph becomes a square of scale by scale, and a
// character without a glyph still advances x, leaving a gap of one cell.
void WindowOutput::DrawText(int x, int y, int scale, const std::string& text) {
    for (char c : text) {
        if (const char* rows = GlyphOf(c))
            for (int r = 0; r < kGlyphHeight; ++r)
                for (int col = 0; col < kGlyphWidth; ++col)
                    if (rows[r * kGlyphWidth + col] == '#') {
                        SDL_Rect px{x + col * scale, y + r * scale, scale, scale};
                        SDL_RenderFillRect(renderer_, &px);
                    }
        x += (kGlyphWidth + 1) * scale;
    }
}

// The overlay lies on the window only; the card's picture (and so every
// screenshot and recording) stays as the plug-in drew it.
void WindowOutput::DrawOverlay() {
    const int scale = 2, line = (kGlyphHeight + 2) * scale;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (help_) {
        const std::vector<std::string>& lines = KeyHelpLines();
        SDL_Rect box{8, 8, 0, static_cast<int>(lines.size()) * line + 12};
        for (const std::string& l : lines)
            box.w = std::max(box.w, static_cast<int>(l.size()) * (kGlyphWidth + 1) * scale + 12);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 170);
        SDL_RenderFillRect(renderer_, &box);
        SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
        for (std::size_t i = 0; i < lines.size(); ++i) DrawText(14, 14 + static_cast<int>(i) * line, scale, lines[i]);
    }
    if (showfps_) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f FPS", fps_);
        int width = static_cast<int>(std::strlen(text)) * (kGlyphWidth + 1) * scale;
        // The box ends 6 units from the right edge: text 96 wide in a width of 640 puts it at x
        // 530 with a width of 104, up to 634.
        SDL_Rect box{(framewidth_ > 0 ? framewidth_ : texturewidth_) - width - 14, 8, width + 8, line + 6};
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 170);
        SDL_RenderFillRect(renderer_, &box);
        SDL_SetRenderDrawColor(renderer_, 255, 255, 0, 255);
        DrawText(box.x + 4, box.y + 4, scale, text);
    }
    if (osd_ && !notice_.empty() && std::chrono::steady_clock::now() < noticeend_) {
        // The line at the bottom left, in the logical size's scale.
        const int height = framewidth_ > 0 ? frameheight_ : textureheight_;
        // The text grows with the picture: 3 for 480 lines, 6 for 1080, and never below 2.
        const int big = std::max(2, height / 160);
        const int across = framewidth_ > 0 ? framewidth_ : texturewidth_;
        // At least 4, so that fits - 3 below cannot wrap around and one character remains before
        // the dots. With room for 20, a notice of 25 is cut to 17 plus "...".
        const std::size_t fits = static_cast<std::size_t>(std::max(4, (across - 24) / ((kGlyphWidth + 1) * big)));
        const std::string text = notice_.size() <= fits ? notice_ : notice_.substr(0, fits - 3) + "...";
        const int width = static_cast<int>(text.size()) * (kGlyphWidth + 1) * big;
        SDL_Rect box{8, height - (kGlyphHeight + 4) * big - 8, width + 4 * big, (kGlyphHeight + 4) * big};
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 170);
        SDL_RenderFillRect(renderer_, &box);
        SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
        DrawText(box.x + 2 * big, box.y + 2 * big, big, text);
    }
    // Show's next SDL_RenderClear uses this colour; without the reset the bars would take on the
    // overlay's last one.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
}

void WindowOutput::SaveScreenshot(const FrameCapture& capture) {
    // Cleared before any work, so a failed save is reported once and not tried again with every
    // frame.
    screenshot_ = false;
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::string name = ScreenshotName(local, ms), error;
    RgbFrame rgb;
    // With a frame set, the picture is fitted by the same mode as in the window, so the file has
    // the frame's size; otherwise it has the capture's own.
    if (framewidth_ > 0) {
        Picture565 picture, fitted;
        capture.Copy(capture.width(), capture.height(), picture);
        PictureFitter(framewidth_, frameheight_, fit_).Fit(picture, fitted);
        Rgb565ToRgb(fitted, rgb);
    } else {
        capture.ToRgb(capture.width(), capture.height(), rgb);
    }
    if (WritePng(name, rgb, error))
        Warn("screenshot saved as %s", name.c_str());
    else
        Warn("%s", error.c_str());
}
