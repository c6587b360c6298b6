// vis_run.cpp: the visualisation thread (see vis_run.h).
#include "vis_run.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "board_readback.h"
#include "message_box_watch.h"
#include "vis_dump_reader.h"

namespace {

// Runs a visualisation module on a thread of its own and gathers what happened. RunModule keeps a
// Job on its stack and passes its address to VisThread, which calls Init, finds the plug-in's
// window, lets Loop feed the frames and then calls Quit, all on that one thread. The result is
// filled in there without a lock, because RunModule reads it only once the thread has ended.
struct Job {
    winampVisModule* module;
    const RunSettings* settings;
    RunResult result;
};

struct OwnedSearch {
    HWND owner, found;
};

// FALSE ends the enumeration at the first match; with no match, found stays null and Describe
// reports "none".
BOOL CALLBACK FindOwned(HWND w, LPARAM p) {
    auto* s = reinterpret_cast<OwnedSearch*>(p);
    if (GetWindow(w, GW_OWNER) != s->owner || !IsWindowVisible(w)) return TRUE;
    s->found = w;
    return FALSE;
}

// The plug-in's window: the visible window of this thread that hwndParent owns.
HWND FindPluginWindow(HWND owner) {
    OwnedSearch s{owner, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindOwned, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

struct OtherSearch {
    HWND plugin;
    std::vector<HWND> found;
};

BOOL CALLBACK FindOther(HWND w, LPARAM p) {
    auto* s = reinterpret_cast<OtherSearch*>(p);
    if (w != s->plugin && IsWindowVisible(w)) s->found.push_back(w);
    return TRUE;
}

std::string Describe(HWND w) {
    RECT outer, client;
    if (w == nullptr || !IsWindow(w) || !GetWindowRect(w, &outer) || !GetClientRect(w, &client)) return "none";
    char title[256] = "";
    GetWindowTextA(w, title, sizeof title);
    char text[512];
    // The outer size is a difference of screen coordinates, so left 100 and right 475 give 375. A
    // client rectangle starts at 0,0, so its right and bottom already are the size.
    std::snprintf(text, sizeof text, "\"%s\" at %ld,%ld outer %ldx%ld client %ldx%ld", title, outer.left, outer.top,
                  outer.right - outer.left, outer.bottom - outer.top, client.right, client.bottom);
    return text;
}

void Play(const RunEvent& e, HWND window, RunResult& result) {
    switch (e.kind) {
        case RunEvent::Escape:
            // Scan code 1, as a keyboard sends it; the release has the
            // previous-state and transition bits.
            PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
            PostMessageA(window, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0010001u));
            break;
        case RunEvent::Move:
            if (!SetWindowPos(window, nullptr, e.x, e.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE))
                result.errors.push_back("cannot move the plug-in's window");
            break;
        case RunEvent::Picture: break;
    }
}

// Every way out sets r.ended to its reason before returning, and VisThread calls Quit whichever it
// was.
void Loop(Job& job, HWND window) {
    winampVisModule& m = *job.module;
    const RunSettings& s = *job.settings;
    RunResult& r = job.result;
    VisDumpReader dump;
    std::string error;
    if (!dump.Open(s.dump, error)) {
        r.errors.push_back(error);
        r.ended = "no data";
        return;
    }
    for (std::uint32_t frame = 0;; ++frame) {
        // Events are played before the queue is drained, so an Escape posted here is dispatched
        // ahead of this same frame's Render.
        for (const RunEvent& e : s.events)
            if (e.frame == frame) Play(e, window, r);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Leaves at once: the current frame is neither read nor rendered, and messages still
            // queued stay there.
            if (msg.message == WM_QUIT) {
                r.ended = "WM_QUIT (" + std::to_string(static_cast<int>(msg.wParam)) + ")";
                return;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Frames count from 0, so a limit of 3 renders 0, 1 and 2 and stops here at 3, after that
        // frame's events and messages have been handled.
        if (s.frames != 0 && frame >= s.frames) {
            r.ended = "frame limit";
            return;
        }
        std::uint32_t index;
        if (!dump.Next(index, m.spectrumData, m.waveformData)) {
            r.ended = "end of data";
            return;
        }
        const int rendered = m.Render(&m);
        ++r.frames;
        // Pictures are taken after Render so they show this frame, and before its result is tested
        // so the last frame can be captured too. A failed write is noted and the run goes on.
        for (const RunEvent& e : s.events)
            if (e.kind == RunEvent::Picture && e.frame == frame && !WriteFrontBuffer(e.path, error))
                r.errors.push_back("frame " + std::to_string(frame) + ": " + error);
        if (rendered != 0) {
            r.ended = "Render (" + std::to_string(rendered) + ")";
            return;
        }
        // Keeps the wait within 0 to 1000 ms; a negative delay cast to DWORD would otherwise
        // become a sleep of weeks.
        const int delay = m.delayMs < 0 ? 0 : m.delayMs > 1000 ? 1000 : m.delayMs;
        if (s.delay) Sleep(static_cast<DWORD>(delay));
    }
}

DWORD WINAPI VisThread(LPVOID p) {
    Job& job = *static_cast<Job*>(p);
    WatchMessageBoxes();
    // Make this thread's message queue before Init, as Winamp's thread has one.
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    job.result.init = job.module->Init(job.module);
    // With any other Init result, neither Loop nor Quit runs, and ended and the window
    // descriptions stay empty.
    if (job.result.init == 0) {
        HWND window = FindPluginWindow(job.module->hwndParent);
        job.result.window = Describe(window);
        Loop(job, window);
        // The windows are described before Quit, while the plug-in's own still exist.
        job.result.windowAtQuit = Describe(window);
        OtherSearch others{window, {}};
        EnumThreadWindows(GetCurrentThreadId(), FindOther, reinterpret_cast<LPARAM>(&others));
        for (HWND w : others.found) job.result.others.push_back(Describe(w));
        job.module->Quit(job.module);
    }
    StopWatchingMessageBoxes();
    return 0;
}

}  // namespace

RunResult RunModule(winampVisModule& module, const RunSettings& settings) {
    // The thread works on this local through a pointer, so the function must not return before the
    // thread has ended.
    Job job{&module, &settings, {}};
    HANDLE thread = CreateThread(nullptr, 0, VisThread, &job, 0, nullptr);
    if (thread == nullptr) {
        job.result.errors.push_back("cannot start the visualisation thread");
        return job.result;
    }
    // The host's window lives on this thread: keep its messages moving (the
    // plug-in's window is owned by it and forwards key releases to it).
    for (;;) {
        // WAIT_OBJECT_0 means the thread has ended; WAIT_OBJECT_0 + 1 means messages have arrived.
        // The queue is emptied each time, since the wait wakes only for input that has come in
        // since it was last checked.
        DWORD w = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT);
        if (w == WAIT_OBJECT_0) break;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    CloseHandle(thread);
    return job.result;
}
