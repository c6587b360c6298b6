// draw/gl_spanselect.h: the choice of a span routine for a set of normalised
// state words (gl_spanselect.cpp): a specialised routine of the profile table
// (gl_spanprofiles.h) where one matches, else the generic routine.
#pragma once

#include "gl_draw.h"

#include <cstdint>

// The span routine for a set of normalised words, and its table index (-1 generic).
GLSpanFn GL_SelectSpan(const GLWords& words, int32_t* index);
GLSpanFn GL_GenericSpan();
