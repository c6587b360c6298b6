// board/gl_pool.h: the board's worker threads. Started with the screen and stopped
// with it; knows nothing of what the workers draw.
//
// The calling thread publishes a count of work items (a sequence number that
// only grows); every worker runs every published item it has not yet run, by
// calling the body with its own index and a range [begin, end) of a few
// items at a time, recording how far it got after each. GL_PoolWait blocks
// until every worker got at least that far, running itself the items of any
// worker that has not started them (the body then runs on the waiting thread
// with that worker's index, never on two threads for one index at once).
// Workers that find nothing to do spin briefly, then sleep until the next
// publication. Only one thread (the one that started the pool) publishes and
// waits.
#pragma once

#include <cstdint>

// Runs items [begin, end) on worker `worker` (0 .. workers - 1).
using GLPoolBody = void (*)(int worker, uint64_t begin, uint64_t end);

// Starts `workers` threads (at least 2) that run `body`; the count starts at 0.
void GL_PoolStart(int workers, GLPoolBody body);
// Stops and joins the workers after they ran everything published.
void GL_PoolStop();
bool GL_PoolRunning();
// Whether the calling thread is one of the workers.
bool GL_PoolOnWorker();
int GL_PoolWorkers();

// Items [0, count) may be run.
void GL_PoolPublish(uint64_t count);
// Blocks until every worker has run the items before `count` (published).
void GL_PoolWait(uint64_t count);
// The smallest count every worker has run (no waiting).
uint64_t GL_PoolDone();
