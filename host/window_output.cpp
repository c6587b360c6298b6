// window_output.cpp: the SDL window (see window_output.h).
//
// The picture is uploaded as RGB 5-6-5, exactly the card's pixels, and scaled
// by the renderer with linear filtering inside a letterboxed logical size. The
// window opens at twice the card's size when the desktop has room, else at
// its size; it can be resized freely.
#include "window_output.h"

#include <SDL.h>

#include <cstdlib>

#include "sdl_keys.h"
#include "win32_host.h"

WindowOutput::~WindowOutput() {
    if (window_) Win32Host_SetMessageBoxHook(nullptr, nullptr);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (window_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowOutput::DisplayNamed() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

bool WindowOutput::Open(const std::string& title, int width, int height, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    int scale = 1;
    SDL_Rect bounds;
    if (SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w >= 2 * width + 64 && bounds.h >= 2 * height + 96)
        scale = 2;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * scale,
                               height * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    SDL_RenderSetLogicalSize(renderer_, width, height);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    Win32Host_SetMessageBoxHook(&WindowOutput::ShowMessageBox, this);
    return true;
}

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

bool WindowOutput::Pump(HWND target) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT ||
            (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
            closed_ = true;
        } else if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
            bool down = e.type == SDL_KEYDOWN;
            SDL_Keycode key = e.key.keysym.sym;
            bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
                if (down && !e.key.repeat) ToggleFullscreen();
                continue;
            }
            unsigned vk = VirtualKeyOf(key);
            if (vk == 0 || target == nullptr || !IsWindow(target)) continue;
            PostMessageA(target, down ? WM_KEYDOWN : WM_KEYUP, vk, KeyMessageParam(down, e.key.repeat != 0));
            ++keys_;
        }
    }
    return !closed_;
}

void WindowOutput::Show(const FrameCapture& capture) {
    if (renderer_ == nullptr) return;
    int w = capture.width(), h = capture.height();
    if (texture_ == nullptr || w != texturewidth_ || h != textureheight_) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, w, h);
        texturewidth_ = w;
        textureheight_ = h;
        SDL_RenderSetLogicalSize(renderer_, w, h);
    }
    if (texture_ == nullptr) return;
    SDL_UpdateTexture(texture_, nullptr, capture.pixels565().data(), w * 2);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}
