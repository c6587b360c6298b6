// board/gl_board.cpp: the board record (gl_board.h) and the colour buffer
// behind a buffer name.
#include "gl_board.h"

GLBoard gl_board;

uint16_t* GL_ColourBuffer(int32_t buffer)
{
    GLBoard& b = gl_board;
    if (!b.open) return nullptr;
    if (buffer == GR_BUFFER_FRONTBUFFER) return b.buffers[b.front];
    if (buffer == GR_BUFFER_BACKBUFFER) return b.buffers[1 - b.front];
    return nullptr;
}
