/* snap.c: a program that snaps its vertices with the float bias, draws
** with the lower-left origin and reads the picture back through a
** lower-left read lock. */
#include "tutil.h"

#include <stdio.h>

static void triangle(int snap, float dx)
{
    GrVertex a, b, c;
    /* Coordinates on the 1/16 pixel grid: the bias keeps them exactly. */
    tuVertex(&a, 20.3125f + dx, 10.625f, 255, 0, 0, 255, snap);
    tuVertex(&b, 200.8125f + dx, 40.1875f, 255, 0, 0, 255, snap);
    tuVertex(&c, 90.0625f + dx, 150.875f, 255, 0, 0, 255, snap);
    grDrawTriangle(&a, &b, &c);
}

int main(void)
{
    TuContext tc;
    GrLfbInfo_t info;
    int plain, biased, x, y, same = 1;

    if (!tuOpen(&tc, GR_ORIGIN_LOWER_LEFT)) {
        fprintf(stderr, "cannot open the board\n");
        return 1;
    }
    guColorCombineFunction(GR_COLORCOMBINE_ITRGB);

    grBufferClear(0, 0, GR_WDEPTHVALUE_FARTHEST);
    triangle(0, 0);
    plain = tuCount(0xF800);
    grBufferClear(0, 0, GR_WDEPTHVALUE_FARTHEST);
    triangle(1, 0);
    biased = tuCount(0xF800);
    tuCheck(&tc, plain > 1000 && plain == biased, "the biased triangle covers as many pixels as the plain one");

    /* Lower-left origin: program row 10 is the memory row 480 - 1 - 10. */
    tuCheck(&tc, tuPixel(100, tc.height - 1 - 30) == 0xF800, "a lit pixel on the mirrored row");
    tuCheck(&tc, tuPixel(100, 30) == 0, "nothing on the unmirrored row");

    /* A lower-left read lock hands the rows out bottom first. */
    info.size = sizeof info;
    if (!grLfbLock(GR_LFB_READ_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_ANY, GR_ORIGIN_LOWER_LEFT, FXFALSE, &info)) {
        tuCheck(&tc, 0, "lower-left read lock");
        tuClose(&tc);
        return 1;
    }
    for (y = 0; y < tc.height && same; ++y)
        for (x = 0; x < tc.width; ++x) {
            const FxU16 p = ((const FxU16 *)((const char *)info.lfbPtr + y * info.strideInBytes))[x];
            if (p != tuPixel(x, tc.height - 1 - y)) {
                same = 0;
                break;
            }
        }
    tuCheck(&tc, same, "the lock's row y is the screen's row y counted from the bottom");
    tuCheck(&tc, info.origin == GR_ORIGIN_LOWER_LEFT, "the lock reports its origin");
    grLfbUnlock(GR_LFB_READ_ONLY, GR_BUFFER_BACKBUFFER);

    tuClose(&tc);
    return tc.failures != 0;
}
