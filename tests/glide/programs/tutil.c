/* tutil.c: the shared helper of the test programs (tutil.h). */
#include "tutil.h"

#include <glide_host.h>

#include <stdio.h>
#include <string.h>

/* Opens the board and gives the programs their drawing, texture and checking helpers. tuOpen must
   come first: it clears the context and sets the address that tuDownload hands out and then
   advances. Failures gather in the context, which tuClose leaves alone, so a program can still
   read them afterwards. */
int tuOpen(TuContext *tc, GrOriginLocation_t origin)
{
    GrHwConfiguration hw;
    /* Cleared before anything can fail, so the context is defined even when 0 is returned. */
    memset(tc, 0, sizeof *tc);
    grGlideInit();
    if (!grSstQueryHardware(&hw) || hw.num_sst < 1) return 0;
    grSstSelect(0);
    if (!grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB, origin, 2, 1)) return 0;
    grSstOrigin(origin);
    grDitherMode(GR_DITHER_DISABLE);
    tc->width = (int)grSstScreenWidth();
    tc->height = (int)grSstScreenHeight();
    tc->nextTexAddress = grTexMinAddress(GR_TMU0);
    return 1;
}

void tuClose(TuContext *tc)
{
    (void)tc;
    grGlideShutdown();
}

FxU32 tuDownload(TuContext *tc, GrTexInfo *info)
{
    FxU32 address = tc->nextTexAddress;
    grTexDownloadMipMap(GR_TMU0, address, GR_MIPMAPLEVELMASK_BOTH, info);
    tc->nextTexAddress += grTexCalcMemRequired(info->smallLod, info->largeLod, info->aspectRatio, info->format);
    return address;
}

void tuVertex(GrVertex *v, float x, float y, float r, float g, float b, float a, int snap)
{
    memset(v, 0, sizeof *v);
    /* The bias is 786432, where neighbouring floats lie 1/16 apart: 10.6 is stored as 786442.625,
       that is 10.625 plus the bias. */
    v->x = snap ? x + SNAP_BIAS : x;
    v->y = snap ? y + SNAP_BIAS : y;
    v->r = r, v->g = g, v->b = b, v->a = a;
    v->oow = 1.0f;
}

void tuCheck(TuContext *tc, int condition, const char *what)
{
    if (condition) return;
    ++tc->failures;
    fprintf(stderr, "FAILED: %s\n", what);
}

FxU16 tuPixel(int x, int y)
{
    return GH_ReadPixel(1, x, y);
}

int tuCount(FxU16 value)
{
    int x, y, n = 0;
    for (y = 0; y < (int)grSstScreenHeight(); ++y)
        for (x = 0; x < (int)grSstScreenWidth(); ++x)
            if (GH_ReadPixel(1, x, y) == value) ++n;
    return n;
}
