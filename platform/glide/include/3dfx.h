/*
** 3dfx.h: the base types of the Glide 2.x interface (FxU8 ... FxColor4).
**
** Integer types have the sizes of the original 32-bit platform on every
** machine: FxU32 and FxI32 are 32 bits wide also where long is 64 bits.
** AnyPtr is an unsigned long, as there (pointer-sized on LP64 machines).
*/
#ifndef THREEDFX_H_
#define THREEDFX_H_

#include <stdint.h>

typedef uint8_t  FxU8;
typedef int8_t   FxI8;
typedef uint16_t FxU16;
typedef int16_t  FxI16;
typedef uint32_t FxU32;
typedef int32_t  FxI32;
typedef int      FxBool;
typedef float    FxFloat;
typedef double   FxDouble;
typedef unsigned long AnyPtr;
typedef FxU32    FxColor_t;
typedef struct { float r, g, b, a; } FxColor4;

#define FXTRUE  1
#define FXFALSE 0

#define FXBIT(i) (1L << (i))

#endif /* THREEDFX_H_ */
