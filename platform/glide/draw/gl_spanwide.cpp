// draw/gl_spanwide.cpp: the span routines of gl_spanprofiles.h built for x86
// processors with AVX2 (the 32-bit Windows build too). This file alone is compiled for AVX2 (see the
// CMakeLists); gl_spanselect.cpp calls into it only where the processor
// has it.
#include "gl_spanwide.h"

#ifdef GL_WIDE_SPANS
#include "gl_spanprofiles.h"

const GLSpanFn* GL_WideSpanTable()
{
    return kSpanTable.data();
}
#endif
