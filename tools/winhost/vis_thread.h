// vis_thread.h: one start of a plug-in as Winamp 5 makes it. A visualisation
// thread of its own does LoadLibrary, winampVisGetHeader(hwndMain),
// getModule, sets hwndParent, hDllInstance, sRate and nCh, calls Init, then
// loops: one PeekMessage a turn, a message dispatched (WM_QUIT ends the
// loop), or on a turn without one, while the song plays, the spectrumNch and
// waveformNch channels of the next frame copied in, Render, Sleep(delayMs).
// While paused nothing is rendered; once the song stops (or its data ends)
// one frame of zeros, then nothing. The loop also ends when Render answers
// non-zero or the host sets the kill flag; then Quit. When the plug-in ended
// itself (its quit message, a non-zero Render, a failed Init) the thread
// calls FreeLibrary; when the host stopped it, the host does (StopSession).
// Every call of the module's functions is guarded (guarded_call.h).
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Something done to the plug-in by the test before frame `frame` (on the
// visualisation thread, as a user's action reaches the plug-in's window).
struct RunEvent {
    enum Kind { Escape, Move, Picture } kind;
    std::uint32_t frame;
    int x = 0, y = 0;     // Move: the window's new top-left corner
    std::string path;     // Picture: PPM file for the frame (written after its Render)
};

struct RunSettings {
    std::string plugin;           // the DLL
    int module = 0;
    std::string dump;             // vis dump file with the song's frames
    std::uint32_t frames = 0;     // the host stops the plug-in after this many (0: at the song's end)
    bool delay = true;            // Sleep(delayMs) after each Render
    std::vector<RunEvent> events;
};

enum class Player { Playing, Paused, Stopped };

struct RunResult {
    int init = -1;                // Init's result (-1: not called)
    std::uint32_t frames = 0;     // Render calls with the song's data
    std::uint32_t zeroframes = 0; // Render calls with zeros after the song stopped
    std::uint32_t pausedrenders = 0;  // Render calls begun while paused (Winamp makes none)
    std::string ended;            // "WM_QUIT (code)", "Render (r)", "stopped by host", "Init", "not loaded"
    std::string freedby;          // "vis thread", "main thread" or "" (not loaded)
    std::int64_t stopduringframe = -1;  // the frame whose Render the host's stop came in
    std::int64_t stopms = -1;     // how long the host's stop took (from the kill flag to FreeLibrary)
    std::string window;           // the plug-in's window after Init: "caption at x,y outer WxH client WxH"
    std::string windowatquit;     // the same just before Quit ("none" when it is gone)
    std::vector<std::string> others;  // the thread's other visible windows just before Quit
    std::vector<std::string> errors;
};

struct Session {
    const RunSettings* settings = nullptr;
    HWND host = nullptr;          // hwndMain
    int sRate = 0, nCh = 0;
    // Set by the host (main thread).
    std::atomic<bool> kill{false};
    std::atomic<Player> player{Player::Playing};
    // Set by the visualisation thread.
    std::atomic<std::uint32_t> frames{0};
    std::atomic<bool> initdone{false};  // Init has returned
    std::atomic<bool> songover{false};  // the data ended or the song stopped, and its frame of zeros is drawn
    std::atomic<bool> atlimit{false};   // settings->frames reached
    std::atomic<std::int64_t> rendering{-1};  // the frame in Render now
    HANDLE renderstarted = nullptr;     // auto-reset event, set as each Render starts
    HMODULE leftloaded = nullptr;       // the DLL, when the host stopped the plug-in: its FreeLibrary
    HANDLE thread = nullptr;
    RunResult result;
};

// Starts the visualisation thread of session (which must outlive it).
bool StartSession(Session& session);

// The host's stop: the kill flag, then the host's own messages pumped for
// at most 2 s while the thread ends, then a wait without a limit; then
// FreeLibrary here when the thread left the DLL loaded.
void StopSession(Session& session);

// After the thread has ended (by itself or by StopSession): closes it and
// frees the DLL if the thread left it loaded.
void FinishSession(Session& session);

// The message pump of the host's (the calling) thread.
void PumpHostMessages();
