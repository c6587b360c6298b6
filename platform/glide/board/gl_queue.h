// board/gl_queue.h: the board's drawing queue. Every primitive (triangle, line,
// point, buffer clear) is submitted here after GL_PrepareDraw; with worker
// threads it is queued in submission order together with the drawing
// context it needs, and every worker draws it on its own rows (gl_setup.h,
// GLRows), primitive after primitive, so each pixel sees the same operations
// in the same order whatever the thread count. Without workers (one thread)
// it is drawn at once on the calling thread.
//
// Whatever lets the application or the host look at the frame buffer, or
// changes what a queued primitive still reads, drains the queue first
// (GL_Drain). While a lock hands out a buffer itself (a read lock, a direct
// write lock), primitives are drawn at once on the calling thread, after the
// queue was drained, so the caller's own pixel accesses and the drawing keep
// their order.
#pragma once

#include "gl_setup.h"

#include <cstdint>

// Work over the rows of a buffer that must keep its place among the
// primitives (a staged lock's fill and write-back): run(job, first, end) for
// runs of rows [first, end) of [0, rows), each run on the thread that draws
// those rows (at scale 1, where buffer rows are screen rows).
struct GLRowsJob {
    void (*run)(const GLRowsJob& job, int32_t first, int32_t end);
    void* dst;
    const void* src;
    const void* reference;
    int32_t width, rows, format;
};

// Starts the workers for an opened screen (threads <= 1: none) and stops them.
void GL_QueueStart(int threads);
void GL_QueueStop();
// Worker threads drawing now (0 without the queue).
int GL_QueueWorkers();

// The drawing context changed: the primitives submitted from now on are
// drawn with dc and span. dc stays where it is and unchanged until the next
// call (GL_PrepareDraw rebuilds the board's context in place, then calls
// this); a queued primitive draws with a copy made at its submission.
void GL_QueueContextChanged(const GLDrawContext& dc, GLSpanFn span);

void GL_SubmitTriangle(const GLVertexIn v[3]);
void GL_SubmitLine(const GLVertexIn& a, const GLVertexIn& b);
void GL_SubmitPoint(const GLVertexIn& p);
void GL_SubmitClear(const GLClear& clear);
// Returns the job's place: GL_DrainUpTo(place) waits until it has run.
uint64_t GL_SubmitRows(const GLRowsJob& job);
void GL_DrainUpTo(uint64_t place);

// Returns once every submitted primitive is drawn.
void GL_Drain();
// Whether every submitted primitive is drawn (no waiting).
bool GL_QueueIdle();
// Returns once every submitted primitive that writes into colour buffer
// `buffer` (row 0) is drawn; the others may still be drawing.
void GL_DrainWritesTo(const uint16_t* buffer);
