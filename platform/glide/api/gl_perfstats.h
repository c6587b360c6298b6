// api/gl_perfstats.h: the reset of the pixel counters (gl_perfstats.cpp) for
// the entry points that clear them besides grSstResetPerfStats.
#pragma once

// Waits for the drawing, then zeroes the pixel counters (grGlideInit, and
// the first poll of grSstIsBusy).
void GL_ResetPixelCounters();
