// board/gl_profile.cpp: the account of the board's time described in gl_profile.h.
// The calling thread's figures are its own (only it enters the board); a
// drawing thread's slot is added to by whichever thread runs its rows (the
// thread itself, or the calling thread while it waits), and the report reads
// it after the threads were joined.
#include "gl_profile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

extern const bool gl_profiling = std::getenv("GH_PROFILE") != nullptr;

namespace {

constexpr int kParts = int(GLProfPart::kCount);
constexpr int kMaxWorkers = 16;

const char* const kPartNames[kParts] = {"application", "submission", "lock",    "lock fill", "unlock",
                                        "swap",        "presenter",  "host read", "texture", "query"};
constexpr int kMaxDepth = 8;

struct Caller {
    int depth = 0;
    GLProfPart part = GLProfPart::kApp;          // the outermost part in force
    GLProfPart inner[kMaxDepth] = {};            // the part of each scope entered
    int64_t entered = 0, left = 0;    // the outermost scope's start, the last scope's end
    int64_t waited_in_scope = 0;
    int64_t own[kParts] = {};         // time in each part, waits left out
    int64_t waited[kParts] = {};      // waits for the drawing threads by cause
    int64_t waits[kParts] = {};       // their number
    int64_t app_this_frame = 0, app_before_draw = 0;
    bool drawn_this_frame = false;
    int64_t frames = 0, first_frame_end = 0, last_frame_end = 0;
};

// Added to by the thread that runs the drawing thread's rows (the thread
// itself or the waiting calling thread); the calling thread takes a baseline
// at the account's start while the threads run, hence atomics.
struct alignas(64) Worker {
    std::atomic<int64_t> busy{0}, by_caller{0};
    int64_t busy_base = 0, by_caller_base = 0;   // the calling thread's
};

Caller g_caller;
Worker g_workers[kMaxWorkers];

void AddApp(int64_t now)
{
    Caller& c = g_caller;
    if (c.left == 0) c.left = now;
    const int64_t t = now - c.left;
    c.own[0] += t;
    c.app_this_frame += t;
}

} // namespace

int64_t GL_ProfNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void GL_ProfEnter(GLProfPart part)
{
    Caller& c = g_caller;
    if (c.depth < kMaxDepth) c.inner[c.depth] = part;
    if (c.depth++ > 0) return;
    const int64_t now = GL_ProfNow();
    AddApp(now);
    c.part = part;
    c.entered = now;
    c.waited_in_scope = 0;
}

void GL_ProfLeave()
{
    Caller& c = g_caller;
    if (--c.depth > 0) return;
    const int64_t now = GL_ProfNow();
    c.own[int(c.part)] += now - c.entered - c.waited_in_scope;
    c.part = GLProfPart::kApp;
    c.left = now;
}

void GL_ProfWaited(int64_t start)
{
    if (!gl_profiling) return;
    Caller& c = g_caller;
    const int64_t t = GL_ProfNow() - start;
    const int cause = c.depth == 0 ? 0 : int(c.inner[std::min(c.depth, kMaxDepth) - 1]);
    c.waited[cause] += t;
    ++c.waits[cause];
    if (c.depth > 0) {
        c.waited_in_scope += t;
    } else {
        c.own[0] -= t;   // charged to the wait, not to the application
        c.app_this_frame -= t;
    }
}

void GL_ProfNoteDraw()
{
    Caller& c = g_caller;
    if (c.drawn_this_frame || c.frames == 0) return;
    c.drawn_this_frame = true;
    c.app_before_draw += c.app_this_frame;
}

void GL_ProfFrame()
{
    if (!gl_profiling) return;
    Caller& c = g_caller;
    const int64_t now = GL_ProfNow();
    if (c.frames == 0) {
        // The account starts at the first frame's end: set-up is left out.
        const int64_t last = c.left;
        const GLProfPart part = c.part;
        c = Caller{};
        c.depth = 1;          // inside the swap's scope
        c.part = c.inner[0] = part;
        c.entered = now;
        c.left = last;
        c.first_frame_end = now;
        for (Worker& w : g_workers) {
            w.busy_base = w.busy.load(std::memory_order_relaxed);
            w.by_caller_base = w.by_caller.load(std::memory_order_relaxed);
        }
    }
    ++c.frames;
    c.last_frame_end = now;
    c.app_this_frame = 0;
    c.drawn_this_frame = false;
}

void GL_ProfWorker(int worker, int64_t busy, bool by_caller)
{
    if (!gl_profiling || worker >= kMaxWorkers) return;
    Worker& w = g_workers[worker];
    w.busy.fetch_add(busy, std::memory_order_relaxed);
    if (by_caller) w.by_caller.fetch_add(busy, std::memory_order_relaxed);
}

void GL_ProfReport(int workers)
{
    if (!gl_profiling) return;
    Caller& c = g_caller;
    const int64_t frames = c.frames - 1;   // whole frames between the first and the last frame end
    if (frames > 0) {
        const double per = 1e6 * double(frames);   // ns per frame -> ms
        const double wall = double(c.last_frame_end - c.first_frame_end) / per;
        if (workers > 0)
            std::fprintf(stderr, "board profile: %lld frames, %d drawing threads, %.3f ms/frame (%.1f fps)\n",
                         static_cast<long long>(frames), workers, wall, 1000.0 / wall);
        else
            std::fprintf(stderr, "board profile: %lld frames, drawn by the calling thread, %.3f ms/frame (%.1f fps)\n",
                         static_cast<long long>(frames), wall, 1000.0 / wall);
        std::fprintf(stderr, "  calling thread, ms/frame:\n");
        std::fprintf(stderr, "    application before the first primitive %8.3f\n", double(c.app_before_draw) / per);
        for (int i = 0; i < kParts; ++i) {
            if (c.own[i] == 0 && c.waits[i] == 0) continue;
            std::fprintf(stderr, "    %-12s own %8.3f   wait for drawing %8.3f (%.2f waits/frame)\n", kPartNames[i],
                         double(c.own[i]) / per, double(c.waited[i]) / per, double(c.waits[i]) / double(frames));
        }
        const int n = std::min(workers, kMaxWorkers);
        if (n > 0) {
            double sum = 0, most = 0, least = 1e300, by_caller = 0;
            std::fprintf(stderr, "  drawing threads, busy ms/frame:");
            for (int i = 0; i < n; ++i) {
                const Worker& w = g_workers[i];
                const double b = double(w.busy.load() - w.busy_base) / per;
                std::fprintf(stderr, " %.3f", b);
                sum += b, by_caller += double(w.by_caller.load() - w.by_caller_base) / per;
                most = std::max(most, b), least = std::min(least, b);
            }
            std::fprintf(stderr,
                         "\n    mean busy %.3f, max %.3f, min %.3f, max/mean %.2f; mean idle %.3f; drawn by the "
                         "calling thread while waiting %.3f\n",
                         sum / n, most, least, most / (sum / n), wall - sum / n, by_caller);
        }
    }
    const int64_t left = c.left;
    c = Caller{};
    c.left = left;
    for (Worker& w : g_workers) {
        w.busy.store(0);
        w.by_caller.store(0);
        w.busy_base = w.by_caller_base = 0;
    }
}
