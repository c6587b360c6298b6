// api/gl_perfstats.cpp: grSstPerfStats, grSstResetPerfStats, grTriStats and
// grResetTriStats over the board's counters (base/gl_stats.h). The counters
// run from grGlideInit on and wrap at 2^32 like the card's. Every read and
// reset waits for the drawing first, so it sees every primitive submitted
// before it.
#include "gl_perfstats.h"

#include "base/gl_stats.h"
#include "board/gl_queue.h"
#include "host/gl_host.h"

extern "C" {

void FX_CALL grSstPerfStats(GrSstPerfStats_t* pStats)
{
    if (GL_Tracing()) GL_TraceLine("grSstPerfStats(%s)", GL_PointerText(pStats).text);
    if (!pStats) return;
    GL_Drain();
    const GLCounters& c = gl_counters;
    pStats->pixelsIn = c.pixels_in.load(std::memory_order_relaxed);
    pStats->chromaFail = c.chroma_fail.load(std::memory_order_relaxed);
    pStats->zFuncFail = c.z_fail.load(std::memory_order_relaxed);
    pStats->aFuncFail = c.a_fail.load(std::memory_order_relaxed);
    pStats->pixelsOut = c.pixels_out.load(std::memory_order_relaxed);
}

void FX_CALL grSstResetPerfStats(void)
{
    if (GL_Tracing()) GL_TraceLine("grSstResetPerfStats()");
    GL_ResetPixelCounters();
}

void FX_CALL grTriStats(FxU32* trisProcessed, FxU32* trisDrawn)
{
    if (GL_Tracing()) GL_TraceLine("grTriStats(%s, %s)", GL_PointerText(trisProcessed).text, GL_PointerText(trisDrawn).text);
    GL_Drain();
    if (trisProcessed) *trisProcessed = gl_counters.tris_in.load(std::memory_order_relaxed);
    if (trisDrawn) *trisDrawn = gl_counters.tris_drawn.load(std::memory_order_relaxed);
}

void FX_CALL grResetTriStats()
{
    if (GL_Tracing()) GL_TraceLine("grResetTriStats()");
    GL_Drain();
    gl_counters.tris_in.store(0, std::memory_order_relaxed);
    gl_counters.tris_drawn.store(0, std::memory_order_relaxed);
}

} // extern "C"

void GL_ResetPixelCounters()
{
    GL_Drain();
    GLCounters& c = gl_counters;
    c.pixels_in.store(0, std::memory_order_relaxed);
    c.chroma_fail.store(0, std::memory_order_relaxed);
    c.z_fail.store(0, std::memory_order_relaxed);
    c.a_fail.store(0, std::memory_order_relaxed);
    c.pixels_out.store(0, std::memory_order_relaxed);
}
