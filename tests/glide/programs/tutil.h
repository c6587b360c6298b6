/*
** tutil.h: the little helper library the test programs in this folder share,
** written the way Glide 2.x programs of the time wrote theirs: open the
** board with an origin of the program's choice, lay textures out in texture
** memory by grTexCalcMemRequired, snap vertices with the float bias, and
** check pixels. Plain C; the programs include only <glide.h>, this header and
** the board's host extension (to read pixels back).
*/
#ifndef TUTIL_H
#define TUTIL_H

#include <glide.h>

/* Adding this to a coordinate makes the FPU round it to 1/16 pixel. */
#define SNAP_BIAS ((float)(3L << 18))

typedef struct {
    int width, height;
    FxU32 nextTexAddress;
    int failures;
} TuContext;

/* grGlideInit, grSstQueryHardware, grSstSelect, grSstWinOpen (640 x 480,
** two colour buffers, one aux buffer) and grSstOrigin; returns 0 on failure. */
int tuOpen(TuContext *tc, GrOriginLocation_t origin);
void tuClose(TuContext *tc);

/* Downloads a texture at the next free address (the previous one's address
** plus grTexCalcMemRequired) and returns that address. */
FxU32 tuDownload(TuContext *tc, GrTexInfo *info);

/* A vertex with the snap bias added, or not. */
void tuVertex(GrVertex *v, float x, float y, float r, float g, float b, float a, int snap);

/* Counts a failure with a message when the condition does not hold. */
void tuCheck(TuContext *tc, int condition, const char *what);

/* A pixel of the back buffer as RGB 5-6-5 (row 0 is the top memory row). */
FxU16 tuPixel(int x, int y);
/* Pixels of the back buffer equal to value. */
int tuCount(FxU16 value);

#endif
