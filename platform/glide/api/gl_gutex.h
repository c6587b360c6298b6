// api/gl_gutex.h: the utility texture manager's reset (gl_gutex.cpp), for the
// calls that begin a new screen.
#pragma once

// The utility texture manager forgets every allocation (grSstWinOpen, guTexMemReset).
void GL_ResetTextureManager();
