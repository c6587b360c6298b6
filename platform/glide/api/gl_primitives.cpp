// api/gl_primitives.cpp: the drawing entry points grDrawTriangle, grDrawLine and
// grDrawPoint, and GL_DrawTriangle for the other calls that draw triangles
// (gl_primitives.h). Each brings the drawing context up to date
// (gl_context.h) and hands the primitive's vertex values to the drawing
// queue (gl_queue.h); the set-up turns them into pixels (gl_setup.h).
#include "gl_primitives.h"

#include "board/gl_context.h"
#include "board/gl_queue.h"
#include "host/gl_host.h"

void GL_DrawTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c)
{
    if (!a || !b || !c || !GL_PrepareDraw()) return;
    const GLVertexIn v[3] = {GL_VertexIn(*a), GL_VertexIn(*b), GL_VertexIn(*c)};
    GL_SubmitTriangle(v);
}

extern "C" {

void FX_CALL grDrawTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c)
{
    if (GL_Tracing())
        GL_TraceLine("grDrawTriangle(%s, %s, %s)", GL_VertexText(a).text, GL_VertexText(b).text, GL_VertexText(c).text);
    GL_DrawTriangle(a, b, c);
}

void FX_CALL grDrawLine(const GrVertex* v1, const GrVertex* v2)
{
    if (GL_Tracing()) GL_TraceLine("grDrawLine(%s, %s)", GL_VertexText(v1).text, GL_VertexText(v2).text);
    if (!v1 || !v2 || !GL_PrepareDraw()) return;
    GL_SubmitLine(GL_VertexIn(*v1), GL_VertexIn(*v2));
}

void FX_CALL grDrawPoint(const GrVertex* pt)
{
    if (GL_Tracing()) GL_TraceLine("grDrawPoint(%s)", GL_VertexText(pt).text);
    if (!pt || !GL_PrepareDraw()) return;
    GL_SubmitPoint(GL_VertexIn(*pt));
}

} // extern "C"
