/* layout.c: the records a program shares with the library have the sizes
** and field offsets of the Glide 2.x headers, on 32-bit machines (the
** original platform) and on 64-bit ones (where only pointer members move). */
#include "tutil.h"

#include <stddef.h>
#include <stdio.h>

/* Checks the binary layout of the shared records at run time and needs no open board, only the
   headers and tuCheck. Every check runs even after a failure: tuCheck prints a message and raises
   tc.failures, which main turns into the exit status. */
#define P64 (sizeof(void *) == 8)

int main(void)
{
    TuContext tc;
    /* tuOpen, which would zero the context, is not called here, so the one field tuCheck touches
       is set by hand. */
    tc.failures = 0;
    tuCheck(&tc, sizeof(GrVertex) == 60, "GrVertex is 60 bytes");
    tuCheck(&tc, offsetof(GrVertex, ooz) == 24 && offsetof(GrVertex, a) == 28 && offsetof(GrVertex, oow) == 32,
            "GrVertex: ooz, a, oow at 24, 28, 32");
    tuCheck(&tc, offsetof(GrVertex, tmuvtx) == 36 && sizeof(GrTmuVertex) == 12, "GrVertex: tmuvtx at 36");
    /* The constant counts floats, not bytes: tmuvtx starts at byte 36 and its oow follows two
       floats, so byte 44 is float 11. */
    tuCheck(&tc, GR_VERTEX_OOW_TMU0_OFFSET * sizeof(float) == offsetof(GrVertex, tmuvtx[0].oow),
            "the float offsets name the fields");
    /* With 8-byte pointers, lfbPtr is aligned to 8, which moves the stride from 8 to 16; the 28
       bytes used then round up to 32. */
    tuCheck(&tc, sizeof(GrLfbInfo_t) == (P64 ? 32u : 20u), "GrLfbInfo_t size");
    tuCheck(&tc, offsetof(GrLfbInfo_t, strideInBytes) == (P64 ? 16u : 8u), "GrLfbInfo_t stride");
    tuCheck(&tc, sizeof(GrTexInfo) == (P64 ? 24u : 20u), "GrTexInfo size");
    tuCheck(&tc, sizeof(GrSstPerfStats_t) == 20, "GrSstPerfStats_t size");
    /* A 4-byte count and four 36-byte entries: 4 + 36 = 40 for SSTs[1], 4 + 4 * 36 = 148 in all. */
    tuCheck(&tc, sizeof(GrHwConfiguration) == 148 && offsetof(GrHwConfiguration, SSTs[1]) == 40,
            "GrHwConfiguration layout");
    tuCheck(&tc, sizeof(GrVoodooConfig_t) == 32 && offsetof(GrVoodooConfig_t, tmuConfig[1]) == 24,
            "GrVoodooConfig_t layout");
    tuCheck(&tc, sizeof(GrState) == 312, "GrState is 312 bytes");
    tuCheck(&tc, sizeof(GuNccTable) == 112 && offsetof(GuNccTable, packed_data) == 64, "GuNccTable layout");
    tuCheck(&tc, sizeof(Gu3dfInfo) == (P64 ? 1064u : 1056u) && offsetof(Gu3dfInfo, data) == 1048, "Gu3dfInfo layout");
    tuCheck(&tc, sizeof(GrMipMapInfo) == (P64 ? 208u : 196u), "GrMipMapInfo size");
    tuCheck(&tc, offsetof(GrMipMapInfo, ncc_table) == (P64 ? 92u : 84u) &&
                     offsetof(GrMipMapInfo, tmu_base_address) == (P64 ? 84u : 76u),
            "GrMipMapInfo offsets");
    tuCheck(&tc, sizeof(FxU32) == 4 && sizeof(FxI32) == 4 && sizeof(FxBool) == 4, "32-bit integer types");
    tuCheck(&tc, GR_NULL_MIPMAP_HANDLE == 0xFFFFFFFFu && GR_ZDEPTHVALUE_NEAREST == 0xFFFF &&
                     GR_WDEPTHVALUE_FARTHEST == 0xFFFF && GR_LFB_SRC_FMT_RLE16 == 0x80,
            "a few constants");
    return tc.failures != 0;
}
