// draw/gl_spanwide.h: the span routines built for x86 processors with AVX2
// (gl_spanwide.cpp; 64-bit and 32-bit builds alike), in the order of the
// table of gl_spanprofiles.h.
#pragma once

#include "gl_draw.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define GL_WIDE_SPANS 1
// The table of AVX2 routines: one per profile, then the generic routine.
const GLSpanFn* GL_WideSpanTable();
#endif
