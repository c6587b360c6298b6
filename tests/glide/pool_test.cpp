// The board's worker pool (gl_pool.h), built into this program: every
// worker's items run exactly once, in order, never on two threads at once,
// whether the worker runs them or a waiting thread takes them over; a wait
// returns only once every worker got that far.
#include "gl_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <random>

namespace {

constexpr int kMaxWorkers = 16;

// What the body saw, per worker index.
struct Record {
    std::atomic<uint64_t> next{0};      // the first item not yet run
    std::atomic<bool> inside{false};    // a thread runs this worker's items now
    std::atomic<int> faults{0};         // ranges out of order, or run on two threads at once
};

Record g_records[kMaxWorkers];

void Body(int worker, uint64_t begin, uint64_t end)
{
    Record& r = g_records[worker];
    if (r.inside.exchange(true)) r.faults.fetch_add(1);
    if (begin != r.next.load() || end <= begin) r.faults.fetch_add(1);
    r.next.store(end);
    r.inside.store(false);
}

struct Case {
    int workers;
    uint64_t items;
    int publish_step;   // the most items published at once
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.workers << " workers, " << c.items << " items, published up to " << c.publish_step << " at once";
}

class Pool : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        for (Record& r : g_records) {
            r.next = 0;
            r.faults = 0;
        }
    }
    void TearDown() override { GL_PoolStop(); }
};

TEST_P(Pool, EveryWorkersItemsRunOnceInOrderWhoeverRunsThem)
{
    const Case c = GetParam();
    std::mt19937 rng(unsigned(c.workers * 1000 + c.publish_step));
    GL_PoolStart(c.workers, Body);
    ASSERT_EQ(GL_PoolWorkers(), c.workers);
    uint64_t published = 0;
    while (published < c.items) {
        published = std::min<uint64_t>(c.items, published + 1 + rng() % uint64_t(c.publish_step));
        GL_PoolPublish(published);
        const unsigned pick = rng() % 4;
        if (pick == 0) {
            // A wait for everything so far: every worker got that far.
            GL_PoolWait(published);
            for (int w = 0; w < c.workers; ++w) ASSERT_GE(g_records[w].next.load(), published) << "worker " << w;
            EXPECT_EQ(GL_PoolDone(), published);
        } else if (pick == 1) {
            // A wait for an earlier item.
            const uint64_t upto = published - rng() % published;
            GL_PoolWait(upto);
            for (int w = 0; w < c.workers; ++w) ASSERT_GE(g_records[w].next.load(), upto) << "worker " << w;
        }
    }
    GL_PoolStop();
    EXPECT_FALSE(GL_PoolRunning());
    for (int w = 0; w < c.workers; ++w) {
        EXPECT_EQ(g_records[w].next.load(), c.items) << "worker " << w;
        EXPECT_EQ(g_records[w].faults.load(), 0) << "worker " << w;
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, Pool,
                         ::testing::Values(Case{2, 20000, 3}, Case{3, 20000, 40}, Case{7, 20000, 1},
                                           Case{16, 20000, 7}, Case{16, 5000, 200}));

} // namespace
