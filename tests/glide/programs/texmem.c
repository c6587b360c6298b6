/* texmem.c: a program that lays two textures out one after the other by
** grTexCalcMemRequired, as the helpers of the time did, and draws each. */
#include "tutil.h"

#include <stdio.h>

/* Downloads a red and a blue mipmapped texture back to back, then draws one quad from each. Both
   downloads come before the first draw, so a second texture placed too low could damage the first
   and show up in its pixel. Each array holds the full chain of levels 8, 4, 2 and 1, which is 85
   texels. */
static FxU16 red[8 * 8 + 4 * 4 + 2 * 2 + 1], blue[8 * 8 + 4 * 4 + 2 * 2 + 1];

static void quad(float x0, float y0, float x1, float y1)
{
    GrVertex v[4];
    int i;
    tuVertex(&v[0], x0, y0, 255, 255, 255, 255, 1);
    tuVertex(&v[1], x1, y0, 255, 255, 255, 255, 1);
    tuVertex(&v[2], x1, y1, 255, 255, 255, 255, 1);
    tuVertex(&v[3], x0, y1, 255, 255, 255, 255, 1);
    for (i = 0; i < 4; ++i) {
        /* Set after tuVertex, which clears the whole record. With oow at 1, sow and tow equal s
           and t. */
        v[i].tmuvtx[0].sow = (i == 1 || i == 2) ? 8.0f : 0.0f;
        v[i].tmuvtx[0].tow = (i >= 2) ? 8.0f : 0.0f;
    }
    grDrawPolygonVertexList(4, v);
}

int main(void)
{
    TuContext tc;
    GrTexInfo a, b;
    FxU32 at_a, at_b;
    unsigned i;

    if (!tuOpen(&tc, GR_ORIGIN_UPPER_LEFT)) {
        fprintf(stderr, "cannot open the board\n");
        return 1;
    }
    /* One solid colour in all levels, so the pixel checks do not depend on which texel is sampled. */
    for (i = 0; i < sizeof red / sizeof red[0]; ++i) red[i] = 0xF800, blue[i] = 0x001F;
    a.smallLod = GR_LOD_1, a.largeLod = GR_LOD_8, a.aspectRatio = GR_ASPECT_1x1, a.format = GR_TEXFMT_RGB_565, a.data = red;
    b = a;
    b.data = blue;
    at_a = tuDownload(&tc, &a);
    at_b = tuDownload(&tc, &b);
    /* The address difference is what tuDownload added from grTexCalcMemRequired, so this compares
       the two size functions. */
    tuCheck(&tc, at_b - at_a == grTexTextureMemRequired(GR_MIPMAPLEVELMASK_BOTH, &a), "both sizes agree");

    guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
    grTexCombineFunction(GR_TMU0, GR_TEXTURECOMBINE_DECAL);
    grBufferClear(0, 0, 0);
    grTexSource(GR_TMU0, at_a, GR_MIPMAPLEVELMASK_BOTH, &a);
    quad(10, 10, 50, 50);
    grTexSource(GR_TMU0, at_b, GR_MIPMAPLEVELMASK_BOTH, &b);
    quad(100, 10, 140, 50);
    tuCheck(&tc, tuPixel(30, 30) == 0xF800, "the first texture is intact");
    tuCheck(&tc, tuPixel(120, 30) == 0x001F, "the second texture is intact");

    tuClose(&tc);
    return tc.failures != 0;
}
