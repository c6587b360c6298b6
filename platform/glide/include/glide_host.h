/*
** glide_host.h: the host extension of our software Voodoo Graphics board.
**
** Not part of Glide. The host program and the tests use it to see what the
** board shows, to configure the board a machine pretends to have, and to
** record which Glide calls an application made. Everything here has C
** linkage and lives in libglide2x.so beside the Glide entry points.
**
** Pictures: the board keeps RGB 5-6-5 pixels (red in bits 11-15) in rows of
** 1024 pixels; the visible part of a buffer is grSstScreenWidth() x
** grSstScreenHeight() pixels from the top-left corner.
**
** Configuration: every field has a default, is first read from the
** environment variable named beside it (read once, at the first call into the
** library), and may then be changed with GH_SetConfig. Values take effect at
** once, except tmu_memory_mb, which takes effect at the next grGlideInit.
**
** Trace: when on, every Glide call appends one line "name(arg, arg, ...)",
** followed by " -> result" for calls that return a value. Integers are
** decimal, colour words 0xRRGGBBAA-style hex as passed (0x%08X), floats %g,
** vertices (x, y) by their screen position, GrTexInfo as
** {smallLod,largeLod,aspectRatio,format}, strings in double quotes, other
** pointers "ptr" or "null". Example: "grSstWinOpen(0, 7, 0, 2, 0, 2, 1) -> 1".
*/
#ifndef GLIDE_HOST_H_
#define GLIDE_HOST_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef GH_API
#if defined(__GNUC__)
#define GH_API __attribute__((visibility("default")))
#else
#define GH_API
#endif
#endif

/* Called at every grBufferSwap with the buffer that has just become the
** front buffer, as the board keeps it: width x height visible pixels (the
** screen's size times the board's scale), stride_pixels (1024 at scale 1)
** from one row to the next. Every primitive submitted before the swap is
** drawn. The pixels stay valid until the next drawing call. */
typedef void (*GH_Presenter)(void *user, const uint16_t *pixels, int width, int height,
                             int stride_pixels);
GH_API void GH_SetPresenter(GH_Presenter presenter, void *user);

/* Copies the visible part of a buffer (0 front, 1 back, 2 aux/depth) into dst,
** row by row, dst_stride_pixels apart, at the screen's size: with a scale
** above 1, the top-left pixel of each scale x scale block. Returns 1, or 0
** when no screen is open or the buffer number is unknown (dst untouched). */
GH_API int GH_CopyBuffer(int buffer, uint16_t *dst, int dst_stride_pixels);

/* The same at the board's full size (GH_BufferSize). */
GH_API int GH_CopyBufferFull(int buffer, uint16_t *dst, int dst_stride_pixels);

/* The full size of the open screen's buffers (the screen times the scale) in
** *width and *height (either may be null); returns the scale, 0 (and sizes 0)
** when no screen is open. */
GH_API int GH_BufferSize(int *width, int *height);

/* One pixel of a buffer (0 front, 1 back, 2 aux/depth) at screen position
** (x, y) (the top-left pixel of its block); 0 outside the screen. */
GH_API uint16_t GH_ReadPixel(int buffer, int x, int y);

typedef struct {
    int board_present;   /* GH_BOARD: 1 a board answers grSstQueryHardware, 0 none. Default 1. */
    int board_type;      /* GH_BOARD_TYPE: GR_SSTTYPE_* reported for board 0. Default 0 (VOODOO). */
    int tmu_memory_mb;   /* GH_TMU_MB: texture memory of TMU 0, 2 or 4. Default 2. */
    int dither;          /* GH_DITHER: 0 turns the ordered dither off whatever grDitherMode says. Default 1. */
    int refuse_lfb_8888; /* GH_REFUSE_LFB_8888: 1 refuses write locks in 32-bit write modes. Default 0. */
    int refuse_lfb_565;  /* GH_REFUSE_LFB_565: 1 refuses write locks in 16-bit write modes. Default 0. */
    int refuse_win_open; /* GH_REFUSE_WINOPEN: 1 makes grSstWinOpen fail. Default 0. */
    int force_generic;   /* GH_GENERIC_SPANS: 1 draws every span with the generic routine. Default 0. */
    int baseline_isa;    /* GH_BASELINE_ISA: 1 uses the routines built for the basic instruction set
                            even on a processor with AVX2 (pictures are the same). Default 0. */
    int threads;         /* GH_THREADS: threads that draw; 1 draws on the calling thread; 0 or less
                            means the machine's hardware threads, at most 16; at most 64.
                            Pictures are the same for every count. Default 0. Takes effect at
                            grSstWinOpen. */
    int scale;           /* GH_SCALE: 1 to 4 (others read as 1): the board keeps buffers scale
                            times wider and higher than the screen the application sees and draws
                            every primitive scale times larger. Default 1. Takes effect at
                            grSstWinOpen. */
} GH_Config;

GH_API void GH_GetConfig(GH_Config *config);
GH_API void GH_SetConfig(const GH_Config *config);
/* Back to the defaults and the environment (GH_TRACE included). */
GH_API void GH_ResetConfig(void);

/* Call trace. GH_TRACE=1 in the environment turns it on from the start;
** GH_TRACE=<path> turns it on and also appends every line to that file.
** The in-memory trace stops growing at 64 MB. */
GH_API void GH_SetTrace(int on);
GH_API const char *GH_TraceText(void);          /* every line since the last clear, each ending in '\n' */
GH_API int GH_TraceCount(const char *name);     /* lines whose call name equals name */
GH_API void GH_TraceClear(void);
typedef void (*GH_TraceSink)(void *user, const char *line);
GH_API void GH_SetTraceSink(GH_TraceSink sink, void *user); /* also hands each line (no '\n') to sink */

/* Diagnostics: the last call the board refused or corrected because its
** arguments broke a rule of the board (for example a texture download that
** crosses a 2 MB boundary), as "function: reason"; "" when none. */
GH_API const char *GH_LastError(void);
GH_API void GH_ClearError(void);

/* The span routine the current render state draws with: its index among the
** specialised routines, or -1 for the generic one. */
GH_API int GH_SpanPath(void);

#ifdef __cplusplus
}
#endif

#endif /* GLIDE_HOST_H_ */
