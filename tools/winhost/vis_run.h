// vis_run.h: one run of a module as Winamp 5 drives it: on a visualisation
// thread of its own, Init, then the loop (dispatch the thread's pending
// messages, hand over the next frame's data, Render, wait delayMs) until the
// plug-in's window posts WM_QUIT, Render answers non-zero, the data ends or
// the frame limit is reached; then Quit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vis.h"

// Something done to the plug-in at frame `frame` (before its Render).
struct RunEvent {
    enum Kind { Escape, Move, Picture } kind;
    std::uint32_t frame;
    int x = 0, y = 0;     // Move: the window's new top-left corner
    std::string path;     // Picture: PPM file for the frame (written after its Render)
};

struct RunSettings {
    std::string dump;             // vis dump file with the frames' data
    std::uint32_t frames = 0;     // 0: every frame of the dump
    bool delay = true;            // wait delayMs after each frame
    std::vector<RunEvent> events;
};

struct RunResult {
    int init = -1;                // Init's result
    std::uint32_t frames = 0;     // Render calls
    std::string ended;            // "WM_QUIT (code)", "Render (r)", "end of data", "frame limit"
    std::string window;           // the plug-in's window after Init, as "caption at x,y outer WxH client WxH"
    std::string windowAtQuit;     // the same just before Quit ("none" when it is gone)
    std::vector<std::string> others;  // the thread's other visible windows just before Quit
                                      // (a software card's screen), described the same way
    std::vector<std::string> errors;
};

// Runs module on a new thread while the calling thread keeps its own
// (hwndParent's) messages moving; returns when the thread has ended.
RunResult RunModule(winampVisModule& module, const RunSettings& settings);
