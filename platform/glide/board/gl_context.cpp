// board/gl_context.cpp: the board's current drawing context (gl_context.h), rebuilt
// from the render registers and the open screen.
#include "gl_context.h"

#include "base/gl_tables.h"
#include "draw/gl_normalise.h"
#include "draw/gl_spanselect.h"
#include "gl_board.h"
#include "gl_queue.h"
#include "gl_texunit.h"

#include <cstring>
#include "host/gl_host.h"

#include <algorithm>

// Turns the render registers and the open screen into the one context that primitives are drawn
// with. While the dirty flag is set, a rebuild normalises the registers into state words, derives
// colours and clip window, then picks the span routine from those words and hands both to the
// queue. The rebuild first gives a staged write lock the chance to snapshot its buffer.
GLDraw gl_draw;

namespace {

// The top byte is dropped: 0x80FF4020 gives 255, 64, 32. Callers that need alpha shift it out
// themselves.
void Unpack(uint32_t argb, int32_t& r, int32_t& g, int32_t& b)
{
    r = int32_t((argb >> 16) & 255);
    g = int32_t((argb >> 8) & 255);
    b = int32_t(argb & 255);
}

} // namespace

void GL_NoteFrameBufferWrite()
{
    GLBoard& b = gl_board;
    // Once drawn is set the snapshot must stay as it is; copying again would mix drawn pixels into
    // it.
    if (!b.write_lock.staged || b.write_lock.general || b.staging.drawn) return;
    GL_Drain();
    GLLfbStaging& st = b.staging;
    const uint16_t* src = GL_BufferPixels(b.write_lock.buffer);
    st.snapshot.resize(size_t(GL_ROW_PIXELS) * size_t(b.height));
    for (int32_t y = 0; y < b.height; ++y)
        std::memcpy(st.snapshot.data() + size_t(y) * GL_ROW_PIXELS, src + size_t(y) * GL_ROW_PIXELS, size_t(b.width) * 2);
    st.drawn = true;
}

bool GL_PrepareDraw()
{
    const GLBoard& b = gl_board;
    if (!b.open) return false;
    GLDraw& d = gl_draw;
    if (!d.dirty) return true;
    GL_NoteFrameBufferWrite();
    const GLRenderState& rs = b.rs;
    const GLTables& t = GL_Tables();
    GLDrawContext& dc = d.dc;

    GLBoardFacts facts;
    facts.has_aux = b.aux != nullptr;
    facts.dither_allowed = GL_Config().dither != 0;
    facts.texture_ready = rs.tex_source_valid != 0 && !b.tmu.empty();
    facts.single_level = rs.tex_small_lod == rs.tex_large_lod;
    facts.reduce = !GL_Config().force_generic;
    dc.words = GL_NormaliseState(rs, facts);

    // Resolved through the board's front index now, so a swap that changes the index leaves this
    // pointer stale until the next rebuild.
    dc.colour = GL_ColourBuffer(rs.render_buffer);
    dc.aux = b.aux;
    dc.row_pixels = b.row_pixels;
    dc.scale = b.scale;
    Unpack(rs.constant_argb, dc.const_r, dc.const_g, dc.const_b);
    dc.const_a = int32_t(rs.constant_argb >> 24);
    dc.chroma_rgb = rs.chroma_argb & 0xFFFFFFu;
    dc.alpha_ref = rs.alpha_ref;
    dc.depth_bias = rs.depth_bias;
    Unpack(rs.fog_argb, dc.fog_r, dc.fog_g, dc.fog_b);
    dc.fog_table = b.fog_table;
    dc.fog_delta = b.fog_delta;
    dc.tc_rgb_function = rs.tc_rgb_function;
    dc.tc_rgb_factor = rs.tc_rgb_factor;
    dc.tc_alpha_function = rs.tc_alpha_function;
    dc.tc_alpha_factor = rs.tc_alpha_factor;
    dc.tc_rgb_invert = rs.tc_rgb_invert;
    dc.tc_alpha_invert = rs.tc_alpha_invert;
    dc.detail_bias = rs.tex_detail_bias * 256;
    dc.detail_scale = rs.tex_detail_scale;
    dc.detail_max = rs.tex_detail_max;
    GL_PrepareTexture(dc, rs);

    dc.bayer4 = t.bayer4;
    dc.patterns = &GL_Patterns();

    // Maxima are clamped to the screen first, then minima to the maxima, so min never exceeds max:
    // at width 640, a window 700 to 800 becomes the empty 640 to 640.
    dc.clip_x1 = int32_t(std::min<uint32_t>(rs.clip_maxx, uint32_t(b.width)));
    dc.clip_y1 = int32_t(std::min<uint32_t>(rs.clip_maxy, uint32_t(b.height)));
    dc.clip_x0 = int32_t(std::min<uint32_t>(rs.clip_minx, uint32_t(dc.clip_x1)));
    dc.clip_y0 = int32_t(std::min<uint32_t>(rs.clip_miny, uint32_t(dc.clip_y1)));
    dc.flip_y = rs.origin == GR_ORIGIN_LOWER_LEFT;
    dc.flip_y16 = b.height * 16;
    // Mirrors the window into memory rows, swapping its ends: at height 480, rows 100 to 200
    // become 280 to 380. The old clip_y0 is saved because it is overwritten first.
    if (dc.flip_y) {
        const int32_t y0 = dc.clip_y0;
        dc.clip_y0 = b.height - dc.clip_y1;
        dc.clip_y1 = b.height - y0;
    }
    dc.cull_mode = rs.cull_mode;
    dc.delta0 = rs.cc_delta0 != 0;
    dc.delta0_r = rs.delta0_r, dc.delta0_g = rs.delta0_g, dc.delta0_b = rs.delta0_b;
    // Modes are read from the normalised words, not the registers, so this must follow
    // GL_NormaliseState.
    const GLPixelOps ops{dc.words.w1};
    const bool w_read = ops.depth_mode() == GR_DEPTHBUFFER_WBUFFER ||
                        ops.depth_mode() == GR_DEPTHBUFFER_WBUFFER_COMPARE_TO_BIAS || ops.fog_mode() == GR_FOG_WITH_TABLE;
    // The texture unit's separate w counts only if a texture is used and neither w-buffering nor
    // table fog reads w.
    dc.tmu_w = (rs.stw_hint & GR_STWHINT_W_DIFF_TMU0) != 0 && GLColorPath{dc.words.w0}.texture() != 0 && !w_read;

    d.span = GL_SelectSpan(dc.words, &d.span_index);
    d.dirty = false;
    GL_QueueContextChanged(dc, d.span);
    return dc.colour != nullptr;
}
