// board/gl_texunit.cpp: texture unit 0's memory and the texture part of the
// drawing context (gl_texunit.h). The memory is a byte array of 2 or 4 MB
// (the host configuration at grGlideInit) followed by GL_TMU_GUARD zero
// bytes; the drawing reads the decoded copies of gl_texcache.h.
#include "gl_texunit.h"

#include "gl_board.h"
#include "gl_texcache.h"
#include "gl_texlayout.h"
#include "host/gl_host.h"

#include <cstddef>

void GL_ResetTextureUnit()
{
    GLBoard& b = gl_board;
    b.tmu_size = uint32_t(GL_Config().tmu_memory_mb) * 1024u * 1024u;
    b.tmu.assign(size_t(b.tmu_size) + GL_TMU_GUARD, 0);
    GL_ForgetAllTextures();
}

void GL_PrepareTexture(GLDrawContext& dc, const GLRenderState& rs)
{
    const GLBoard& b = gl_board;
    dc.lod_large = dc.lod_small = 0;
    dc.lod_bias = rs.tex_lod_bias;
    dc.texels = nullptr;
    for (int32_t lod = 0; lod < 9; ++lod)
        dc.level_offset[lod] = 0, dc.level_width[lod] = dc.level_height[lod] = 1, dc.level_wshift[lod] = 0;
    if (!rs.tex_source_valid || b.tmu.empty()) return;
    dc.texels = GL_DecodedTexture(rs, dc.level_offset);
    for (int32_t lod = rs.tex_large_lod; lod <= rs.tex_small_lod; ++lod) {
        const GLLevelSize s = GL_LevelSize(lod, rs.tex_aspect);
        dc.level_width[lod] = s.width;
        dc.level_height[lod] = s.height;
        int32_t shift = 0;
        while ((1 << shift) < s.width) ++shift;
        dc.level_wshift[lod] = shift;
    }
    dc.lod_large = rs.tex_large_lod;
    dc.lod_small = rs.tex_small_lod;
}
