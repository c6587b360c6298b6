/*
** glidesys.h: the platform identification of the Glide 2.x interface: byte
** order, operating system and hardware family as bit fields of
** GLIDE_PLATFORM, and the number of texture units a GrVertex carries.
** This library is the software Voodoo Graphics (SST-1) board.
*/
#ifndef GLIDESYS_H_
#define GLIDESYS_H_

#define GLIDE_ENDIAN_SHIFT  30
#define GLIDE_ENDIAN_LITTLE (0x1 << GLIDE_ENDIAN_SHIFT)
#define GLIDE_ENDIAN_BIG    (0x2u << GLIDE_ENDIAN_SHIFT)

#define GLIDE_OS_SHIFT   0
#define GLIDE_OS_UNIX    0x1
#define GLIDE_OS_DOS32   0x2
#define GLIDE_OS_WIN32   0x4
#define GLIDE_OS_SYSTEM7 0x8
#define GLIDE_OS_OS2     0x10
#define GLIDE_OS_OTHER   0x20

#define GLIDE_SST_SHIFT 7
#define GLIDE_SST_HW    (0x2 << GLIDE_SST_SHIFT)

#define GLIDE_HW_SHIFT 9
#define GLIDE_HW_SST1  (0x1 << GLIDE_HW_SHIFT)
#define GLIDE_HW_SST96 (0x2 << GLIDE_HW_SHIFT)
#define GLIDE_HW_SSTH3 (0x4 << GLIDE_HW_SHIFT)

#if defined(__BYTE_ORDER__) && (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
#define GLIDE_ENDIAN GLIDE_ENDIAN_BIG
#else
#define GLIDE_ENDIAN GLIDE_ENDIAN_LITTLE
#endif

#if defined(_WIN32)
#define GLIDE_OS GLIDE_OS_WIN32
#elif defined(__DJGPP__)
#define GLIDE_OS GLIDE_OS_DOS32
#else
#define GLIDE_OS GLIDE_OS_UNIX
#endif

#define GLIDE_SST      GLIDE_SST_HW
#define GLIDE_HW       GLIDE_HW_SST1
#define GLIDE_PLATFORM (GLIDE_ENDIAN | GLIDE_OS | GLIDE_SST | GLIDE_HW)

#define GLIDE_PLATFORM_IS(p) ((GLIDE_PLATFORM & (p)) == (p))

#ifndef GLIDE_NUM_TMU
#define GLIDE_NUM_TMU 2
#endif

#endif /* GLIDESYS_H_ */
