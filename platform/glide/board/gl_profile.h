// board/gl_profile.h: an optional account of where the board's time goes, switched
// on by GH_PROFILE in the environment (read once, when the library loads).
// On the thread that draws through the board: the time inside primitive
// submission, locks, unlocks and swaps, every wait for the drawing threads
// by what caused it, and the application's own time between board calls
// (split at the frame's first primitive). On each drawing thread: the time
// spent drawing (the rest of the wall time it waited for work), and the part
// the calling thread drew for it while waiting. Printed per frame
// (frames counted by grBufferSwap) to stderr when the drawing threads stop.
// Off, each hook costs the test of one flag.
#pragma once

#include <cstdint>

// What the calling thread is doing inside the board. Its own time goes to
// the outermost part in force (kApp: outside any), waits for the drawing
// threads to the innermost (a lock's fill, for one, waits as kFill).
// kPresent is the end of a swap: the picture handed to the presenter and the
// card's screen (a window's blit on Windows).
enum class GLProfPart : uint8_t { kApp, kSubmit, kLock, kFill, kUnlock, kSwap, kPresent, kHostRead, kTexture, kQuery, kCount };

extern const bool gl_profiling;

void GL_ProfEnter(GLProfPart part);
void GL_ProfLeave();

// Charges the time until the end of the scope to `part` (see GLProfPart for nesting).
class GLProfScope {
public:
    explicit GLProfScope(GLProfPart part)
    {
        if (gl_profiling) GL_ProfEnter(part);
    }
    ~GLProfScope()
    {
        if (gl_profiling) GL_ProfLeave();
    }
    GLProfScope(const GLProfScope&) = delete;
    GLProfScope& operator=(const GLProfScope&) = delete;
};

// Nanoseconds of a steady clock.
int64_t GL_ProfNow();
// A wait for the drawing threads that began at `start` ended now.
void GL_ProfWaited(int64_t start);
// A primitive was submitted / a swap ended a frame.
void GL_ProfNoteDraw();
inline void GL_ProfDraw()
{
    if (gl_profiling) GL_ProfNoteDraw();
}
void GL_ProfFrame();
// Drawing thread `worker`'s rows (below 16) were drawn for `busy` ns, by the
// calling thread itself when `by_caller` (while it waited).
void GL_ProfWorker(int worker, int64_t busy, bool by_caller);
// Prints the account of `workers` drawing threads (when there is something
// to print) and starts a new one. Call with the drawing threads stopped.
void GL_ProfReport(int workers);
