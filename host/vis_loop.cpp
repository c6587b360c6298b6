// vis_loop.cpp: runs the module frame by frame (see vis_loop.h).
//
// The module's own numbers are not trusted: delayMs is held to 0..1000 and the
// channel counts to 0..2. A window that keeps asking for messages (one that
// never validates its WM_PAINT) cannot starve the frames: after
// kMessagesPerFrame messages in a row a frame is rendered anyway.
#include "vis_loop.h"

#include <windows.h>

namespace {

constexpr std::uint64_t kMessagesPerFrame = 1000;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

LoopResult RunVisLoop(winampVisModule& module, VisSource& source, FrameClock& clock, const LoopSettings& settings,
                      const LoopHooks& hooks) {
    LoopResult result;
    std::uint64_t announced = UINT64_MAX, inarow = 0;
    for (;;) {
        if (settings.frames != 0 && result.frames >= settings.frames) {
            result.end = LoopEnd::FrameLimit;
            return result;
        }
        if (announced != result.frames) {
            announced = result.frames;
            if (hooks.beforeframe && !hooks.beforeframe(result.frames)) {
                result.end = LoopEnd::HostStopped;
                return result;
            }
        }
        MSG msg;
        if (inarow < kMessagesPerFrame && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                result.end = LoopEnd::QuitMessage;
                result.code = static_cast<int>(msg.wParam);
                return result;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            ++result.messages;
            ++inarow;
            continue;
        }
        inarow = 0;
        int delay = Clamp(module.delayMs, 0, 1000);
        std::uint64_t position = clock.PositionUs(result.frames, delay);
        if (settings.endUs != 0 && position >= settings.endUs) {
            result.end = LoopEnd::SongEnded;
            return result;
        }
        source.Fill(position, module.latencyMs, Clamp(module.spectrumNch, 0, 2),
                    Clamp(module.waveformNch, 0, 2), module.spectrumData, module.waveformData);
        int r = module.Render(&module);
        ++result.frames;
        if (r != 0) {
            result.end = LoopEnd::RenderStopped;
            result.code = r;
            return result;
        }
        if (hooks.afterrender && !hooks.afterrender(result.frames - 1)) {
            result.end = LoopEnd::HostStopped;
            return result;
        }
        clock.Wait(delay);
    }
}
