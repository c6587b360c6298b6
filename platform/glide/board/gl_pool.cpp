// board/gl_pool.cpp: the worker threads described in gl_pool.h.
//
// Signalling: `published` is the count the workers may run up to; a worker
// that finds nothing new spins for a while, then counts itself in `sleeps`
// and sleeps on `wake`, which the publisher bumps (a system call) only when
// `sleeps` moved since its last bump: a busy pipeline costs no system call,
// and workers still waking up from one bump cost no second one. Each worker's
// progress is its own `done` counter, on its own cache line; the waiting
// thread first runs, itself, the items of every worker it waits for that is
// not running them (a worker the system has not scheduled holds everybody
// up otherwise), then sleeps on the counter of a worker that is running and
// announces that in `waiting`, and the count it waits for in `wanted` (so a
// worker wakes it once it got that far, not after every few items). These
// are sequentially consistent, so an announcement and a re-check on one side
// and a store and a check of the announcement on the other never both miss.
#if defined(_WIN32) && !defined(_WIN32_WINNT)
#define _WIN32_WINNT 0x0601  // Windows 7: slim locks and condition variables
#endif
#include "gl_pool.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// Sleeps while `a` holds `old` / wakes every sleeper. On Windows through one
// slim lock and condition variable for every counter (Windows Vista and
// later; the atomic waits of the GCC 12 library there, no futex and a
// condition-variable fallback, can miss a wake-up and sleep for ever): a
// sleeper looks at the counter under the lock, and a waker passes through
// the lock after its store, so it cannot wake before the sleeper sleeps.
// Sleepers of other counters wake too, look and sleep again; wakes are rare
// (a publisher wakes only when a worker went to sleep).
#if defined(_WIN32)
SRWLOCK g_sleep_lock = SRWLOCK_INIT;
CONDITION_VARIABLE g_sleepers = CONDITION_VARIABLE_INIT;
#endif

template <typename T>
void SleepWhile(std::atomic<T>& a, T old)
{
#if defined(_WIN32)
    AcquireSRWLockExclusive(&g_sleep_lock);
    while (a.load() == old) SleepConditionVariableSRW(&g_sleepers, &g_sleep_lock, INFINITE, 0);
    ReleaseSRWLockExclusive(&g_sleep_lock);
#else
    a.wait(old);
#endif
}

template <typename T>
void WakeAll(std::atomic<T>& a)
{
#if defined(_WIN32)
    (void)a;
    AcquireSRWLockExclusive(&g_sleep_lock);
    ReleaseSRWLockExclusive(&g_sleep_lock);
    WakeAllConditionVariable(&g_sleepers);
#else
    a.notify_all();
#endif
}

constexpr int kSpins = 4000;   // polls before a worker sleeps (some tens of microseconds)
constexpr uint64_t kBatch = 16; // items a worker runs before it records its progress

inline void Relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// A worker's items: how far they were run, and whether a thread is running
// them now (the worker, or the waiting thread that took them over).
struct alignas(64) Progress {
    std::atomic<uint64_t> done{0};
    std::atomic<bool> running{false};
};

struct Pool {
    std::vector<std::thread> threads;
    std::unique_ptr<Progress[]> progress;
    GLPoolBody body = nullptr;
    // Lines by who writes them: the publisher (read by spinning workers),
    // sleeping workers, the waiting thread, the publisher alone.
    alignas(64) std::atomic<uint64_t> published{0};
    std::atomic<bool> stop{false};
    alignas(64) std::atomic<uint64_t> wake{0};
    std::atomic<uint64_t> sleeps{0};   // workers that went to sleep, ever
    alignas(64) std::atomic<int> waiting{0};
    std::atomic<uint64_t> wanted{0};   // the count the waiting thread waits for
    std::atomic<int> waited_on{0};     // the worker whose counter it sleeps on
    alignas(64) uint64_t last_published = 0;   // the publisher's own copy
    uint64_t sleeps_woken = 0;                 // sleeps at its last bump
};

Pool* g_pool = nullptr;
thread_local bool t_worker = false;

// Runs worker `index`'s items from where they stand up to `end` if no other
// thread runs them now (false: another does). The flag hands the items and
// what running them wrote from one thread to the next.
bool RunItems(Pool& p, int index, uint64_t end)
{
    Progress& mine = p.progress[size_t(index)];
    if (mine.running.load(std::memory_order_relaxed) || mine.running.exchange(true, std::memory_order_acquire))
        return false;
    const uint64_t position = mine.done.load();
    if (position < end) {
        p.body(index, position, end);
        mine.done.store(end);
    }
    mine.running.store(false, std::memory_order_release);
    return true;
}

void WorkerLoop(Pool& p, int index)
{
    Progress& mine = p.progress[size_t(index)];
    t_worker = true;
    for (;;) {
        uint64_t position = mine.done.load();
        uint64_t available = p.published.load();
        for (int spin = 0; available == position && spin < kSpins; ++spin) {
            if (p.stop.load()) return;
            Relax();
            available = p.published.load();
            position = mine.done.load();
        }
        if (available == position) {
            // The signal is read before the count goes up: a publisher that
            // sees the count bumps `wake` past this signal.
            const uint64_t signal = p.wake.load();
            p.sleeps.fetch_add(1);
            available = p.published.load();
            if (available == mine.done.load() && !p.stop.load()) SleepWhile(p.wake, signal);
            continue;
        }
        // A few items at a time, so that a wait for an early item does not
        // also wait for everything published after it.
        if (!RunItems(p, index, std::min(available, position + kBatch))) {
            Relax();   // the waiting thread runs them
            continue;
        }
        if (p.waiting.load() > 0 && p.waited_on.load() == index && mine.done.load() >= p.wanted.load())
            WakeAll(mine.done);
    }
}

} // namespace

void GL_PoolStart(int workers, GLPoolBody body)
{
    GL_PoolStop();
    if (workers < 2) workers = 2;
    g_pool = new Pool;
    g_pool->body = body;
    g_pool->progress = std::make_unique<Progress[]>(size_t(workers));
    g_pool->threads.reserve(size_t(workers));
    for (int i = 0; i < workers; ++i) g_pool->threads.emplace_back(WorkerLoop, std::ref(*g_pool), i);
}

void GL_PoolStop()
{
    if (!g_pool) return;
    Pool& p = *g_pool;
    GL_PoolWait(p.last_published);
    p.stop.store(true);
    p.wake.fetch_add(1);
    WakeAll(p.wake);
    for (std::thread& t : p.threads) t.join();
    delete g_pool;
    g_pool = nullptr;
}

bool GL_PoolRunning() { return g_pool != nullptr; }

bool GL_PoolOnWorker() { return t_worker; }

int GL_PoolWorkers() { return g_pool ? int(g_pool->threads.size()) : 0; }

void GL_PoolPublish(uint64_t count)
{
    Pool& p = *g_pool;
    if (count <= p.last_published) return;
    p.last_published = count;
    p.published.store(count);
    const uint64_t sleeps = p.sleeps.load();
    if (sleeps != p.sleeps_woken) {
        p.sleeps_woken = sleeps;
        p.wake.fetch_add(1);
        WakeAll(p.wake);
    }
}

void GL_PoolWait(uint64_t count)
{
    Pool& p = *g_pool;
    for (size_t i = 0; i < p.threads.size(); ++i) {
        std::atomic<uint64_t>& done = p.progress[i].done;
        uint64_t d = done.load();
        // Items a worker has not started (it may not even be scheduled) are
        // run here; the worker finds them done.
        for (int spin = 0; d < count && spin < kSpins; ++spin) {
            if (!RunItems(p, int(i), count)) Relax();
            d = done.load();
        }
        if (d >= count) continue;
        p.wanted.store(count);
        p.waited_on.store(int(i));
        p.waiting.fetch_add(1);
        while ((d = done.load()) < count) SleepWhile(done, d);
        p.waiting.fetch_sub(1);
    }
}

uint64_t GL_PoolDone()
{
    Pool& p = *g_pool;
    uint64_t least = p.last_published;
    for (size_t i = 0; i < p.threads.size(); ++i) least = std::min(least, p.progress[i].done.load());
    return least;
}
