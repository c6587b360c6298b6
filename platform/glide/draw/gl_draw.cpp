// draw/gl_draw.cpp: the row patterns of the dither and level-of-detail
// rounding (gl_draw.h), built here once from the Bayer matrix.
#include "gl_draw.h"

#include "base/gl_tables.h"

const GLPatterns& GL_Patterns()
{
    // Never destroyed, like the tables: queued spans may still read the
    // patterns while the process runs its exit handlers.
    static const GLPatterns* const patterns = [] {
        auto* p = new GLPatterns;
        const GLTables& t = GL_Tables();
        for (int y = 0; y < 4; ++y)
            for (int phase = 0; phase < 4; ++phase)
                for (int i = 0; i < GL_BLOCK; ++i) {
                    const int x = phase + i;
                    p->dither[1][y][phase][i] = t.bayer4[y][x & 3];
                    p->dither[0][y][phase][i] = t.bayer4[y & 1][x & 1];
                    p->lod[1][y][phase][i] = t.bayer4[y][x & 3] * 16 + 8;
                    p->lod[0][y][phase][i] = 128;
                }
        return p;
    }();
    return *patterns;
}
