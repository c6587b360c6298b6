// base/gl_stats.cpp: the board's counters (gl_stats.h).
#include "gl_stats.h"

GLCounters gl_counters;
