// board/gl_context.h: the board's current drawing context and span routine. Every
// render-state setter marks them stale (GL_MarkDirty); GL_PrepareDraw, called
// before a primitive is submitted, rebuilds them from the board record
// (gl_board.h) once after every change, asks the texture unit for the
// texture part (gl_texunit.h), picks the span routine for the state words
// (draw/gl_spanselect.h) and tells the drawing queue that the context
// changed (gl_queue.h). Submitting thread only.
#pragma once

#include "draw/gl_draw.h"

#include <cstdint>

struct GLDraw {
    bool dirty = true;
    GLDrawContext dc;
    GLSpanFn span = nullptr;
    int32_t span_index = -1;           // the routine's profile, -1 for the generic routine
};

extern GLDraw gl_draw;

// Marks the derived drawing state stale (every render-state setter calls it).
inline void GL_MarkDirty() { gl_draw.dirty = true; }

// To be called before anything draws into a frame buffer: under a staged
// write lock, the first such call keeps a copy of the locked buffer as it was
// filled, so that the unlock can tell the caller's writes from the drawing.
void GL_NoteFrameBufferWrite();

// Rebuilds the drawing context and picks the span routine if the state
// changed. Returns false when nothing can be drawn (no screen open).
bool GL_PrepareDraw();
