// gl_pool.cpp: the worker threads described in gl_pool.h.
//
// Signalling: `published` is the count the workers may run up to; a worker
// that finds nothing new spins for a while, then announces itself in
// `sleepers` and sleeps on `wake`, which the publisher bumps only when
// somebody sleeps (so a busy pipeline costs no system call). Each worker's
// progress is its own `done` counter, on its own cache line; the waiting
// thread sleeps on the counter of the worker it waits for and announces that
// in `waiting`. All of these are sequentially consistent, so an announcement
// and a re-check on one side and a store and a check of the announcement on
// the other never both miss.
#if defined(_WIN32) && !defined(_WIN32_WINNT)
#define _WIN32_WINNT 0x0602  // WaitOnAddress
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

// Sleeps while `a` holds `old` / wakes every sleeper. On Windows through
// WaitOnAddress: the atomic waits of the GCC 12 library there (no futex, a
// condition-variable fallback) can miss a wake-up and sleep for ever.
template <typename T>
void SleepWhile(std::atomic<T>& a, T old)
{
#if defined(_WIN32)
    static_assert(sizeof(std::atomic<T>) == sizeof(T));
    while (a.load() == old) WaitOnAddress(&a, &old, sizeof(T), INFINITE);
#else
    a.wait(old);
#endif
}

template <typename T>
void WakeAll(std::atomic<T>& a)
{
#if defined(_WIN32)
    WakeByAddressAll(&a);
#else
    a.notify_all();
#endif
}

constexpr int kSpins = 4000;   // polls before a worker sleeps (some tens of microseconds)

inline void Relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

struct alignas(64) Progress {
    std::atomic<uint64_t> done{0};
};

struct Pool {
    std::vector<std::thread> threads;
    std::unique_ptr<Progress[]> progress;
    GLPoolBody body = nullptr;
    alignas(64) std::atomic<uint64_t> published{0};
    alignas(64) std::atomic<uint64_t> wake{0};
    std::atomic<int> sleepers{0};
    std::atomic<bool> stop{false};
    alignas(64) std::atomic<int> waiting{0};
    uint64_t last_published = 0;   // the publisher's own copy
};

Pool* g_pool = nullptr;

void WorkerLoop(Pool& p, int index)
{
    uint64_t position = 0;
    Progress& mine = p.progress[size_t(index)];
    for (;;) {
        uint64_t available = p.published.load();
        for (int spin = 0; available == position && spin < kSpins; ++spin) {
            if (p.stop.load()) return;
            Relax();
            available = p.published.load();
        }
        if (available == position) {
            p.sleepers.fetch_add(1);
            const uint64_t signal = p.wake.load();
            available = p.published.load();
            if (available == position && !p.stop.load()) SleepWhile(p.wake, signal);
            p.sleepers.fetch_sub(1);
            continue;
        }
        p.body(index, position, available);
        position = available;
        mine.done.store(position);
        if (p.waiting.load() > 0) WakeAll(mine.done);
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

int GL_PoolWorkers() { return g_pool ? int(g_pool->threads.size()) : 0; }

void GL_PoolPublish(uint64_t count)
{
    Pool& p = *g_pool;
    if (count <= p.last_published) return;
    p.last_published = count;
    p.published.store(count);
    if (p.sleepers.load() > 0) {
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
        for (int spin = 0; d < count && spin < kSpins; ++spin) {
            Relax();
            d = done.load();
        }
        if (d >= count) continue;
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
