/*
** texus.h: our texture utility library (libtexus.a), a stand-in for 3dfx's
** Texus with two operations that the texture manager relies on.
**
** txDescribeTexture fills the header of a Glide texture description
** (Gu3dfInfo) for a destination format and a source size: each side is
** rounded up to a power of two, a side above 256 is halved until it is 256,
** the longer side is halved while the ratio exceeds 8:1; large level = level
** code of the longer side; small level = the smallest level the aspect allows
** (down to one texel on the shorter side: 8:1 and 1:8 stop at level 5, 4:1
** and 1:4 at 6, 2:1 and 1:2 at 7, 1:1 at 8) unless the level limit cuts the
** chain shorter. It returns the bytes of texture memory all the levels need
** (two bytes per texel for formats 8 and up, one below) and also stores that
** count in mem_required. It touches neither the table nor the data pointer.
**
** txConvertTexture makes the texels of a described texture from a 32-bit
** ARGB image: resampling to the largest level (area-weighted box filter,
** separable), each further level by 2 x 2 box filtering of the one above
** (2 x 1 when a side is already 1), quantisation into the described format
** with rounding to nearest. For the YIQ formats (1 and 9) it computes an NCC
** table from the largest level and writes it into the description's table.
** Levels are written to info->data largest first, each exactly width x height
** texels, row by row; 16-bit texels in the machine's byte order. The caller
** allocates info->data with the count txDescribeTexture returned.
**
** Source pixels of TX_FORMAT_ARGB_8888: one 32-bit word per pixel, alpha in
** bits 24-31, red 16-23, green 8-15, blue 0-7 (bytes B, G, R, A in memory on
** a little-endian machine).
**
** Formats quantised (Glide numbering): RGB 332 (0), YIQ 422 (1), A8 (2),
** I8 (3), AI44 (4), ARGB 8332 (8), AYIQ 8422 (9), RGB 565 (10), ARGB 1555
** (11, alpha bit set from alpha 128 up), ARGB 4444 (12), AI88 (13).
** Intensity is 0.299 R + 0.587 G + 0.114 B; A8 takes the alpha channel. The
** palette formats P8 (5) and AP88 (14) need a palette quantiser, which this
** library has not: txConvertTexture refuses them (returns 0, data untouched).
**
** Neither operation keeps state; both may be called from any one thread at a
** time per description.
*/
#ifndef TEXUS_H_
#define TEXUS_H_

#include <glide.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Source format of txConvertTexture: 32-bit ARGB (layout above). */
#define TX_FORMAT_ARGB_8888 16

/* txDescribeTexture flags: the description covers a mipmap chain (the only
** kind this library makes; the flag is accepted and may be omitted). */
#define TX_DESCRIBE_MIPMAP 0x1000

/* txConvertTexture flags: 0 is the only behaviour (box filter, no dither). */
#define TX_CONVERT_DEFAULT 0

/* Level limit of txDescribeTexture meaning "every level down to one texel on
** the shorter side"; so does any value below 1. */
#define TX_ALL_LEVELS (-1)

/*
** Describes a texture of Glide format `format` (0..14 except 6 and 7) made
** from a *width x *height source. Sides below 1 count as 1. On return *width
** and *height hold the rounded sides, info->header is filled (width, height,
** small_lod, large_lod, aspect_ratio, format) and mem_required is the result.
** An unknown format leaves everything untouched and returns 0.
*/
FxU32 txDescribeTexture(Gu3dfInfo *info, GrTextureFormat_t format, int *width, int *height,
                        int maxLevels, FxU32 flags);

/*
** Converts a srcWidth x srcHeight image of srcFormat (TX_FORMAT_ARGB_8888
** only) into the texture described by info (header filled by
** txDescribeTexture, data allocated by the caller). flags: 0. table: null
** (the NCC table is always computed). Returns 1 on success, 0 when an
** argument is unusable (unknown source or destination format, null pointers,
** sides below 1, header inconsistent); nothing is then written.
*/
FxBool txConvertTexture(Gu3dfInfo *info, int srcFormat, int srcWidth, int srcHeight, const void *src,
                        FxU32 flags, const void *table);

#ifdef __cplusplus
}
#endif

#endif /* TEXUS_H_ */
