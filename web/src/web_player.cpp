// web_player.cpp: the player of web_player.h.
//
// The audio the page plays arrives in blocks and is kept in a ring of the
// last kRingFrames frames. A frame's spectrum is taken as vishost takes it
// (spectrum.h), from the newest kVisEntries frames with the DC blocker warmed
// up on the kWarmupFrames before them.
#include "web_player.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "demo_song.h"
#include "glide_host.h"
#include "spectrum.h"
#include "vis.h"
#include "win32_host.h"

namespace {

// Drives the plug-in in-process, one call from the page at a time, with all state in the single
// Player that P() returns. ow_open sets up the board, the host window and the module; each
// ow_render dispatches messages, fills the module's arrays from the ring or the pattern, and calls
// Render. Present then records the picture that the ow_pixels group hands out. Audio takes two
// steps, ow_audio_buffer for room and ow_audio_commit to convert it into the ring, and neither
// needs an open player. ow_close undoes ow_open but keeps the audio.
constexpr int kRingFrames = 16384;  // a power of two, above kWarmupFrames + kVisEntries
constexpr char kClassName[] = "OndrelWebHost";

// Holds a borrowed pointer, not a copy: ow_pixels hands out the very memory the presenter was
// given.
struct Picture {
    const uint16_t* pixels = nullptr;
    int width = 0, height = 0, stride = 0;
};

struct Player {
    bool open = false;
    HWND window = nullptr;
    HINSTANCE instance = nullptr;
    winampVisModule* module = nullptr;
    Picture picture;
    std::vector<float> incoming;
    // Left and right interleaved: frame f sits at 2 * (f mod kRingFrames), with the right sample
    // just after the left.
    std::vector<std::int16_t> ring = std::vector<std::int16_t>(2 * kRingFrames);
    std::int64_t written = 0;  // frames ever appended since the last reset
    int rate = 44100;
    SpectrumAnalyser analyser;
    AudioClip window_clip;
    AudioClip demo;
};

Player& P() {
    static Player player;
    return player;
}

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYUP) return 0;  // key releases the plug-in forwards: the page has its own keys
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void Present(void* user, const uint16_t* pixels, int width, int height, int stride) {
    auto* p = static_cast<Picture*>(user);
    *p = Picture{pixels, width, height, stride};
}

std::int16_t ToSample(float v) {
    // -1.0 maps to -32768 exactly, but 1.0 gives 32768, one more than 16 bits hold, so the clamp
    // takes it to 32767.
    const float scaled = std::nearbyint(v * 32768.0f);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

// The latest frames into the clip the analyser reads: warm-up, then the window.
void LatestAudio(Player& p, std::int64_t& position) {
    constexpr int span = kWarmupFrames + kVisEntries;
    p.window_clip.rate = p.rate;
    // Filled with silence first, because frames from before the start of the audio are skipped
    // below. With 100 frames written, only the last 100 of the span hold sound.
    p.window_clip.samples.assign(2 * span, 0);
    const std::int64_t first = p.written - span;
    for (int i = 0; i < span; ++i) {
        const std::int64_t f = first + i;
        if (f < 0) continue;
        // The mask is the remainder for a power of two: frame 16384 lands in slot 0, over the
        // oldest one.
        const std::size_t at = static_cast<std::size_t>(f & (kRingFrames - 1)) * 2;
        p.window_clip.samples[2 * i] = p.ring[at];
        p.window_clip.samples[2 * i + 1] = p.ring[at + 1];
    }
    // The index of the window's first frame within the clip; the warm-up frames lie before it.
    position = kWarmupFrames;
}

// The fixed test pattern: every entry moves from frame to frame.
void Pattern(winampVisModule& m, int frame) {
    for (int ch = 0; ch < 2; ++ch)
        for (int e = 0; e < kVisEntries; ++e) {
            // Integer arithmetic only, so builds agree exactly. Entry 1 of channel 1 in frame 2
            // gives 37 + 22 + 101 = 160.
            const int wave = (e * 37 + frame * 11 + ch * 101) % 256;
            // Below entry 144 the wave fades out while a ramp rises: 160 at entry 1 becomes 22880
            // / 144 + 0 = 158. From 144 on it is a quarter of the wave, at most 63.
            m.spectrumData[ch][e] = static_cast<unsigned char>(e < 144 ? (wave * (144 - e)) / 144 + e / 3 : wave / 4);
            m.waveformData[ch][e] = static_cast<unsigned char>((e * 5 + frame * 3) & 0xFF);
        }
}

}  // namespace

extern "C" {

int ow_open(int threads, int scale) {
    Player& p = P();
    if (p.open) return -2;
    GH_Config config;
    // Read first and then changed, so the settings other than threads and scale keep their values.
    GH_GetConfig(&config);
    config.threads = threads;
    config.scale = scale;
    GH_SetConfig(&config);
    // Set before Init so that it is in place for the first picture. The address stays good because
    // the Player is static.
    GH_SetPresenter(Present, &p.picture);
    p.picture = Picture{};
    p.instance = Win32Host_ModuleFromAddress(reinterpret_cast<const void*>(&HostProc));
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = p.instance;
    wc.lpszClassName = kClassName;
    if (!RegisterClassA(&wc)) return -1;
    p.window = CreateWindowExA(0, kClassName, "vis_ondrel", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 640,
                               480, nullptr, nullptr, p.instance, nullptr);
    if (p.window == nullptr) {
        UnregisterClassA(kClassName, p.instance);
        return -1;
    }
    p.module = winampVisGetHeader()->getModule(0);
    p.module->hwndParent = p.window;
    p.module->hDllInstance = p.instance;
    p.module->sRate = p.rate;
    p.module->nCh = 2;
    const int init = p.module->Init(p.module);
    // The window goes before its class, since a class with a live window cannot be unregistered,
    // and a class left behind would make the next ow_open fail. open is still false, so ow_close
    // will not call Quit.
    if (init != 0) {
        DestroyWindow(p.window);
        UnregisterClassA(kClassName, p.instance);
        return init;
    }
    p.open = true;
    return 0;
}

void ow_close(void) {
    Player& p = P();
    if (!p.open) return;
    p.module->Quit(p.module);
    // The window may already be gone by now, for instance closed through a message.
    if (IsWindow(p.window)) DestroyWindow(p.window);
    UnregisterClassA(kClassName, p.instance);
    MSG msg;
    // Throws away what is left, a WM_QUIT included; otherwise the first ow_render of the next
    // session would find it and report that the plug-in had ended.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    GH_SetPresenter(nullptr, nullptr);
    p.picture = Picture{};
    p.open = false;
}

float* ow_audio_buffer(int frames) {
    Player& p = P();
    // Resizing can move the storage, so a pointer from an earlier call must not be used after this
    // one.
    p.incoming.resize(static_cast<std::size_t>(std::max(frames, 0)) * 2);
    return p.incoming.data();
}

void ow_audio_commit(int frames, int rate) {
    Player& p = P();
    // Never reads past the room last asked for: with room for 512 frames, a commit of 600 takes
    // 512.
    frames = std::clamp(frames, 0, static_cast<int>(p.incoming.size() / 2));
    // A rate of 0 or less keeps the previous one. The analyser sees a new rate at the next frame,
    // the module's sRate only at the next ow_open.
    if (rate > 0) p.rate = rate;
    for (int i = 0; i < frames; ++i) {
        const std::size_t at = static_cast<std::size_t>(p.written & (kRingFrames - 1)) * 2;
        p.ring[at] = ToSample(p.incoming[2 * i]);
        p.ring[at + 1] = ToSample(p.incoming[2 * i + 1]);
        ++p.written;
    }
}

void ow_audio_reset(void) {
    Player& p = P();
    std::fill(p.ring.begin(), p.ring.end(), 0);
    // With the count at 0, LatestAudio finds the whole span before the start and leaves it silent.
    p.written = 0;
}

int ow_render(int source, int pattern_frame) {
    Player& p = P();
    if (!p.open) return 1;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // The player stays open here; Quit is left to ow_close.
        if (msg.message == WM_QUIT) return 1;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    winampVisModule& m = *p.module;
    if (source == 1) {
        Pattern(m, pattern_frame);
    } else {
        std::int64_t position = 0;
        LatestAudio(p, position);
        // Both channels are filled, whatever number the module asks for.
        for (int ch = 0; ch < 2; ++ch) {
            p.analyser.Spectrum(p.window_clip, position, ch, m.spectrumData[ch]);
            ComputeWaveform(p.window_clip, position, ch, m.waveformData[ch]);
        }
    }
    return m.Render(&m) != 0 ? 1 : 0;
}

const uint16_t* ow_pixels(void) { return P().picture.pixels; }
int ow_width(void) { return P().picture.width; }
int ow_height(void) { return P().picture.height; }
int ow_stride(void) { return P().picture.stride; }
const unsigned char* ow_spectrum(void) { return P().module ? &P().module->spectrumData[0][0] : nullptr; }

const int16_t* ow_demo_song(int* frames) {
    Player& p = P();
    // Made on the first call and kept, so later calls return the same samples.
    if (p.demo.samples.empty()) p.demo = MakeDemoSong();
    if (frames) *frames = static_cast<int>(p.demo.frames());
    return p.demo.samples.data();
}

}  // extern "C"
