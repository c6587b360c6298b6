// base/gl_stats.h: the board's counters: the pixel counters of grSstPerfStats
// (pixels in, chroma-key, depth-test and alpha-test failures, pixels out) and
// the triangle counters of grTriStats (triangles in, triangles drawn). The
// span routines and the set-up add to them; they are atomic so that
// primitives drawn on several threads count exactly once, and additions are
// made once per batch of spans, not per pixel. The entry points that read and
// reset them are in api/gl_perfstats.cpp.
#pragma once

#include <atomic>
#include <cstdint>

struct GLCounters {
    std::atomic<uint32_t> pixels_in{0}, chroma_fail{0}, z_fail{0}, a_fail{0}, pixels_out{0};
    std::atomic<uint32_t> tris_in{0}, tris_drawn{0};
};

extern GLCounters gl_counters;

// Counts of one batch of spans, added to gl_counters at once.
struct GLPixelCounts {
    uint32_t in = 0, chroma_fail = 0, z_fail = 0, a_fail = 0, out = 0;
    void AddTo(GLCounters& c) const
    {
        if (in == 0 && out == 0) return;
        c.pixels_in.fetch_add(in, std::memory_order_relaxed);
        c.chroma_fail.fetch_add(chroma_fail, std::memory_order_relaxed);
        c.z_fail.fetch_add(z_fail, std::memory_order_relaxed);
        c.a_fail.fetch_add(a_fail, std::memory_order_relaxed);
        c.pixels_out.fetch_add(out, std::memory_order_relaxed);
    }
};
