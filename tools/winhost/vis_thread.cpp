// vis_thread.cpp: the visualisation thread and the host's stop (see
// vis_thread.h).
#include "vis_thread.h"

#include <cstdio>
#include <cstring>

#include "board_readback.h"
#include "guarded_call.h"
#include "plugin_module.h"
#include "vis_dump_reader.h"

namespace {

// Runs one plug-in from load to unload on its own thread, with the host's stop driven from the
// calling thread. VisThread loads the DLL, calls Init, hands over to Loop for messages and frames,
// then calls Quit. Both threads share the Session: its atomics carry signals while the thread
// runs, but result and leftloaded are plain fields, so the host can rely on them only after
// waiting for the thread. The text in result.ended also decides which thread frees the DLL.
// StartSession comes first, then StopSession, or FinishSession alone when the run ends by itself.
constexpr DWORD kStopPumpMs = 2000;  // the host pumps its messages this long while the plug-in stops
constexpr int kMostDelayMs = 1000;

struct OwnedSearch {
    HWND owner, found;
};

BOOL CALLBACK FindOwned(HWND w, LPARAM p) {
    auto* s = reinterpret_cast<OwnedSearch*>(p);
    // TRUE continues the enumeration and FALSE ends it, so the first visible owned window wins.
    // With no match, found stays null.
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
    // The handle was looked up after Init and may be dead by the time of Quit, hence the IsWindow
    // test. A client rectangle starts at 0,0, so its right and bottom are already the width and
    // height.
    if (w == nullptr || !IsWindow(w) || !GetWindowRect(w, &outer) || !GetClientRect(w, &client)) return "none";
    char title[256] = "";
    GetWindowTextA(w, title, sizeof title);
    char text[512];
    std::snprintf(text, sizeof text, "\"%s\" at %ld,%ld outer %ldx%ld client %ldx%ld", title, outer.left, outer.top,
                  outer.right - outer.left, outer.bottom - outer.top, client.right, client.bottom);
    return text;
}

void Play(const RunEvent& e, HWND window, RunResult& result) {
    switch (e.kind) {
        // Posted, not sent: the keys wait in this thread's queue and reach the window through
        // Loop's guarded dispatch, one a turn.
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
        // Nothing to do yet: Loop writes the picture once this frame's Render has run.
        case RunEvent::Picture:
            break;
    }
}

// Keeps the copies in Loop within the two rows of 576 bytes: -1 gives 0 bytes, 1 gives 576, and 5
// is taken as 2 and gives 1152.
int Channels(int n) { return n < 0 ? 0 : n > 2 ? 2 : n; }

// A guarded call of one of the module's functions; a fault is a plug-in
// error and ends the run.
bool Call(Session& s, const char* name, const std::function<void()>& call) {
    std::string what;
    if (GuardedCall(call, what)) return true;
    s.result.errors.push_back(std::string("plug-in error: ") + what + " in " + name);
    return false;
}

// The loop of Winamp's vis thread; returns when the run ends, with
// result.ended saying why.
void Loop(Session& s, winampVisModule& m, HWND window) {
    const RunSettings& settings = *s.settings;
    RunResult& r = s.result;
    VisDumpReader dump;
    std::string error;
    if (!dump.Open(settings.dump, error)) {
        r.errors.push_back(error);
        r.ended = "no data";
        return;
    }
    unsigned char spectrum[2][576], waveform[2][576];
    bool dataOver = false, zeroSent = false;
    // Many turns can pass on one frame (messages, pauses), so this remembers the frame whose
    // events have been played. It starts at -1, which no frame number equals, so frame 0 gets its
    // events too.
    std::int64_t eventsPlayed = -1;
    for (;;) {
        // Checked once a turn, so a stop that arrives during Render takes effect after that Render
        // and its Sleep.
        if (s.kill) {
            r.ended = "stopped by host";
            return;
        }
        const std::uint32_t frame = s.frames;
        if (eventsPlayed != frame) {
            for (const RunEvent& e : settings.events)
                if (e.frame == frame) Play(e, window, r);
            eventsPlayed = frame;
        }
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                r.ended = "WM_QUIT (" + std::to_string(static_cast<int>(msg.wParam)) + ")";
                return;
            }
            TranslateMessage(&msg);
            if (!Call(s, "its window procedure", [&] { DispatchMessageA(&msg); })) {
                r.ended = "plug-in error";
                return;
            }
            // Back to the top after every message: the kill flag is seen between messages, and a
            // frame is rendered only when the queue is empty.
            continue;
        }
        const Player player = s.player;
        bool render = false, zeros = false;
        // At the frame limit no more data is read, but dataOver stays false. The loop then idles,
        // still handling messages, until the player is stopped or the host sets kill.
        if (player == Player::Playing && !dataOver && !s.atlimit) {
            std::uint32_t index;
            if (dump.Next(index, spectrum, waveform)) {
                render = true;
            } else {
                // No frame was read, so take another turn; once no message is waiting, it reaches
                // the branch that sends the zeros.
                dataOver = true;
                continue;
            }
        } else if ((player == Player::Stopped || dataOver) && !zeroSent) {
            std::memset(spectrum, 0, sizeof spectrum);
            std::memset(waveform, 0, sizeof waveform);
            render = zeros = true;
            zeroSent = true;
        }
        if (!render) {
            Sleep(settings.delay ? 10 : 1);
            continue;
        }
        // Only the channels the module asks for; the rest keep what they hold.
        std::memcpy(m.spectrumData, spectrum, static_cast<size_t>(Channels(m.spectrumNch)) * 576);
        std::memcpy(m.waveformData, waveform, static_cast<size_t>(Channels(m.waveformNch)) * 576);
        // The player is read again on purpose: a pause that came after this turn's choice is
        // counted here.
        if (s.player == Player::Paused) ++r.pausedrenders;
        const bool killedBefore = s.kill;
        // Set before the event, so a host woken by it can read which frame is in Render, unless
        // that Render has already returned.
        s.rendering = frame;
        SetEvent(s.renderstarted);
        int rendered = 0;
        const bool returned = Call(s, "Render", [&] { rendered = m.Render(&m); });
        s.rendering = -1;
        // Clear before Render and set after it means the stop came during this frame.
        if (!killedBefore && s.kill) r.stopduringframe = frame;
        // Counted before the outcome is examined, so a Render that faulted or answered non-zero is
        // included. The zeros leave s.frames alone, so they do not use up a frame number.
        if (zeros) {
            ++r.zeroframes;
            s.songover = true;
        } else {
            ++r.frames;
            s.frames = frame + 1;
            // With a limit of 3, frames 0, 1 and 2 are rendered and the flag goes up as the count
            // becomes 3. A limit of 0 never sets it.
            if (settings.frames != 0 && s.frames >= settings.frames) s.atlimit = true;
            for (const RunEvent& e : settings.events)
                if (e.kind == RunEvent::Picture && e.frame == frame && !WriteFrontBuffer(e.path, error))
                    r.errors.push_back("frame " + std::to_string(frame) + ": " + error);
        }
        // Tested before rendered, which is still 0 after a fault and would look like a request to
        // go on.
        if (!returned) {
            r.ended = "plug-in error";
            return;
        }
        if (rendered != 0) {
            r.ended = "Render (" + std::to_string(rendered) + ")";
            return;
        }
        // The module's own delay is held to 0..1000 ms: -5 becomes 0 and 5000 becomes 1000.
        const int delay = m.delayMs < 0 ? 0 : m.delayMs > kMostDelayMs ? kMostDelayMs : m.delayMs;
        if (settings.delay) Sleep(static_cast<DWORD>(delay));
    }
}

DWORD WINAPI VisThread(LPVOID p) {
    Session& s = *static_cast<Session*>(p);
    RunResult& r = s.result;
    // The thread's message queue, before anything makes a window on it.
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    LoadedPlugin plugin;
    std::string error;
    if (!LoadPlugin(s.settings->plugin, s.host, plugin, error)) {
        r.errors.push_back(error);
        r.ended = "not loaded";
        // Set on failure as well, so a host waiting for initdone is not left waiting.
        s.initdone = true;
        return 0;
    }
    // The cast turns a negative module number into a huge one, so this single comparison rejects
    // both ends of the range.
    if (static_cast<size_t>(s.settings->module) >= plugin.modules.size()) {
        r.errors.push_back("no module " + std::to_string(s.settings->module));
        r.ended = "no module";
    } else {
        winampVisModule& m = *plugin.modules[static_cast<size_t>(s.settings->module)];
        m.hwndParent = s.host;
        m.hDllInstance = plugin.dll;
        m.sRate = s.sRate;
        m.nCh = s.nCh;
        // If Init faults, the assignment never happens and r.init keeps its -1.
        const bool returned = Call(s, "Init", [&] { r.init = m.Init(&m); });
        s.initdone = true;
        if (!returned || r.init != 0) {
            r.ended = returned ? "Init" : "plug-in error";
        } else {
            HWND window = FindPluginWindow(s.host);
            r.window = Describe(window);
            Loop(s, m, window);
            r.windowatquit = Describe(window);
            OtherSearch others{window, {}};
            EnumThreadWindows(GetCurrentThreadId(), FindOther, reinterpret_cast<LPARAM>(&others));
            for (HWND w : others.found) r.others.push_back(Describe(w));
            // Runs however Loop ended, even after a fault. A fault in Quit adds an error but
            // leaves r.ended as it was.
            Call(s, "Quit", [&] { m.Quit(&m); });
        }
    }
    s.initdone = true;
    // This compares with the exact text Loop stores when it sees kill; change one and the other
    // must follow, or the wrong thread frees the DLL.
    if (r.ended == "stopped by host") {
        s.leftloaded = plugin.dll;
    } else {
        FreeLibrary(plugin.dll);
        r.freedby = "vis thread";
    }
    return 0;
}

}  // namespace

void PumpHostMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

bool StartSession(Session& s) {
    // Made before the thread, which signals it. If the thread cannot start, FinishSession still
    // closes it.
    s.renderstarted = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    s.thread = CreateThread(nullptr, 0, VisThread, &s, 0, nullptr);
    if (s.thread == nullptr) {
        s.result.errors.push_back("cannot start the visualisation thread");
        return false;
    }
    return true;
}

void StopSession(Session& s) {
    if (s.thread == nullptr) return;
    s.kill = true;
    const DWORD start = GetTickCount();
    for (;;) {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        const DWORD spent = GetTickCount() - start;
        if (spent >= kStopPumpMs) break;
        // Wakes for the thread's end or for a message, with only the remaining time as timeout
        // (1500 ms after 500 spent). Pumping matters because a message the plug-in's thread sends
        // to a host window blocks that thread until this one handles it.
        const DWORD w = MsgWaitForMultipleObjects(1, &s.thread, FALSE, kStopPumpMs - spent, QS_ALLINPUT);
        if (w == WAIT_OBJECT_0) break;
        PumpHostMessages();
    }
    WaitForSingleObject(s.thread, INFINITE);
    FinishSession(s);
    s.result.stopms = static_cast<std::int64_t>(GetTickCount() - start);
}

void FinishSession(Session& s) {
    // The thread is waited for first, since it uses the event and sets leftloaded, and the DLL
    // must not go while its code runs. Each handle is nulled, so a second call does nothing.
    if (s.thread != nullptr) {
        WaitForSingleObject(s.thread, INFINITE);
        CloseHandle(s.thread);
        s.thread = nullptr;
    }
    if (s.renderstarted != nullptr) {
        CloseHandle(s.renderstarted);
        s.renderstarted = nullptr;
    }
    if (s.leftloaded != nullptr) {
        FreeLibrary(s.leftloaded);
        s.leftloaded = nullptr;
        s.result.freedby = "main thread";
    }
}
