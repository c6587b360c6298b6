// api/gl_hostext.cpp: the host extension's calls that reach the board
// (glide_host.h): buffer copies and pixel reads for the host (after the
// drawing, colour buffers as the video output shows them), configuration
// changes (the drawing context is rebuilt at the next primitive) and the
// span routine in use.
#include "board/gl_board.h"
#include "board/gl_context.h"
#include "board/gl_profile.h"
#include "board/gl_queue.h"
#include "host/gl_gamma.h"
#include "host/gl_host.h"

#include <cstring>

namespace {

// The buffer behind a host buffer number (0 front, 1 back, 2 aux), drained.
const uint16_t* HostBuffer(int buffer)
{
    const GLBoard& b = gl_board;
    if (!b.open) return nullptr;
    const GLProfScope profile(GLProfPart::kHostRead);
    GL_Drain();
    if (buffer == 0) return b.buffers[b.front];
    if (buffer == 1) return b.buffers[1 - b.front];
    if (buffer == 2) return b.aux;
    return nullptr;
}

} // namespace

extern "C" {

int GH_CopyBuffer(int buffer, uint16_t* dst, int dst_stride_pixels)
{
    const GLBoard& b = gl_board;
    const uint16_t* src = dst ? HostBuffer(buffer) : nullptr;
    if (!src) return 0;
    // Colour buffers as the video output shows them (gamma corrected).
    if (buffer != 2) src = GL_GammaView(src, b.width * b.scale, b.height * b.scale, b.row_pixels);
    const size_t s = size_t(b.scale);
    for (int y = 0; y < b.height; ++y) {
        const uint16_t* row = src + size_t(y) * s * size_t(b.row_pixels);
        uint16_t* out = dst + size_t(y) * size_t(dst_stride_pixels);
        if (s == 1)
            std::memcpy(out, row, size_t(b.width) * 2);
        else
            for (int x = 0; x < b.width; ++x) out[x] = row[size_t(x) * s];
    }
    return 1;
}

int GH_CopyBufferFull(int buffer, uint16_t* dst, int dst_stride_pixels)
{
    const GLBoard& b = gl_board;
    const uint16_t* src = dst ? HostBuffer(buffer) : nullptr;
    if (!src) return 0;
    const int width = b.width * b.scale, height = b.height * b.scale;
    if (buffer != 2) src = GL_GammaView(src, width, height, b.row_pixels);
    for (int y = 0; y < height; ++y)
        std::memcpy(dst + size_t(y) * size_t(dst_stride_pixels), src + size_t(y) * size_t(b.row_pixels),
                    size_t(width) * 2);
    return 1;
}

int GH_BufferSize(int* width, int* height)
{
    const GLBoard& b = gl_board;
    if (width) *width = b.open ? b.width * b.scale : 0;
    if (height) *height = b.open ? b.height * b.scale : 0;
    return b.open ? b.scale : 0;
}

uint16_t GH_ReadPixel(int buffer, int x, int y)
{
    const GLBoard& b = gl_board;
    if (!b.open || x < 0 || y < 0 || x >= b.width || y >= b.height) return 0;
    const uint16_t* src = HostBuffer(buffer);
    if (!src) return 0;
    return src[size_t(y) * size_t(b.scale) * size_t(b.row_pixels) + size_t(x) * size_t(b.scale)];
}

void GH_SetConfig(const GH_Config* config)
{
    if (!config) return;
    GL_SetConfig(*config);
    GL_MarkDirty();
}

void GH_ResetConfig(void)
{
    GL_ResetConfig();
    GL_MarkDirty();
}

int GH_SpanPath(void)
{
    GL_PrepareDraw();
    return gl_draw.span_index;
}

} // extern "C"
