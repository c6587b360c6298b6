// api/gl_control.cpp: the board's control and status calls: grSstIdle,
// grSstIsBusy, grSstStatus, grSstVRetraceOn, grSstVideoLine, grSstControl,
// grCheckForRoom, grHints, grGlideShamelessPlug, grSplash, and the exports
// without a public prototype (grSstConfigPipeline, grSstVidMode, guMovie*,
// guFbReadRegion, guFbWriteRegion).
//
// Drawing may still go on on the board's threads after a drawing call
// returns; grSstIdle waits for it. The board reports itself never busy
// and its command FIFO always empty: whatever can see the pixels waits first. The video
// beam is simulated from the clock: 60 frames a second of the screen's height
// plus 45 blanking lines, the last 45 in vertical retrace, so a program that
// waits for the retrace or a scan line is never kept waiting for ever.
// grSplash draws nothing and the logo overlay of grGlideShamelessPlug is not
// drawn: the board shows only what the program draws.
#include "base/gl_stats.h"
#include "gl_perfstats.h"
#include "board/gl_board.h"
#include "board/gl_context.h"
#include "board/gl_profile.h"
#include "board/gl_queue.h"
#include "host/gl_host.h"

#include <chrono>

namespace {

constexpr int32_t kBlankLines = 45;
constexpr int64_t kFrameMicroseconds = 1000000 / 60;

bool g_plug = false;

// The scan line the simulated beam is on, 0 .. height + kBlankLines - 1.
uint32_t BeamLine()
{
    const GLBoard& b = gl_board;
    const int64_t lines = int64_t(b.open ? b.height : 480) + kBlankLines;
    const int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    return uint32_t((us % kFrameMicroseconds) * lines / kFrameMicroseconds);
}

bool InRetrace()
{
    const GLBoard& b = gl_board;
    return BeamLine() >= uint32_t(b.open ? b.height : 480);
}

} // namespace

extern "C" {

void FX_CALL grSstIdle(void)
{
    if (GL_Tracing()) GL_TraceLine("grSstIdle()");
    const GLProfScope profile(GLProfPart::kQuery);
    GL_Drain();
}

FxBool FX_CALL grSstIsBusy(void)
{
    // The card's first poll sends a no-op command that also clears the pixel
    // counters; every poll here is a first one, since the board is never busy.
    GL_ResetPixelCounters();
    if (GL_Tracing()) GL_TraceLine("grSstIsBusy() -> 0");
    return FXFALSE;
}

FxU32 FX_CALL grSstStatus(void)
{
    // Bits 0-5 PCI FIFO free entries (all 63), bit 6 set outside the vertical
    // retrace, bits 7-9 busy (never), bits 10-11 the displayed buffer,
    // bits 12-27 free memory FIFO entries (all), bits 28-30 swaps pending (none).
    const FxU32 status = 0x3Fu | (InRetrace() ? 0u : 1u << 6) | FxU32(gl_board.front & 3) << 10 | 0xFFFFu << 12;
    if (GL_Tracing()) GL_TraceLine("grSstStatus() -> 0x%08X", status);
    return status;
}

FxBool FX_CALL grSstVRetraceOn(void)
{
    const FxBool on = InRetrace() ? FXTRUE : FXFALSE;
    if (GL_Tracing()) GL_TraceLine("grSstVRetraceOn() -> %d", on);
    return on;
}

FxU32 FX_CALL grSstVideoLine(void)
{
    const FxU32 line = BeamLine();
    if (GL_Tracing()) GL_TraceLine("grSstVideoLine() -> %u", line);
    return line;
}

FxBool FX_CALL grSstControl(FxU32 code)
{
    if (GL_Tracing()) GL_TraceLine("grSstControl(%u) -> 1", code);
    return FXTRUE;
}

void FX_CALL grCheckForRoom(FxI32 n)
{
    if (GL_Tracing()) GL_TraceLine("grCheckForRoom(%d)", n);
}

void FX_CALL grHints(GrHint_t hintType, FxU32 hintMask)
{
    if (GL_Tracing()) GL_TraceLine("grHints(%u, 0x%X)", hintType, hintMask);
    switch (hintType) {
    case GR_HINT_STWHINT:
        gl_board.rs.stw_hint = hintMask;
        GL_MarkDirty();
        break;
    case GR_HINT_FIFOCHECKHINT:
    case GR_HINT_FPUPRECISION:
    case GR_HINT_ALLOW_MIPMAP_DITHER: break;   // nothing to check, round or dither differently here
    default: GL_Error("grHints", "unknown hint type"); break;
    }
}

void FX_CALL grGlideShamelessPlug(const FxBool on)
{
    if (GL_Tracing()) GL_TraceLine("grGlideShamelessPlug(%d)", on);
    g_plug = on != 0;
}

void FX_CALL grSplash(float x, float y, float width, float height, FxU32 frame)
{
    if (GL_Tracing())
        GL_TraceLine("grSplash(%g, %g, %g, %g, %u)", double(x), double(y), double(width), double(height), frame);
}

} // extern "C"

// Exported without a public prototype; declared here for C linkage.
extern "C" {
FX_ENTRY void FX_CALL grSstConfigPipeline(GrChipID_t chip, FxU32 reg, FxU32 value);
FX_ENTRY void FX_CALL grSstVidMode(FxU32 whichSst, sst1VideoTimingStruct* vidTimings);
FX_ENTRY void FX_CALL guMovieStart(void);
FX_ENTRY void FX_CALL guMovieStop(void);
FX_ENTRY void FX_CALL guMovieSetName(const char* name);
FX_ENTRY void FX_CALL guFbReadRegion(const int srcX, const int srcY, const int w, const int h, const void* dst,
                                     const int strideInBytes);
FX_ENTRY void FX_CALL guFbWriteRegion(const int dstX, const int dstY, const int w, const int h, const void* src,
                                      const int strideInBytes);

void FX_CALL grSstConfigPipeline(GrChipID_t chip, FxU32 reg, FxU32 value)
{
    if (GL_Tracing()) GL_TraceLine("grSstConfigPipeline(%d, %u, 0x%X)", chip, reg, value);
    GL_Error("grSstConfigPipeline", "the board has no registers to write");
}

void FX_CALL grSstVidMode(FxU32 whichSst, sst1VideoTimingStruct* vidTimings)
{
    if (GL_Tracing()) GL_TraceLine("grSstVidMode(%u, %s)", whichSst, GL_PointerText(vidTimings).text);
}

void FX_CALL guMovieStart(void)
{
    if (GL_Tracing()) GL_TraceLine("guMovieStart()");
    GL_Error("guMovieStart", "unsupported on SST hardware");
}

void FX_CALL guMovieStop(void)
{
    if (GL_Tracing()) GL_TraceLine("guMovieStop()");
    GL_Error("guMovieStop", "unsupported on SST hardware");
}

void FX_CALL guMovieSetName(const char* name)
{
    if (GL_Tracing()) GL_TraceLine("guMovieSetName(%s)", GL_PointerText(name).text);
    GL_Error("guMovieSetName", "unsupported on SST hardware");
}

void FX_CALL guFbReadRegion(const int, const int, const int, const int, const void*, const int)
{
    if (GL_Tracing()) GL_TraceLine("guFbReadRegion()");
}

void FX_CALL guFbWriteRegion(const int, const int, const int, const int, const void*, const int)
{
    if (GL_Tracing()) GL_TraceLine("guFbWriteRegion()");
}

} // extern "C"
