// api/gl_lfb.h: what the board's other entry points ask of the
// linear-frame-buffer locks (gl_lfb.cpp): the buffer exchange of
// grBufferSwap with locks held.
#pragma once

// grBufferSwap's exchange of the front and back buffers, made so that the
// locks held across it keep the buffers they named.
void GL_SwapUnderLocks();
