// board/gl_texunit.h: texture unit 0 as the rest of the board sees it
// (gl_texunit.cpp): its memory, allocated for the configured size, and the
// texture part of a drawing context, prepared from the texture source.
#pragma once

#include "draw/gl_draw.h"

// Allocation of TMU memory for the configured size (grGlideInit, which
// then marks the drawing context stale: its texels were in the old memory).
void GL_ResetTextureUnit();

// Rebuilds the texture part of the drawing context from the texture source:
// the decoded levels (gl_texcache.h) and their sizes.
void GL_PrepareTexture(GLDrawContext& dc, const GLRenderState& rs);
