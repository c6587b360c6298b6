// gl_lfb.h: what the rest of the board asks of the linear-frame-buffer locks
// (gl_lfb.cpp): the staged write lock's record of drawing under it, and the
// buffer exchange of grBufferSwap with locks held.
#pragma once

// To be called before anything draws into a frame buffer: under a staged
// write lock, the first such call keeps a copy of the locked buffer as it was
// filled, so that the unlock can tell the caller's writes from the drawing.
void GL_NoteFrameBufferWrite();

// grBufferSwap's exchange of the front and back buffers, made so that the
// locks held across it keep the buffers they named.
void GL_SwapUnderLocks();
