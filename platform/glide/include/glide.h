/*
** glide.h: the Glide 2.x programming interface of our software Voodoo
** Graphics board (libglide2x.so).
**
** This header is the contract between an application and the board. Type
** names, record layouts, constant values, function names and argument lists
** are those of the Glide 2.x interface, so that the same application sources
** build against this board or a real one. Every function has C linkage.
**
** Record layouts that applications rely on:
**   GrVertex      15 floats (60 bytes): x, y, z, r, g, b, ooz, a, oow, then
**                 tmuvtx[2] of {sow, tow, oow}. x and y are screen pixels,
**                 colours and alpha 0..255, oow = 1/w; sow/tow are the texture
**                 coordinates already multiplied by oow.
**   GrLfbInfo_t   size, lfbPtr, strideInBytes, writeMode, origin. The caller
**                 sets size before grLfbLock (sizeof(GrLfbInfo_t) here, 20 on
**                 the original 32-bit platform; both values are accepted).
**   GrTexInfo     smallLod, largeLod, aspectRatio, format, data.
**   Gu3dfInfo     header, 1024-byte palette/NCC table, data, mem_required.
**
** Colour words (GrColor_t) are read in the colour format given to
** grSstWinOpen (GR_COLORFORMAT_*), 32-bit frame-buffer writes in the format
** given to grLfbWriteColorFormat.
*/
#ifndef GLIDE_H_
#define GLIDE_H_

#include "3dfx.h"
#include "glidesys.h"
#include "sst1vid.h"

#ifdef __cplusplus
extern "C" {
#endif

/* FX_ENTRY marks an entry point of the board library, FX_CALL its calling
** convention: __stdcall on 32-bit Windows (the callee pops the arguments, and
** the exported names carry the argument bytes, "_grGlideInit@0"), the
** platform's C convention elsewhere. On Windows the export table comes from
** the module-definition file, so FX_ENTRY adds nothing there. */
#ifndef FX_ENTRY
#if defined(_WIN32)
#define FX_ENTRY extern
#elif defined(__GNUC__)
/* Marks the symbol as exported even when the library is built with hidden visibility as the
   default, so an application can link to it while unmarked functions stay internal. */
#define FX_ENTRY __attribute__((visibility("default")))
#else
#define FX_ENTRY
#endif
#endif
#ifndef FX_CALL
#if defined(_WIN32) && !defined(_WIN64)
/* Caller and library must be compiled with the same value. Under __stdcall the callee removes the
   arguments, so a mismatch leaves the stack pointer wrong after the call. */
#define FX_CALL __stdcall
#else
#define FX_CALL
#endif
#endif

/* Sizes the SSTs array in GrHwConfiguration, a record the application allocates. Changing it
   changes that record's size and so breaks applications already built. */
#define MAX_NUM_SST          4
#define MAX_MIPMAPS_PER_SST  1024
/* Entries run from 0 to 63. guFogGenerateExp and guFogGenerateExp2 write all 64 bytes, and an
   array parameter of this size is just a pointer in C, so the compiler does not catch a caller's
   shorter table. */
#define GR_FOG_TABLE_SIZE    64
/* The handle type is unsigned, so the cast turns -1 into 0xFFFFFFFF. Test for it with ==, because
   a check for a negative handle never succeeds. */
#define GR_NULL_MIPMAP_HANDLE ((GrMipMapId_t) -1)

/* Z depths grow towards the viewer because ooz is 65535/z: z = 1 gives 65535 and z = 65535 gives
   1. A nearer-wins test on a z buffer therefore needs GR_CMP_GREATER or GR_CMP_GEQUAL. */
#define GR_ZDEPTHVALUE_NEAREST  0xFFFF
#define GR_ZDEPTHVALUE_FARTHEST 0x0000
/* W depths run the other way from z depths, so a nearer-wins test needs GR_CMP_LESS or
   GR_CMP_LEQUAL. Switching between the two depth modes means changing the comparison and the clear
   value together. */
#define GR_WDEPTHVALUE_NEAREST  0x0000
#define GR_WDEPTHVALUE_FARTHEST 0xFFFF

#define GR_LODBIAS_BILINEAR  0.5
#define GR_LODBIAS_TRILINEAR 0.0

/* ---------------------------------------------------------------- plain typedefs */
typedef FxU32 GrColor_t;
/* One byte, 0 to 255. An integer argument outside that range is reduced modulo 256 on conversion,
   so 256 arrives as 0, fully transparent instead of opaque. */
typedef FxU8  GrAlpha_t;
typedef FxU32 GrMipMapId_t;
/* One byte, 0 to 255. The generators in gl_utils.cpp clamp their result to this range, and replace
   a non-finite one by 0, before converting, since the conversion itself would not saturate. */
typedef FxU8  GrFog_t;
/* A generic function pointer. It must be cast to the real signature before the call, above all
   under __stdcall, where the callee removes as many argument bytes as its own signature says. */
typedef void (FX_CALL *GrProc)(void);
/* Called with a message and whether the error is fatal; C calling convention. */
typedef void (*GrErrorCallbackFnc_t)(const char *string, FxBool fatal);

/* This and the selector types below are plain 32-bit integers, not enumerations. The compiler
   accepts a code of the wrong kind, such as a combine factor where a combine function belongs, so
   argument order needs checking by eye. */
typedef FxI32 GrChipID_t;
/* The unit numbers also serve as indices into tmuvtx. The vertex layout ends at float 14, which
   leaves coordinates for units 0 and 1 and none for GR_TMU2. */
#define GR_TMU0 0x0
#define GR_TMU1 0x1
#define GR_TMU2 0x2
#define GR_FBI  0x3

/* ---------------------------------------------------------------- combine units */
typedef FxI32 GrCombineFunction_t;
/* The codes are not contiguous: they run from 0x0 to 0x9 and then jump to 0x10. A table indexed
   directly by the code needs 17 entries, and 0xa to 0xf name no function. */
#define GR_COMBINE_FUNCTION_ZERO                                  0x0
#define GR_COMBINE_FUNCTION_NONE                                  GR_COMBINE_FUNCTION_ZERO
#define GR_COMBINE_FUNCTION_LOCAL                                 0x1
#define GR_COMBINE_FUNCTION_LOCAL_ALPHA                           0x2
#define GR_COMBINE_FUNCTION_SCALE_OTHER                           0x3
/* The aliases in this list share a value with another name. A switch that lists both names as
   cases does not compile. */
#define GR_COMBINE_FUNCTION_BLEND_OTHER                           GR_COMBINE_FUNCTION_SCALE_OTHER
#define GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL                 0x4
#define GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL_ALPHA           0x5
#define GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL               0x6
#define GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL     0x7
/* Computes factor x (other - local) + local, a linear blend from local to other. With other 200,
   local 100 and a factor of 0.25 the result is 0.25 x 100 + 100 = 125. */
#define GR_COMBINE_FUNCTION_BLEND                                 GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL
#define GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL_ALPHA 0x8
#define GR_COMBINE_FUNCTION_SCALE_MINUS_LOCAL_ADD_LOCAL           0x9
/* Computes factor x (-local) + local, which is (1 - factor) x local. With local 200 and a factor
   of 0.25 the result is 150, and the other input has no influence. */
#define GR_COMBINE_FUNCTION_BLEND_LOCAL                           GR_COMBINE_FUNCTION_SCALE_MINUS_LOCAL_ADD_LOCAL
#define GR_COMBINE_FUNCTION_SCALE_MINUS_LOCAL_ADD_LOCAL_ALPHA     0x10

typedef FxI32 GrCombineFactor_t;
/* Bit 3 means one minus the factor in the low three bits. ONE is 0x8 | 0x0, that is 1 - 0, and
   ONE_MINUS_LOCAL_ALPHA is 0x8 | 0x3 = 0xb. New codes should keep this pairing. */
#define GR_COMBINE_FACTOR_ZERO                    0x0
#define GR_COMBINE_FACTOR_NONE                    GR_COMBINE_FACTOR_ZERO
#define GR_COMBINE_FACTOR_LOCAL                   0x1
#define GR_COMBINE_FACTOR_OTHER_ALPHA             0x2
#define GR_COMBINE_FACTOR_LOCAL_ALPHA             0x3
#define GR_COMBINE_FACTOR_TEXTURE_ALPHA           0x4
#define GR_COMBINE_FACTOR_TEXTURE_RGB             0x5
#define GR_COMBINE_FACTOR_DETAIL_FACTOR           GR_COMBINE_FACTOR_TEXTURE_ALPHA
/* Has the same value as GR_COMBINE_FACTOR_TEXTURE_RGB. The number alone does not tell which is
   meant: the texture units read it as the level-of-detail fraction, the colour unit as the texture
   colour. */
#define GR_COMBINE_FACTOR_LOD_FRACTION            0x5
#define GR_COMBINE_FACTOR_ONE                     0x8
#define GR_COMBINE_FACTOR_ONE_MINUS_LOCAL         0x9
#define GR_COMBINE_FACTOR_ONE_MINUS_OTHER_ALPHA   0xa
#define GR_COMBINE_FACTOR_ONE_MINUS_LOCAL_ALPHA   0xb
#define GR_COMBINE_FACTOR_ONE_MINUS_TEXTURE_ALPHA 0xc
#define GR_COMBINE_FACTOR_ONE_MINUS_DETAIL_FACTOR GR_COMBINE_FACTOR_ONE_MINUS_TEXTURE_ALPHA
#define GR_COMBINE_FACTOR_ONE_MINUS_LOD_FRACTION  0xd

typedef FxI32 GrCombineLocal_t;
#define GR_COMBINE_LOCAL_ITERATED 0x0
#define GR_COMBINE_LOCAL_CONSTANT 0x1
/* Not a separate state: a unit whose local input does not matter is simply given the constant
   colour. */
#define GR_COMBINE_LOCAL_NONE     GR_COMBINE_LOCAL_CONSTANT
#define GR_COMBINE_LOCAL_DEPTH    0x2

typedef FxI32 GrCombineOther_t;
#define GR_COMBINE_OTHER_ITERATED 0x0
#define GR_COMBINE_OTHER_TEXTURE  0x1
/* The constant is code 0x2 here but 0x1 among the local inputs, where 0x2 means depth. The two
   sets of codes cannot be exchanged. */
#define GR_COMBINE_OTHER_CONSTANT 0x2
#define GR_COMBINE_OTHER_NONE     GR_COMBINE_OTHER_CONSTANT

typedef FxI32 GrAlphaSource_t;
#define GR_ALPHASOURCE_CC_ALPHA                           0x0
#define GR_ALPHASOURCE_ITERATED_ALPHA                     0x1
#define GR_ALPHASOURCE_TEXTURE_ALPHA                      0x2
#define GR_ALPHASOURCE_TEXTURE_ALPHA_TIMES_ITERATED_ALPHA 0x3

typedef FxI32 GrColorCombineFnc_t;
/* The codes fill 0x0 to 0x10 without a gap, 17 values in all, so they can index a table directly. */
#define GR_COLORCOMBINE_ZERO                          0x0
#define GR_COLORCOMBINE_CCRGB                         0x1
#define GR_COLORCOMBINE_ITRGB                         0x2
#define GR_COLORCOMBINE_ITRGB_DELTA0                  0x3
#define GR_COLORCOMBINE_DECAL_TEXTURE                 0x4
#define GR_COLORCOMBINE_TEXTURE_TIMES_CCRGB           0x5
#define GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB           0x6
#define GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB_DELTA0    0x7
#define GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB_ADD_ALPHA 0x8
#define GR_COLORCOMBINE_TEXTURE_TIMES_ALPHA           0x9
#define GR_COLORCOMBINE_TEXTURE_TIMES_ALPHA_ADD_ITRGB 0xa
#define GR_COLORCOMBINE_TEXTURE_ADD_ITRGB             0xb
#define GR_COLORCOMBINE_TEXTURE_SUB_ITRGB             0xc
#define GR_COLORCOMBINE_CCRGB_BLEND_ITRGB_ON_TEXALPHA 0xd
#define GR_COLORCOMBINE_DIFF_SPEC_A                   0xe
#define GR_COLORCOMBINE_DIFF_SPEC_B                   0xf
#define GR_COLORCOMBINE_ONE                           0x10

typedef FxI32 GrTextureCombineFnc_t;
/* These codes name complete texture-unit settings and go to grTexCombineFunction or
   guTexCombineFunction. grTexCombine takes GR_COMBINE_FUNCTION and GR_COMBINE_FACTOR codes
   instead, and mixing them up compiles without a warning. They fill 0x0 to 0xa without a gap. */
#define GR_TEXTURECOMBINE_ZERO           0x0
#define GR_TEXTURECOMBINE_DECAL          0x1
#define GR_TEXTURECOMBINE_OTHER          0x2
#define GR_TEXTURECOMBINE_ADD            0x3
#define GR_TEXTURECOMBINE_MULTIPLY       0x4
#define GR_TEXTURECOMBINE_SUBTRACT       0x5
#define GR_TEXTURECOMBINE_DETAIL         0x6
#define GR_TEXTURECOMBINE_DETAIL_OTHER   0x7
#define GR_TEXTURECOMBINE_TRILINEAR_ODD  0x8
#define GR_TEXTURECOMBINE_TRILINEAR_EVEN 0x9
#define GR_TEXTURECOMBINE_ONE            0xa

/* ---------------------------------------------------------------- blending and tests */
typedef FxI32 GrAlphaBlendFnc_t;
/* Bit 2 inverts the factor in the low two bits for codes 0x0 to 0x7. ONE is 0x4 | 0x0, and
   ONE_MINUS_SRC_ALPHA is 0x4 | 0x1 = 0x5. */
#define GR_BLEND_ZERO                0x0
#define GR_BLEND_SRC_ALPHA           0x1
#define GR_BLEND_SRC_COLOR           0x2
/* One code serves both colours, and its position decides which: as a source factor it means the
   destination colour, as a destination factor the source colour. Source factor DST_COLOR with
   destination factor ZERO multiplies the two, so 200 over 100 gives about 200 x 100 / 255 = 78. */
#define GR_BLEND_DST_COLOR           GR_BLEND_SRC_COLOR
#define GR_BLEND_DST_ALPHA           0x3
#define GR_BLEND_ONE                 0x4
#define GR_BLEND_ONE_MINUS_SRC_ALPHA 0x5
#define GR_BLEND_ONE_MINUS_SRC_COLOR 0x6
#define GR_BLEND_ONE_MINUS_DST_COLOR GR_BLEND_ONE_MINUS_SRC_COLOR
#define GR_BLEND_ONE_MINUS_DST_ALPHA 0x7
/* Codes 0x8 to 0xe name no factor. They hold the places between the regular factors and 0xf, so
   code that decodes a factor must expect them. */
#define GR_BLEND_RESERVED_8          0x8
#define GR_BLEND_RESERVED_9          0x9
#define GR_BLEND_RESERVED_A          0xa
#define GR_BLEND_RESERVED_B          0xb
#define GR_BLEND_RESERVED_C          0xc
#define GR_BLEND_RESERVED_D          0xd
#define GR_BLEND_RESERVED_E          0xe
#define GR_BLEND_ALPHA_SATURATE      0xf
/* Like the colour factors, 0xf is read by position: alpha saturation as a source factor, the
   colour before fog as a destination factor. */
#define GR_BLEND_PREFOG_COLOR        GR_BLEND_ALPHA_SATURATE

typedef FxI32 GrCmpFnc_t;
/* Each code is a set of accepted outcomes: bit 0 for less, bit 1 for equal, bit 2 for greater.
   LEQUAL is 1 | 2 = 3. Comparing 100 with 200 gives the outcome less, bit value 1, so LEQUAL
   passes (3 & 1 = 1) and GEQUAL fails (6 & 1 = 0). */
#define GR_CMP_NEVER    0x0
#define GR_CMP_LESS     0x1
#define GR_CMP_EQUAL    0x2
#define GR_CMP_LEQUAL   0x3
#define GR_CMP_GREATER  0x4
#define GR_CMP_NOTEQUAL 0x5
#define GR_CMP_GEQUAL   0x6
#define GR_CMP_ALWAYS   0x7

typedef FxI32 GrChromakeyMode_t;
#define GR_CHROMAKEY_DISABLE 0x0
#define GR_CHROMAKEY_ENABLE  0x1

typedef FxI32 GrCullMode_t;
/* The two active modes name the sign of the triangle's signed area that is discarded. Reversing
   the order of the vertices flips the sign and with it the result. */
#define GR_CULL_DISABLE  0x0
#define GR_CULL_NEGATIVE 0x1
#define GR_CULL_POSITIVE 0x2

typedef FxI32 GrDepthBufferMode_t;
/* The compare-to-bias modes are the plain modes plus 2: 1 + 2 = 3 for z and 2 + 2 = 4 for w. Code
   that asks whether a z or a w buffer is in use must accept both codes of the pair. */
#define GR_DEPTHBUFFER_DISABLE                 0x0
#define GR_DEPTHBUFFER_ZBUFFER                 0x1
#define GR_DEPTHBUFFER_WBUFFER                 0x2
#define GR_DEPTHBUFFER_ZBUFFER_COMPARE_TO_BIAS 0x3
#define GR_DEPTHBUFFER_WBUFFER_COMPARE_TO_BIAS 0x4

typedef FxI32 GrDitherMode_t;
#define GR_DITHER_DISABLE 0x0
#define GR_DITHER_2x2     0x1
#define GR_DITHER_4x4     0x2

typedef FxI32 GrFogMode_t;
/* The low codes 0x0 to 0x3 select where the fog amount comes from and exclude one another. They
   are numbers, not bits: 0x3 is iterated z, not iterated alpha together with the table. */
#define GR_FOG_DISABLE             0x0
#define GR_FOG_WITH_ITERATED_ALPHA 0x1
#define GR_FOG_WITH_TABLE          0x2
#define GR_FOG_WITH_ITERATED_Z     0x3
/* The 0x100 and 0x200 values are flags to be ORed onto a fog source. Table fog with ADD2 is 0x2 |
   0x200 = 0x202, so the flags must be masked off before the source is compared with
   GR_FOG_WITH_TABLE. */
#define GR_FOG_MULT2               0x100
#define GR_FOG_ADD2                0x200

/* ---------------------------------------------------------------- screen and buffers */
typedef FxI32 GrBuffer_t;
#define GR_BUFFER_FRONTBUFFER  0x0
#define GR_BUFFER_BACKBUFFER   0x1
#define GR_BUFFER_AUXBUFFER    0x2
#define GR_BUFFER_DEPTHBUFFER  0x3
#define GR_BUFFER_ALPHABUFFER  0x4
#define GR_BUFFER_TRIPLEBUFFER 0x5

typedef FxI32 GrColorFormat_t;
/* The name lists the channels from the highest byte to the lowest. Red at alpha 0x80 is 0x80FF0000
   in ARGB, 0x800000FF in ABGR, 0xFF000080 in RGBA and 0x0000FF80 in BGRA. */
#define GR_COLORFORMAT_ARGB 0x0
#define GR_COLORFORMAT_ABGR 0x1
#define GR_COLORFORMAT_RGBA 0x2
#define GR_COLORFORMAT_BGRA 0x3

typedef FxI32 GrOriginLocation_t;
#define GR_ORIGIN_UPPER_LEFT 0x0
/* Row 0 is the bottom row of the screen, so y counts upwards. On a 480-line screen, y = 0 is the
   line that upper-left addressing calls 479. */
#define GR_ORIGIN_LOWER_LEFT 0x1
/* A request that leaves the choice open when locking the frame buffer. It is not a third
   orientation. */
#define GR_ORIGIN_ANY        0xFF

typedef FxI32 GrSmoothingMode_t;
#define GR_SMOOTHING_DISABLE 0x0
#define GR_SMOOTHING_ENABLE  0x1

typedef FxI32 GrPassthruMode_t;
#define GR_PASSTHRU_SHOW_VGA  0x0
#define GR_PASSTHRU_SHOW_SST1 0x1

/* grSstControl codes. */
typedef FxU32 GrControl_t;
/* The codes start at 1, so a zeroed variable does not name an action. */
#define GR_CONTROL_ACTIVATE   0x1
#define GR_CONTROL_DEACTIVATE 0x2
#define GR_CONTROL_RESIZE     0x3
#define GR_CONTROL_MOVE       0x4

/* grHints types, and the GR_HINT_STWHINT bits: which per-unit w and s/t
** values of a GrVertex differ from the defaults (oow and tmuvtx[0]). */
typedef FxU32 GrHint_t;
/* MIN and MAX are both inclusive, and a hint type added after the last one must raise MAX.
   GrHint_t is unsigned, so a range check needs only the upper bound. */
#define GR_HINTTYPE_MIN             0
#define GR_HINT_STWHINT             0
#define GR_HINT_FIFOCHECKHINT       1
#define GR_HINT_FPUPRECISION        2
#define GR_HINT_ALLOW_MIPMAP_DITHER 3
#define GR_HINT_LFB_WRITE           4
#define GR_HINT_LFB_PROTECT         5
#define GR_HINT_LFB_RESET           6
#define GR_HINTTYPE_MAX             6

typedef FxU32 GrSTWHint_t;
/* Bit 0 belongs to the pixel chip. Texture unit n has its w flag at bit 1 + 2n and its s/t flag at
   bit 2 + 2n: for unit 1 these are bits 3 and 4, the masks 0x08 and 0x10. */
#define GR_STWHINT_W_DIFF_FBI   FXBIT(0)
#define GR_STWHINT_W_DIFF_TMU0  FXBIT(1)
#define GR_STWHINT_ST_DIFF_TMU0 FXBIT(2)
#define GR_STWHINT_W_DIFF_TMU1  FXBIT(3)
#define GR_STWHINT_ST_DIFF_TMU1 FXBIT(4)
#define GR_STWHINT_W_DIFF_TMU2  FXBIT(5)
#define GR_STWHINT_ST_DIFF_TMU2 FXBIT(6)

/* Packs the high mark into the upper 16 bits and the low mark into the lower 16. Marks 0x100 and
   0x40 give 0x01000040. A mark above 0xFFFF silently loses its upper bits. */
#define GR_GENERATE_FIFOCHECK_HINT_MASK(hwm, lwm) ((((hwm) & 0xFFFF) << 16) | ((lwm) & 0xFFFF))

/* ---------------------------------------------------------------- linear frame buffer */
typedef FxU32 GrLock_t;
/* A lock type combines a direction (bit 0) with an idle choice (bit 4), so WRITE_ONLY | NOIDLE is
   0x11. READ_ONLY and IDLE are both zero and cannot be found with &: a read lock is one whose bit
   0 is clear. */
#define GR_LFB_READ_ONLY  0x00
#define GR_LFB_WRITE_ONLY 0x01
#define GR_LFB_IDLE       0x00
#define GR_LFB_NOIDLE     0x10

typedef FxI32 GrLfbBypassMode_t;
#define GR_LFBBYPASS_DISABLE 0x0
#define GR_LFBBYPASS_ENABLE  0x1

typedef FxI32 GrLfbWriteMode_t;
/* The number also decides the pixel size. 565, 555, 1555 and ZA16 take 2 bytes per pixel; 888,
   8888 and the three colour-with-depth modes take 4. */
#define GR_LFBWRITEMODE_565       0x0
#define GR_LFBWRITEMODE_555       0x1
#define GR_LFBWRITEMODE_1555      0x2
#define GR_LFBWRITEMODE_RESERVED1 0x3
#define GR_LFBWRITEMODE_888       0x4
#define GR_LFBWRITEMODE_8888      0x5
#define GR_LFBWRITEMODE_RESERVED2 0x6
#define GR_LFBWRITEMODE_RESERVED3 0x7
#define GR_LFBWRITEMODE_RESERVED4 0x8
#define GR_LFBWRITEMODE_RESERVED5 0x9
#define GR_LFBWRITEMODE_RESERVED6 0xa
#define GR_LFBWRITEMODE_RESERVED7 0xb
/* The three depth modes are the matching 16-bit colour mode with 0xc added: 565 is 0x0 + 0xc, 555
   is 0x1 + 0xc = 0xd and 1555 is 0x2 + 0xc = 0xe. Each 32-bit word carries one colour and one
   depth. */
#define GR_LFBWRITEMODE_565_DEPTH 0xc
#define GR_LFBWRITEMODE_555_DEPTH 0xd
#define GR_LFBWRITEMODE_1555_DEPTH 0xe
#define GR_LFBWRITEMODE_ZA16      0xf
#define GR_LFBWRITEMODE_ANY       0xFF

typedef FxU32 GrLfbSrcFmt_t;
/* Apart from RLE16, each source format has the same number as the write mode of the same name, so
   the two lists must be changed together. */
#define GR_LFB_SRC_FMT_565        0x00
#define GR_LFB_SRC_FMT_555        0x01
#define GR_LFB_SRC_FMT_1555       0x02
#define GR_LFB_SRC_FMT_888        0x04
#define GR_LFB_SRC_FMT_8888       0x05
#define GR_LFB_SRC_FMT_565_DEPTH  0x0c
#define GR_LFB_SRC_FMT_555_DEPTH  0x0d
#define GR_LFB_SRC_FMT_1555_DEPTH 0x0e
#define GR_LFB_SRC_FMT_ZA16       0x0f
/* A packed form, not a pixel layout: five pixels of 0xF800 become the single word 0x0005F800. The
   encoded size depends on the picture. guEncodeRLE16 with a null destination returns the size in
   bytes without writing, so a caller can measure first, then allocate and encode. */
#define GR_LFB_SRC_FMT_RLE16      0x80

typedef struct {
    /* Tells the library which layout the caller was compiled with. Five 4-byte fields make 20
       bytes; with 8-byte pointers, alignment puts 4 bytes of padding before lfbPtr and 4 after
       origin, which makes 32. */
    int                size;
    void              *lfbPtr;
    /* The distance between rows in bytes, which need not equal width times pixel size. Row y
       starts at (char *)lfbPtr + y * strideInBytes: with a stride of 2048, row 3 starts at byte
       6144, or 3072 elements on through a 16-bit pointer. */
    FxU32              strideInBytes;
    GrLfbWriteMode_t   writeMode;
    GrOriginLocation_t origin;
} GrLfbInfo_t;

/* ---------------------------------------------------------------- textures */
typedef FxI32 GrLOD_t;
/* The code is a shift: the longer side of the level is 256 >> code, so GR_LOD_32 = 3 gives 32. A
   larger code means a smaller level, and walking from the largest level to the smallest counts
   upwards. */
#define GR_LOD_256 0x0
#define GR_LOD_128 0x1
#define GR_LOD_64  0x2
#define GR_LOD_32  0x3
#define GR_LOD_16  0x4
#define GR_LOD_8   0x5
#define GR_LOD_4   0x6
#define GR_LOD_2   0x7
#define GR_LOD_1   0x8

typedef FxI32 GrAspectRatio_t;
/* Width to height, with square in the middle at 3. The distance from 3 is the shift of the shorter
   side: GR_ASPECT_4x1 = 1 at GR_LOD_64 is 64 wide and 64 >> 2 = 16 high, and GR_ASPECT_1x4 = 5
   swaps the two. A side does not shrink below one texel. */
#define GR_ASPECT_8x1 0x0
#define GR_ASPECT_4x1 0x1
#define GR_ASPECT_2x1 0x2
#define GR_ASPECT_1x1 0x3
#define GR_ASPECT_1x2 0x4
#define GR_ASPECT_1x4 0x5
#define GR_ASPECT_1x8 0x6

typedef FxI32 GrTextureFormat_t;
/* Formats below 0x8 use one byte per texel, those from 0x8 on use two. A 256 x 256 level therefore
   takes 65536 or 131072 bytes. */
#define GR_TEXFMT_8BIT                 0x0
#define GR_TEXFMT_RGB_332              GR_TEXFMT_8BIT
#define GR_TEXFMT_YIQ_422              0x1
#define GR_TEXFMT_ALPHA_8              0x2
#define GR_TEXFMT_INTENSITY_8          0x3
#define GR_TEXFMT_ALPHA_INTENSITY_44   0x4
/* The texel is an index into the 256-entry palette, as is the low byte of AP_88. The palette is
   downloaded separately from the texture with grTexDownloadTable. */
#define GR_TEXFMT_P_8                  0x5
#define GR_TEXFMT_RSVD0                0x6
#define GR_TEXFMT_RSVD1                0x7
#define GR_TEXFMT_16BIT                0x8
#define GR_TEXFMT_ARGB_8332            GR_TEXFMT_16BIT
#define GR_TEXFMT_AYIQ_8422            0x9
#define GR_TEXFMT_RGB_565              0xa
#define GR_TEXFMT_ARGB_1555            0xb
#define GR_TEXFMT_ARGB_4444            0xc
#define GR_TEXFMT_ALPHA_INTENSITY_88   0xd
#define GR_TEXFMT_AP_88                0xe
#define GR_TEXFMT_RSVD2                0xf

typedef FxI32 GrTextureClampMode_t;
#define GR_TEXTURECLAMP_WRAP  0x0
#define GR_TEXTURECLAMP_CLAMP 0x1

typedef FxI32 GrTextureFilterMode_t;
#define GR_TEXTUREFILTER_POINT_SAMPLED 0x0
#define GR_TEXTUREFILTER_BILINEAR      0x1

typedef FxI32 GrMipMapMode_t;
#define GR_MIPMAP_DISABLE        0x0
#define GR_MIPMAP_NEAREST        0x1
#define GR_MIPMAP_NEAREST_DITHER 0x2

typedef FxU32 GrTexTable_t;
/* The NCC codes equal those of GrNCCTable_t; the palette is the additional one. The code also says
   what the untyped data pointer of grTexDownloadTable points to, a GuNccTable or a GuTexPalette. */
#define GR_TEXTABLE_NCC0    0x0
#define GR_TEXTABLE_NCC1    0x1
#define GR_TEXTABLE_PALETTE 0x2

typedef FxU32 GrNCCTable_t;
#define GR_NCCTABLE_NCC0 0x0
#define GR_NCCTABLE_NCC1 0x1

/* The mask goes by the parity of the level's code: the bit for a level is 1 << (lod & 1).
   GR_LOD_256 = 0 is even and GR_LOD_128 = 1 is odd. Keeping even levels in one texture unit and
   odd ones in another lets two neighbouring levels be read together. */
#define GR_MIPMAPLEVELMASK_EVEN 0x1
#define GR_MIPMAPLEVELMASK_ODD  0x2
#define GR_MIPMAPLEVELMASK_BOTH (GR_MIPMAPLEVELMASK_EVEN | GR_MIPMAPLEVELMASK_ODD)

typedef FxU32 GrTexBaseRange_t;
/* The three largest levels each have a base address of their own, and the levels from 32 down to 1
   share the fourth. The range of a level is the smaller of its code and 3: GR_LOD_8 = 5 falls in
   range 3. */
#define GR_TEXBASE_256      0x0
#define GR_TEXBASE_128      0x1
#define GR_TEXBASE_64       0x2
#define GR_TEXBASE_32_TO_1  0x3

typedef struct {
    /* Small and large refer to the image, not the number: smallLod must be numerically at least
       largeLod. Both ends are included, so largeLod 0 with smallLod 2 describes three levels: 256,
       128 and 64. */
    GrLOD_t           smallLod;
    GrLOD_t           largeLod;
    GrAspectRatio_t   aspectRatio;
    GrTextureFormat_t format;
    /* The levels follow one another without gaps, largest first, the order in which
       guTexCreateColorMipMap lays them out. Its full 256 to 1 chain holds 87381 texels, or 174762
       bytes at 16 bits each. */
    void             *data;
} GrTexInfo;

/* NCC (YIQ) decompression table and 8-bit palette, as downloaded by
** grTexDownloadTable and stored in 3DF files. Palette entries are 0x00RRGGBB. */
typedef struct {
    /* A compressed texel holds a 4-bit index into yRGB and a 2-bit index into each of iRGB and
       qRGB. The three entries are added for each of red, green and blue. */
    FxU8  yRGB[16];
    /* Signed, because the chroma terms can lower a channel as well as raise it. The sum can leave
       0..255 and has to be clamped. */
    FxI16 iRGB[4][3];
    FxI16 qRGB[4][3];
    FxU32 packed_data[12];
} GuNccTable;

typedef struct {
    FxU32 data[256];
} GuTexPalette;

/* The union does not record which member is in use; the texture format or the table type does. It
   is as large as the palette, 256 x 4 = 1024 bytes, while the NCC table fills just 112 of them. */
typedef union {
    GuNccTable   nccTable;
    GuTexPalette palette;
} GuTexTable;

/* 3DF texture file description (gu3dfGetInfo / gu3dfLoad). */
typedef struct {
    FxU32             width, height;
    int               small_lod, large_lod;
    GrAspectRatio_t   aspect_ratio;
    GrTextureFormat_t format;
} Gu3dfHeader;

typedef struct {
    Gu3dfHeader header;
    GuTexTable  table;
    /* The caller's buffer. gu3dfGetInfo reports the size in mem_required, the caller allocates
       that many bytes and stores the pointer here, and gu3dfLoad then fills it. */
    void       *data;
    FxU32       mem_required;
} Gu3dfInfo;

/* A mipmap of the utility texture manager (guTexAllocateMemory ...), as
** guTexGetMipMapInfo returns it. */
typedef struct {
    int                   sst;
    FxBool                valid;
    int                   width, height;
    GrAspectRatio_t       aspect_ratio;
    void                 *data;
    GrTextureFormat_t     format;
    GrMipMapMode_t        mipmap_mode;
    GrTextureFilterMode_t magfilter_mode;
    GrTextureFilterMode_t minfilter_mode;
    GrTextureClampMode_t  s_clamp_mode;
    GrTextureClampMode_t  t_clamp_mode;
    FxU32                 tLOD;
    FxU32                 tTextureMode;
    /* The value counts quarters of a level: GR_LODBIAS_BILINEAR, 0.5, is stored as 0.5 x 4 = 2,
       and 1.25 as 5. */
    FxU32                 lod_bias;      /* 4.2 fixed point */
    GrLOD_t               lod_min, lod_max;
    int                   tmu;
    /* Uses the GR_MIPMAPLEVELMASK bits to say which levels of the chain this mipmap holds. */
    FxU32                 odd_even_mask;
    FxU32                 tmu_base_address;
    FxBool                trilinear;
    GuNccTable            ncc_table;
} GrMipMapInfo;

/* ---------------------------------------------------------------- vertices */
typedef struct {
    /* Texture coordinates are divided by w because s/w, t/w and 1/w vary linearly across the
       screen and s itself does not. A pixel recovers s by dividing: s = 128 at w = 4 is passed as
       sow = 32 and oow = 0.25, and 32 / 0.25 = 128. */
    float sow;  /* s texture ordinate (s over w) */
    float tow;  /* t texture ordinate (t over w) */
    /* Used when the matching GR_STWHINT_W_DIFF bit is set with grHints. Otherwise the unit takes
       the vertex's own oow, so a different value here has no effect without the hint. */
    float oow;  /* 1/w for this texture unit */
} GrTmuVertex;

typedef struct {
    float x, y, z;   /* screen x and y in pixels; z is not read */
    float r, g, b;   /* colour, 0..255 */
    float ooz;       /* 65535/z, read by z-buffering only */
    float a;         /* alpha, 0..255 */
    float oow;       /* 1/w, read by w-buffering, fog and texturing */
    /* Must stay last and free of padding: the offsets below address the whole record as one array
       of floats. */
    GrTmuVertex tmuvtx[GLIDE_NUM_TMU];
} GrVertex;

/* Positions of the GrVertex fields as indices into the vertex read as floats. */
#define GR_VERTEX_X_OFFSET        0
#define GR_VERTEX_Y_OFFSET        1
#define GR_VERTEX_Z_OFFSET        2
#define GR_VERTEX_R_OFFSET        3
#define GR_VERTEX_G_OFFSET        4
#define GR_VERTEX_B_OFFSET        5
#define GR_VERTEX_OOZ_OFFSET      6
#define GR_VERTEX_A_OFFSET        7
#define GR_VERTEX_OOW_OFFSET      8
/* Texture fields sit at 9 + 3 x unit + k, where k is 0 for sow, 1 for tow and 2 for oow. The tow
   of unit 1 is at 9 + 3 + 1 = 13. A change to GrVertex or GrTmuVertex has to be matched here. */
#define GR_VERTEX_SOW_TMU0_OFFSET 9
#define GR_VERTEX_TOW_TMU0_OFFSET 10
#define GR_VERTEX_OOW_TMU0_OFFSET 11
#define GR_VERTEX_SOW_TMU1_OFFSET 12
#define GR_VERTEX_TOW_TMU1_OFFSET 13
#define GR_VERTEX_OOW_TMU1_OFFSET 14

/* ---------------------------------------------------------------- hardware description */
typedef int GrSstType;
#define GR_SSTTYPE_VOODOO  0
#define GR_SSTTYPE_SST96   1
#define GR_SSTTYPE_AT3D    2
#define GR_SSTTYPE_Voodoo2 3

typedef struct GrTMUConfig_St {
    int tmuRev;  /* revision of the texture chip */
    int tmuRam;  /* 1, 2 or 4 MB */
} GrTMUConfig_t;

typedef struct GrVoodooConfig_St {
    int           fbRam;     /* 1, 2 or 4 MB */
    int           fbiRev;    /* revision of the pixel chip */
    int           nTexelfx;  /* number of texture chips */
    FxBool        sliDetect; /* scan-line interleaved pair */
    GrTMUConfig_t tmuConfig[GLIDE_NUM_TMU];
} GrVoodooConfig_t;

typedef struct GrSst96Config_St {
    /* Not a prefix of GrVoodooConfig_t: the second int here is the texture chip count, there it is
       the chip revision. Reading a board record through the wrong type therefore gives plausible
       but wrong numbers. */
    int           fbRam;
    int           nTexelfx;
    GrTMUConfig_t tmuConfig;
} GrSst96Config_t;

typedef GrVoodooConfig_t GrVoodoo2Config_t;

typedef struct GrAT3DConfig_St {
    int rev;
} GrAT3DConfig_t;

typedef struct {
    /* The number of entries filled in, at most MAX_NUM_SST. Valid boards are SSTs[0] to
       SSTs[num_sst - 1], and grSstSelect takes such an index. */
    int num_sst;
    struct {
        GrSstType type;
        /* The type field beside the union selects the member to read, so test it before touching
           any of them. */
        union SstBoard_u {
            GrVoodooConfig_t  VoodooConfig;
            GrSst96Config_t   SST96Config;
            GrAT3DConfig_t    AT3DConfig;
            GrVoodoo2Config_t Voodoo2Config;
        } sstBoard;
    } SSTs[MAX_NUM_SST];
} GrHwConfiguration;

/* Pixel counters of the board (grSstPerfStats). */
typedef struct {
    FxU32 pixelsIn;    /* pixels that entered the pipeline (buffer clears not counted) */
    FxU32 chromaFail;  /* discarded by the chroma key */
    FxU32 zFuncFail;   /* discarded by the depth test */
    FxU32 aFuncFail;   /* discarded by the alpha test */
    /* Clears enter this count but not pixelsIn, so pixelsOut can exceed pixelsIn. One clear of a
       640 x 480 screen alone adds 307200, and about 13981 such clears reach the 32-bit limit;
       reset the counters before each measurement. */
    FxU32 pixelsOut;   /* pixels written (buffer clears counted) */
} GrSstPerfStats_t;

/* Opaque copy of every render setting (grGlideGetState / grGlideSetState). */
#define GLIDE_STATE_PAD_SIZE 312
/* Applications allocate this record themselves, so its size is part of the binary interface. A
   char array has an alignment of 1, so its contents should be copied in and out with memcpy, not
   reached through a cast pointer. */
typedef struct {
    char pad[GLIDE_STATE_PAD_SIZE];
} GrState;

/* ---------------------------------------------------------------- library and board */
FX_ENTRY void   FX_CALL grGlideInit(void);
FX_ENTRY void   FX_CALL grGlideShutdown(void);
/* The caller provides the buffer. The 80 in the parameter is not checked by the compiler, so a
   shorter array is accepted and can be overrun. */
FX_ENTRY void   FX_CALL grGlideGetVersion(char version[80]);
FX_ENTRY void   FX_CALL grGlideGetState(GrState *state);
FX_ENTRY void   FX_CALL grGlideSetState(const GrState *state);
FX_ENTRY void   FX_CALL grGlideShamelessPlug(const FxBool on);
FX_ENTRY void   FX_CALL grHints(GrHint_t hintType, FxU32 hintMask);
FX_ENTRY void   FX_CALL grErrorSetCallback(GrErrorCallbackFnc_t fnc);
FX_ENTRY FxBool FX_CALL grSstQueryHardware(GrHwConfiguration *hwconfig);
FX_ENTRY FxBool FX_CALL grSstQueryBoards(GrHwConfiguration *hwconfig);
/* Chooses the board that later calls act on. The usual order is grGlideInit, grSstQueryHardware,
   grSstSelect, then grSstWinOpen; drawing and state calls follow the open. */
FX_ENTRY void   FX_CALL grSstSelect(int which_sst);
/* Check the result before drawing, since FXFALSE means that no screen was opened. The colour
   format and origin given here determine how later colour words and y coordinates are read. */
FX_ENTRY FxBool FX_CALL grSstWinOpen(FxU32 hWnd, GrScreenResolution_t screen_resolution,
                                     GrScreenRefresh_t refresh_rate, GrColorFormat_t color_format,
                                     GrOriginLocation_t origin_location, int nColBuffers,
                                     int nAuxBuffers);
FX_ENTRY void   FX_CALL grSstWinClose(void);
FX_ENTRY FxBool FX_CALL grSstControl(FxU32 code);
FX_ENTRY void   FX_CALL grSstOrigin(GrOriginLocation_t origin);
FX_ENTRY FxU32  FX_CALL grSstScreenWidth(void);
FX_ENTRY FxU32  FX_CALL grSstScreenHeight(void);
FX_ENTRY FxU32  FX_CALL grSstStatus(void);
FX_ENTRY FxU32  FX_CALL grSstVideoLine(void);
FX_ENTRY FxBool FX_CALL grSstVRetraceOn(void);
FX_ENTRY FxBool FX_CALL grSstIsBusy(void);
FX_ENTRY void   FX_CALL grSstIdle(void);

/* ---------------------------------------------------------------- statistics */
FX_ENTRY void FX_CALL grSstPerfStats(GrSstPerfStats_t *pStats);
FX_ENTRY void FX_CALL grSstResetPerfStats(void);
FX_ENTRY void FX_CALL grResetTriStats();
FX_ENTRY void FX_CALL grTriStats(FxU32 *trisProcessed, FxU32 *trisDrawn);

/* ---------------------------------------------------------------- drawing */
FX_ENTRY void FX_CALL grDrawPoint(const GrVertex *pt);
FX_ENTRY void FX_CALL grDrawLine(const GrVertex *v1, const GrVertex *v2);
FX_ENTRY void FX_CALL grDrawTriangle(const GrVertex *a, const GrVertex *b, const GrVertex *c);
/* Corner k is vlist[ilist[k]], so ilist needs nverts entries while vlist must reach the largest
   index used: the list 4, 0, 2 draws a triangle but needs five vertices. grDrawPolygonVertexList
   takes vlist[0] to vlist[nverts - 1] in order instead. */
FX_ENTRY void FX_CALL grDrawPolygon(int nverts, const int ilist[], const GrVertex vlist[]);
FX_ENTRY void FX_CALL grDrawPolygonVertexList(int nverts, const GrVertex vlist[]);
FX_ENTRY void FX_CALL grDrawPlanarPolygon(int nverts, const int ilist[], const GrVertex vlist[]);
FX_ENTRY void FX_CALL grDrawPlanarPolygonVertexList(int nverts, const GrVertex vlist[]);
FX_ENTRY void FX_CALL grAADrawPoint(const GrVertex *pt);
FX_ENTRY void FX_CALL grAADrawLine(const GrVertex *v1, const GrVertex *v2);
/* Each flag belongs to the edge between the two vertices it names. For an edge shared by two
   triangles of one surface pass FXFALSE, or both soften it and the seam shows. */
FX_ENTRY void FX_CALL grAADrawTriangle(const GrVertex *a, const GrVertex *b, const GrVertex *c,
                                       FxBool ab_antialias, FxBool bc_antialias, FxBool ca_antialias);
FX_ENTRY void FX_CALL grAADrawPolygon(const int nverts, const int ilist[], const GrVertex vlist[]);
FX_ENTRY void FX_CALL grAADrawPolygonVertexList(const int nverts, const GrVertex vlist[]);

/* ---------------------------------------------------------------- buffers */
FX_ENTRY void FX_CALL grBufferClear(GrColor_t color, GrAlpha_t alpha, FxU16 depth);
FX_ENTRY int  FX_CALL grBufferNumPending(void);
/* The interval counts vertical retraces: 1 swaps at the next one, 2 halves a 60 Hz display to 30
   pictures a second, and 0 does not wait for a retrace. */
FX_ENTRY void FX_CALL grBufferSwap(int swap_interval);
FX_ENTRY void FX_CALL grRenderBuffer(GrBuffer_t buffer);

/* ---------------------------------------------------------------- rendering state */
FX_ENTRY void FX_CALL grAlphaBlendFunction(GrAlphaBlendFnc_t rgb_sf, GrAlphaBlendFnc_t rgb_df,
                                           GrAlphaBlendFnc_t alpha_sf, GrAlphaBlendFnc_t alpha_df);
FX_ENTRY void FX_CALL grAlphaCombine(GrCombineFunction_t function, GrCombineFactor_t factor,
                                     GrCombineLocal_t local, GrCombineOther_t other, FxBool invert);
FX_ENTRY void FX_CALL grAlphaControlsITRGBLighting(FxBool enable);
FX_ENTRY void FX_CALL grAlphaTestFunction(GrCmpFnc_t function);
/* The pixel's alpha is the left operand of the test and this value the right one. With
   GR_CMP_GREATER and a reference of 127, alpha 128 passes and 127 is discarded. */
FX_ENTRY void FX_CALL grAlphaTestReferenceValue(GrAlpha_t value);
FX_ENTRY void FX_CALL grChromakeyMode(GrChromakeyMode_t mode);
FX_ENTRY void FX_CALL grChromakeyValue(GrColor_t value);
/* The minimum edges are inside the window and the maximum edges outside it. The full 640 x 480
   screen is 0, 0, 640, 480, and equal minimum and maximum values leave nothing to draw. */
FX_ENTRY void FX_CALL grClipWindow(FxU32 minx, FxU32 miny, FxU32 maxx, FxU32 maxy);
FX_ENTRY void FX_CALL grColorCombine(GrCombineFunction_t function, GrCombineFactor_t factor,
                                     GrCombineLocal_t local, GrCombineOther_t other, FxBool invert);
FX_ENTRY void FX_CALL grColorMask(FxBool rgb, FxBool a);
FX_ENTRY void FX_CALL grCullMode(GrCullMode_t mode);
FX_ENTRY void FX_CALL grConstantColorValue(GrColor_t value);
/* Alpha comes first here, unlike FxColor4 and GrVertex, where it follows the colour channels. */
FX_ENTRY void FX_CALL grConstantColorValue4(float a, float r, float g, float b);
FX_ENTRY void FX_CALL grDepthBiasLevel(FxI16 level);
FX_ENTRY void FX_CALL grDepthBufferFunction(GrCmpFnc_t function);
FX_ENTRY void FX_CALL grDepthBufferMode(GrDepthBufferMode_t mode);
FX_ENTRY void FX_CALL grDepthMask(FxBool mask);
FX_ENTRY void FX_CALL grDisableAllEffects(void);
FX_ENTRY void FX_CALL grDitherMode(GrDitherMode_t mode);
FX_ENTRY void FX_CALL grFogColorValue(GrColor_t fogcolor);
FX_ENTRY void FX_CALL grFogMode(GrFogMode_t mode);
FX_ENTRY void FX_CALL grFogTable(const GrFog_t ft[GR_FOG_TABLE_SIZE]);
FX_ENTRY void FX_CALL grGammaCorrectionValue(float value);
FX_ENTRY void FX_CALL grSplash(float x, float y, float width, float height, FxU32 frame);

/* ---------------------------------------------------------------- texture mapping */
FX_ENTRY FxU32 FX_CALL grTexCalcMemRequired(GrLOD_t lodmin, GrLOD_t lodmax, GrAspectRatio_t aspect,
                                            GrTextureFormat_t fmt);
/* Counts just the levels whose parity is in evenOdd. For a square 16-bit chain from 256 to 1, the
   even levels hold 69905 texels (139810 bytes) and the odd ones 17476 (34952 bytes), before any
   rounding for alignment. */
FX_ENTRY FxU32 FX_CALL grTexTextureMemRequired(FxU32 evenOdd, GrTexInfo *info);
FX_ENTRY FxU32 FX_CALL grTexMinAddress(GrChipID_t tmu);
FX_ENTRY FxU32 FX_CALL grTexMaxAddress(GrChipID_t tmu);
FX_ENTRY void  FX_CALL grTexNCCTable(GrChipID_t tmu, GrNCCTable_t table);
/* Describes a texture already in texture memory. The address, level mask and record must match
   those of the download, because texture memory itself holds no record of format or size. */
FX_ENTRY void  FX_CALL grTexSource(GrChipID_t tmu, FxU32 startAddress, FxU32 evenOdd, GrTexInfo *info);
FX_ENTRY void  FX_CALL grTexClampMode(GrChipID_t tmu, GrTextureClampMode_t s_clampmode,
                                      GrTextureClampMode_t t_clampmode);
FX_ENTRY void  FX_CALL grTexCombine(GrChipID_t tmu, GrCombineFunction_t rgb_function,
                                    GrCombineFactor_t rgb_factor, GrCombineFunction_t alpha_function,
                                    GrCombineFactor_t alpha_factor, FxBool rgb_invert,
                                    FxBool alpha_invert);
FX_ENTRY void  FX_CALL grTexCombineFunction(GrChipID_t tmu, GrTextureCombineFnc_t fnc);
FX_ENTRY void  FX_CALL grTexDetailControl(GrChipID_t tmu, int lod_bias, FxU8 detail_scale, float detail_max);
FX_ENTRY void  FX_CALL grTexFilterMode(GrChipID_t tmu, GrTextureFilterMode_t minfilter_mode,
                                       GrTextureFilterMode_t magfilter_mode);
FX_ENTRY void  FX_CALL grTexLodBiasValue(GrChipID_t tmu, float bias);
FX_ENTRY void  FX_CALL grTexDownloadMipMap(GrChipID_t tmu, FxU32 startAddress, FxU32 evenOdd,
                                           GrTexInfo *info);
/* startAddress is that of the whole mipmap, not of this level. The level's position follows from
   the sizes of the levels before it, which is why largeLod, the aspect ratio, the format and
   evenOdd must be those of the complete texture. */
FX_ENTRY void  FX_CALL grTexDownloadMipMapLevel(GrChipID_t tmu, FxU32 startAddress, GrLOD_t thisLod,
                                                GrLOD_t largeLod, GrAspectRatio_t aspectRatio,
                                                GrTextureFormat_t format, FxU32 evenOdd, void *data);
/* start and end are rows of the level, both included, so replacing a single row passes the same
   number twice. */
FX_ENTRY void  FX_CALL grTexDownloadMipMapLevelPartial(GrChipID_t tmu, FxU32 startAddress, GrLOD_t thisLod,
                                                       GrLOD_t largeLod, GrAspectRatio_t aspectRatio,
                                                       GrTextureFormat_t format, FxU32 evenOdd, void *data,
                                                       int start, int end);
FX_ENTRY void  FX_CALL ConvertAndDownloadRle(GrChipID_t tmu, FxU32 startAddress, GrLOD_t thisLod,
                                             GrLOD_t largeLod, GrAspectRatio_t aspectRatio,
                                             GrTextureFormat_t format, FxU32 evenOdd, FxU8 *bm_data,
                                             long bm_h, FxU32 u0, FxU32 v0, FxU32 width, FxU32 height,
                                             FxU32 dest_width, FxU32 dest_height, FxU16 *tlut);
FX_ENTRY void  FX_CALL grCheckForRoom(FxI32 n);
FX_ENTRY void  FX_CALL grTexDownloadTable(GrChipID_t tmu, GrTexTable_t type, void *data);
FX_ENTRY void  FX_CALL grTexDownloadTablePartial(GrChipID_t tmu, GrTexTable_t type, void *data, int start,
                                                 int end);
FX_ENTRY void  FX_CALL grTexMipMapMode(GrChipID_t tmu, GrMipMapMode_t mode, FxBool lodBlend);
FX_ENTRY void  FX_CALL grTexMultibase(GrChipID_t tmu, FxBool enable);
FX_ENTRY void  FX_CALL grTexMultibaseAddress(GrChipID_t tmu, GrTexBaseRange_t range, FxU32 startAddress,
                                             FxU32 evenOdd, GrTexInfo *info);

/* ---------------------------------------------------------------- utility texture manager */
FX_ENTRY GrMipMapId_t FX_CALL guTexAllocateMemory(GrChipID_t tmu, FxU8 odd_even_mask, int width, int height,
                                                  GrTextureFormat_t fmt, GrMipMapMode_t mm_mode,
                                                  GrLOD_t smallest_lod, GrLOD_t largest_lod,
                                                  GrAspectRatio_t aspect, GrTextureClampMode_t s_clamp_mode,
                                                  GrTextureClampMode_t t_clamp_mode,
                                                  GrTextureFilterMode_t minfilter_mode,
                                                  GrTextureFilterMode_t magfilter_mode, float lod_bias,
                                                  FxBool trilinear);
FX_ENTRY FxBool FX_CALL guTexChangeAttributes(GrMipMapId_t mmid, int width, int height, GrTextureFormat_t fmt,
                                              GrMipMapMode_t mm_mode, GrLOD_t smallest_lod,
                                              GrLOD_t largest_lod, GrAspectRatio_t aspect,
                                              GrTextureClampMode_t s_clamp_mode,
                                              GrTextureClampMode_t t_clamp_mode,
                                              GrTextureFilterMode_t minFilterMode,
                                              GrTextureFilterMode_t magFilterMode);
FX_ENTRY void          FX_CALL guTexCombineFunction(GrChipID_t tmu, GrTextureCombineFnc_t fnc);
FX_ENTRY GrMipMapId_t  FX_CALL guTexGetCurrentMipMap(GrChipID_t tmu);
FX_ENTRY GrMipMapInfo *FX_CALL guTexGetMipMapInfo(GrMipMapId_t mmid);
FX_ENTRY FxU32         FX_CALL guTexMemQueryAvail(GrChipID_t tmu);
/* Frees the manager's texture memory as a whole, so mipmap handles obtained earlier must not be
   used afterwards. */
FX_ENTRY void          FX_CALL guTexMemReset(void);
FX_ENTRY void          FX_CALL guTexDownloadMipMap(GrMipMapId_t mmid, const void *src, const GuNccTable *table);
/* Takes a pointer to the caller's pointer so that it can be moved on to the next level's data.
   Successive calls with rising level codes then walk through one packed chain. */
FX_ENTRY void          FX_CALL guTexDownloadMipMapLevel(GrMipMapId_t mmid, GrLOD_t lod, const void **src);
FX_ENTRY void          FX_CALL guTexSource(GrMipMapId_t id);

/* ---------------------------------------------------------------- linear frame buffer */
FX_ENTRY FxBool FX_CALL grLfbLock(GrLock_t type, GrBuffer_t buffer, GrLfbWriteMode_t writeMode,
                                  GrOriginLocation_t origin, FxBool pixelPipeline,
                                  GrLfbInfo_t *info);
/* Pass the same type and buffer as to the matching grLfbLock. The pointer obtained from that lock
   must not be used after this call. */
FX_ENTRY FxBool FX_CALL grLfbUnlock(GrLock_t type, GrBuffer_t buffer);
FX_ENTRY void   FX_CALL grLfbConstantAlpha(GrAlpha_t alpha);
FX_ENTRY void   FX_CALL grLfbConstantDepth(FxU16 depth);
/* The two flags are independent. Swapping words exchanges the 16-bit halves as guEndianSwapWords
   does, 0x11223344 to 0x33441122; swapping bytes reverses the order within the data. */
FX_ENTRY void   FX_CALL grLfbWriteColorSwizzle(FxBool swizzleBytes, FxBool swapWords);
FX_ENTRY void   FX_CALL grLfbWriteColorFormat(GrColorFormat_t colorFormat);
/* For the uncompressed formats src_stride is the distance between source rows in bytes. It is
   signed, while the stride of grLfbReadRegion is unsigned, so a value passed to both should not be
   negative. */
FX_ENTRY FxBool FX_CALL grLfbWriteRegion(GrBuffer_t dst_buffer, FxU32 dst_x, FxU32 dst_y,
                                         GrLfbSrcFmt_t src_format, FxU32 src_width,
                                         FxU32 src_height, FxI32 src_stride, void *src_data);
/* The caller's buffer must hold src_height rows spaced dst_stride bytes apart. At 2 bytes per
   pixel, a 100 x 50 region needs a stride of at least 200, and with exactly that 10000 bytes. */
FX_ENTRY FxBool FX_CALL grLfbReadRegion(GrBuffer_t src_buffer, FxU32 src_x, FxU32 src_y,
                                        FxU32 src_width, FxU32 src_height, FxU32 dst_stride,
                                        void *dst_data);

#ifdef __cplusplus
}
#endif

/* The utility functions (gu*) of glideutl.h come with this header. */
#include "glideutl.h"

#endif /* GLIDE_H_ */
