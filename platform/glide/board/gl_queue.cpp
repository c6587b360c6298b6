// board/gl_queue.cpp: the drawing queue described in gl_queue.h.
//
// Two rings, written by the submitting thread only: commands (a primitive
// and the number of its drawing context) and drawing contexts (a copy of the
// board's context and span routine, made at the first submission after the
// context changed). A command slot is written again only once every worker
// has run the command that used it before; a context slot only once every
// worker has run the last command that used its old context. The pool
// (gl_pool.h) counts commands: a command is handed to the workers by
// publishing the count up to it, a few at a time.
#include "gl_queue.h"

#include "gl_board.h"
#include "gl_pool.h"
#include "gl_profile.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

enum class Kind : uint8_t { kTriangle, kLine, kPoint, kClear, kRows };

struct Command {
    Kind kind;
    uint32_t context;
    union {
        GLVertexIn v[3];
        GLClear clear;
        GLRowsJob rows;
    };
};

struct Context {
    GLDrawContext dc;
    GLSpanFn span = nullptr;
    uint64_t last_use = 0;   // the last command that used it (submitting thread only)
};

constexpr uint64_t kCommands = 8192;    // a power of two
constexpr uint64_t kContexts = 4096;    // a power of two
constexpr uint64_t kPublishEvery = 16;
constexpr int32_t kStripeShift = 3;     // stripes of 8 rows

struct Queue {
    std::unique_ptr<Command[]> commands;
    std::unique_ptr<Context[]> contexts;
    int workers = 0;
    uint64_t submitted = 0, published = 0;
    uint64_t done = 0;                   // every worker has run the commands before this
    uint64_t contexts_made = 0;
    uint32_t context = 0;                // the context new commands use
    bool context_stale = true;
    // One past the last command that writes into each colour buffer (0 none).
    uint64_t writes_end[2] = {0, 0};
};

// The colour buffer a command writes into: 0 or 1, as gl_board.buffers.
int BufferIndex(const void* buffer) { return buffer == gl_board.buffers[1] ? 1 : 0; }

Queue g_queue;

// The context and routine new primitives are drawn with (GL_QueueContextChanged);
// an empty one until the first change (row jobs read no context).
const GLDrawContext g_no_context{};
const GLDrawContext* g_current_dc = &g_no_context;
GLSpanFn g_current_span = nullptr;

void DrawCommands(int worker, uint64_t begin, uint64_t end)
{
    const Queue& q = g_queue;
    const GLRows rows{kStripeShift, q.workers, worker};
    for (uint64_t s = begin; s < end; ++s) {
        const Command& c = q.commands[s & (kCommands - 1)];
        const Context& x = q.contexts[c.context & (kContexts - 1)];
        switch (c.kind) {
        case Kind::kTriangle: GL_SetupTriangle(x.dc, x.span, c.v, rows); break;
        case Kind::kLine: GL_SetupLine(x.dc, x.span, c.v[0], c.v[1], rows); break;
        case Kind::kPoint: GL_SetupPoint(x.dc, x.span, c.v[0], rows); break;
        case Kind::kClear: GL_ClearRows(x.dc, c.clear, rows); break;
        case Kind::kRows:
            GL_ForOwnedRows(rows, 0, c.rows.rows,
                            [&](int64_t first, int64_t end) { c.rows.run(c.rows, int32_t(first), int32_t(end)); });
            break;
        }
    }
}

void RunCommands(int worker, uint64_t begin, uint64_t end)
{
    if (!gl_profiling) {
        DrawCommands(worker, begin, end);
        return;
    }
    const int64_t start = GL_ProfNow();
    DrawCommands(worker, begin, end);
    GL_ProfWorker(worker, GL_ProfNow() - start, !GL_PoolOnWorker());
}

void Publish()
{
    Queue& q = g_queue;
    if (q.published == q.submitted) return;
    q.published = q.submitted;
    GL_PoolPublish(q.published);
}

// Blocks until every worker has run the commands before `count`.
void WaitFor(uint64_t count)
{
    Queue& q = g_queue;
    if (q.done >= count) return;
    const int64_t start = gl_profiling ? GL_ProfNow() : 0;
    Publish();
    q.done = GL_PoolDone();
    if (q.done < count) {
        GL_PoolWait(count);
        q.done = count;
    }
    if (gl_profiling) GL_ProfWaited(start);
}

// Primitives go straight to the span routine: no workers, or a lock hands
// out a buffer itself.
bool Direct()
{
    const GLBoard& b = gl_board;
    if (g_queue.workers == 0) return true;
    if (b.read_lock.held || (b.write_lock.held && !b.write_lock.staged)) {
        GL_Drain();
        return true;
    }
    return false;
}

Command& Reserve(Kind kind)
{
    Queue& q = g_queue;
    if (q.context_stale) {
        const uint64_t j = q.contexts_made++;
        Context& slot = q.contexts[j & (kContexts - 1)];
        if (j >= kContexts) WaitFor(slot.last_use + 1);
        slot.dc = *g_current_dc;
        slot.span = g_current_span;
        q.context = uint32_t(j & (kContexts - 1));
        q.context_stale = false;
    }
    const uint64_t s = q.submitted;
    if (s >= kCommands) WaitFor(s - kCommands + 1);
    Command& c = q.commands[s & (kCommands - 1)];
    c.kind = kind;
    c.context = q.context;
    q.contexts[q.context].last_use = s;
    if (kind != Kind::kRows) q.writes_end[BufferIndex(q.contexts[q.context].dc.colour)] = s + 1;
    return c;
}

void Commit()
{
    Queue& q = g_queue;
    ++q.submitted;
    if (q.submitted - q.published >= kPublishEvery) Publish();
}

const GLRows kAllRows{};

// A process that ends with the screen open: the workers finish what they
// were given before the buffers and tables they draw with are destroyed.
#if !defined(_WIN32)
void DrainAtExit() { GL_Drain(); }
#endif

} // namespace

void GL_QueueStart(int threads)
{
    GL_QueueStop();
    Queue& q = g_queue;
    if (threads <= 1) return;
    if (!q.commands) {
#if !defined(_WIN32)
        // Not in the Windows DLL: there the handlers of a DLL run at its
        // DLL_PROCESS_DETACH, after ExitProcess has ended the workers, and
        // waiting for them would never return (a plug-in's fatal error ends
        // the process with exit(1) while the screen is open).
        std::atexit(DrainAtExit);
#endif
        q.commands = std::make_unique<Command[]>(kCommands);
        q.contexts = std::make_unique<Context[]>(kContexts);
    }
    q.workers = threads;
    q.submitted = q.published = q.done = 0;
    q.contexts_made = 0;
    q.context_stale = true;
    q.writes_end[0] = q.writes_end[1] = 0;
    GL_PoolStart(threads, RunCommands);
}

void GL_QueueStop()
{
    Queue& q = g_queue;
    if (q.workers == 0) {
        GL_ProfReport(0);   // the calling thread drew alone
        return;
    }
    GL_Drain();
    GL_PoolStop();
    GL_ProfReport(q.workers);
    q.workers = 0;
}

int GL_QueueWorkers() { return g_queue.workers; }

void GL_QueueContextChanged(const GLDrawContext& dc, GLSpanFn span)
{
    g_current_dc = &dc;
    g_current_span = span;
    g_queue.context_stale = true;
}

void GL_SubmitTriangle(const GLVertexIn v[3])
{
    const GLProfScope profile(GLProfPart::kSubmit);
    GL_ProfDraw();
    if (Direct()) {
        GL_SetupTriangle(*g_current_dc, g_current_span, v, kAllRows);
        return;
    }
    Command& c = Reserve(Kind::kTriangle);
    c.v[0] = v[0], c.v[1] = v[1], c.v[2] = v[2];
    Commit();
}

void GL_SubmitLine(const GLVertexIn& a, const GLVertexIn& b)
{
    const GLProfScope profile(GLProfPart::kSubmit);
    GL_ProfDraw();
    if (Direct()) {
        GL_SetupLine(*g_current_dc, g_current_span, a, b, kAllRows);
        return;
    }
    Command& c = Reserve(Kind::kLine);
    c.v[0] = a, c.v[1] = b;
    Commit();
}

void GL_SubmitPoint(const GLVertexIn& p)
{
    const GLProfScope profile(GLProfPart::kSubmit);
    GL_ProfDraw();
    if (Direct()) {
        GL_SetupPoint(*g_current_dc, g_current_span, p, kAllRows);
        return;
    }
    Command& c = Reserve(Kind::kPoint);
    c.v[0] = p;
    Commit();
}

void GL_SubmitClear(const GLClear& clear)
{
    const GLProfScope profile(GLProfPart::kSubmit);
    GL_ProfDraw();
    if (Direct()) {
        GL_ClearRows(*g_current_dc, clear, kAllRows);
        return;
    }
    Command& c = Reserve(Kind::kClear);
    c.clear = clear;
    Commit();
}

uint64_t GL_SubmitRows(const GLRowsJob& job)
{
    const GLProfScope profile(GLProfPart::kSubmit);
    if (Direct()) {
        job.run(job, 0, job.rows);
        return 0;
    }
    Command& c = Reserve(Kind::kRows);
    c.rows = job;
    g_queue.writes_end[BufferIndex(job.dst)] = g_queue.submitted + 1;
    Commit();
    return g_queue.submitted;
}

void GL_DrainUpTo(uint64_t place)
{
    Queue& q = g_queue;
    if (q.workers == 0) return;
    WaitFor(std::min(place, q.submitted));
}

void GL_DrainWritesTo(const uint16_t* buffer)
{
    if (g_queue.workers == 0) return;
    WaitFor(g_queue.writes_end[BufferIndex(buffer)]);
}

bool GL_QueueIdle()
{
    Queue& q = g_queue;
    if (q.workers == 0 || q.done >= q.submitted) return true;
    Publish();
    q.done = GL_PoolDone();
    return q.done >= q.submitted;
}

void GL_Drain()
{
    Queue& q = g_queue;
    if (q.workers == 0) return;
    WaitFor(q.submitted);
}
