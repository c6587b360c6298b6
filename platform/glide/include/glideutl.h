/*
** glideutl.h: the utility functions of the Glide 2.x interface: clipped and
** antialiased drawing helpers, combine presets, fog table generators,
** 16-bit run-length encoding, byte-order swaps, a test mipmap and the 3DF
** texture file reader. They live in libglide2x.so beside the gr* functions.
** glide.h includes this header; it may also be included on its own.
*/
#ifndef GLIDEUTL_H_
#define GLIDEUTL_H_

#include "glide.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------- drawing */
FX_ENTRY void FX_CALL guAADrawTriangleWithClip(const GrVertex *a, const GrVertex *b, const GrVertex *c);
FX_ENTRY void FX_CALL guDrawTriangleWithClip(const GrVertex *a, const GrVertex *b, const GrVertex *c);
FX_ENTRY void FX_CALL guDrawPolygonVertexListWithClip(int nverts, const GrVertex vlist[]);

/* ---------------------------------------------------------------- combine presets */
FX_ENTRY void FX_CALL guAlphaSource(GrAlphaSource_t mode);
FX_ENTRY void FX_CALL guColorCombineFunction(GrColorCombineFnc_t fnc);

/* ---------------------------------------------------------------- images */
FX_ENTRY int    FX_CALL guEncodeRLE16(void *dst, void *src, FxU32 width, FxU32 height);
FX_ENTRY FxU16 *FX_CALL guTexCreateColorMipMap(void);

/* ---------------------------------------------------------------- fog */
FX_ENTRY float FX_CALL guFogTableIndexToW(int i);
FX_ENTRY void  FX_CALL guFogGenerateExp(GrFog_t fogtable[GR_FOG_TABLE_SIZE], float density);
FX_ENTRY void  FX_CALL guFogGenerateExp2(GrFog_t fogtable[GR_FOG_TABLE_SIZE], float density);
FX_ENTRY void  FX_CALL guFogGenerateLinear(GrFog_t fogtable[GR_FOG_TABLE_SIZE], float nearZ, float farZ);

/* ---------------------------------------------------------------- byte order */
FX_ENTRY FxU32 FX_CALL guEndianSwapWords(FxU32 value);
FX_ENTRY FxU16 FX_CALL guEndianSwapBytes(FxU16 value);

/* ---------------------------------------------------------------- 3DF files */
FX_ENTRY FxBool FX_CALL gu3dfGetInfo(const char *filename, Gu3dfInfo *info);
FX_ENTRY FxBool FX_CALL gu3dfLoad(const char *filename, Gu3dfInfo *data);

#ifdef __cplusplus
}
#endif

#endif /* GLIDEUTL_H_ */
