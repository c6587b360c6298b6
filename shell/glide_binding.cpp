// glide_binding.cpp: glide2x.dll loaded and its entry points bound at start
// (see glide_binding.h).
//
// Each entry point the engine calls gets what an import library would give
// it: a pointer named __imp__<name>@<bytes>, filled by BindGlide from
// GetProcAddress, and the function <name>@<bytes> itself, a jump through that
// pointer. The engine's calls therefore link against this file and nothing
// imports glide2x.dll; an entry point missing from the list below fails the
// link. The names are looked up with the leading underscore and argument
// bytes of the __stdcall names every Glide 2.x glide2x.dll exports.
#include "glide_binding.h"

#if defined(_WIN32)

#include <windows.h>

#include <cstdio>

// Every Glide entry point the engine calls, with its argument bytes.
#define BX_GLIDE_ENTRY_POINTS(X) \
    X(grAlphaBlendFunction, 16) \
    X(grAlphaCombine, 20) \
    X(grAlphaTestFunction, 4) \
    X(grAlphaTestReferenceValue, 4) \
    X(grBufferClear, 12) \
    X(grBufferNumPending, 0) \
    X(grBufferSwap, 4) \
    X(grChromakeyMode, 4) \
    X(grChromakeyValue, 4) \
    X(grClipWindow, 16) \
    X(grConstantColorValue, 4) \
    X(grCullMode, 4) \
    X(grDepthBiasLevel, 4) \
    X(grDepthBufferFunction, 4) \
    X(grDepthBufferMode, 4) \
    X(grDepthMask, 4) \
    X(grDisableAllEffects, 0) \
    X(grDrawLine, 8) \
    X(grDrawTriangle, 12) \
    X(grFogColorValue, 4) \
    X(grFogMode, 4) \
    X(grFogTable, 4) \
    X(grGlideGetState, 4) \
    X(grGlideInit, 0) \
    X(grGlideSetState, 4) \
    X(grGlideShutdown, 0) \
    X(grLfbLock, 24) \
    X(grLfbReadRegion, 28) \
    X(grLfbUnlock, 8) \
    X(grLfbWriteColorFormat, 4) \
    X(grLfbWriteRegion, 32) \
    X(grRenderBuffer, 4) \
    X(grSstQueryHardware, 4) \
    X(grSstSelect, 4) \
    X(grSstWinOpen, 28) \
    X(grTexClampMode, 12) \
    X(grTexCombineFunction, 8) \
    X(grTexDownloadMipMap, 16) \
    X(grTexDownloadTable, 12) \
    X(grTexFilterMode, 12) \
    X(grTexMaxAddress, 4) \
    X(grTexMinAddress, 4) \
    X(grTexMipMapMode, 12) \
    X(grTexSource, 16) \
    X(grTexTextureMemRequired, 8) \
    X(gu3dfGetInfo, 8) \
    X(gu3dfLoad, 8) \
    X(guAlphaSource, 4) \
    X(guColorCombineFunction, 4) \
    X(guDrawTriangleWithClip, 12) \
    X(guFogGenerateLinear, 12) \
    X(guTexMemReset, 0)

#define BX_GLIDE_STRINGIFY(x) #x
#define BX_GLIDE_NAME(name, bytes) "_" #name "@" BX_GLIDE_STRINGIFY(bytes)

// The pointers, under the names the calls jump through.
#define BX_GLIDE_POINTER(name, bytes) void* GlidePointer_##name __asm__("__imp_" BX_GLIDE_NAME(name, bytes)) = nullptr;
BX_GLIDE_ENTRY_POINTS(BX_GLIDE_POINTER)

// The entry points: a jump through the pointer, which leaves the caller's
// arguments and return address as they are for the real function.
#define BX_GLIDE_JUMP(name, bytes)                                         \
    __asm__(".text\n\t.globl " BX_GLIDE_NAME(name, bytes) "\n" BX_GLIDE_NAME(name, bytes) ":\n\t" \
            "jmp *__imp_" BX_GLIDE_NAME(name, bytes) "\n");
BX_GLIDE_ENTRY_POINTS(BX_GLIDE_JUMP)

namespace {

struct EntryPoint {
    const char* name;
    void** pointer;
};

#define BX_GLIDE_ENTRY(name, bytes) {BX_GLIDE_NAME(name, bytes), &GlidePointer_##name},
const EntryPoint kEntryPoints[] = {BX_GLIDE_ENTRY_POINTS(BX_GLIDE_ENTRY)};

HMODULE g_glide = nullptr;

void ClearPointers() {
    for (const EntryPoint& e : kEntryPoints) *e.pointer = nullptr;
}

}  // namespace

bool BindGlide(char* why, std::size_t size) {
    if (g_glide != nullptr) return true;
    HMODULE glide = LoadLibraryA("glide2x.dll");
    if (glide == nullptr) {
        std::snprintf(why, size,
                      "glide2x.dll cannot be loaded (error %lu).\n\n"
                      "3Dfx Ondrel draws through Glide 2.x: put the glide2x.dll that comes with it "
                      "beside winamp.exe, or install a Glide wrapper, then start it again.",
                      static_cast<unsigned long>(GetLastError()));
        return false;
    }
    for (const EntryPoint& e : kEntryPoints) {
        *e.pointer = reinterpret_cast<void*>(GetProcAddress(glide, e.name));
        if (*e.pointer == nullptr) {
            std::snprintf(why, size,
                          "The glide2x.dll found has no %s: it is not a Glide 2.x glide2x.dll.\n\n"
                          "Put the glide2x.dll that comes with 3Dfx Ondrel beside winamp.exe, "
                          "or install a Glide 2.x wrapper.",
                          e.name);
            ClearPointers();
            FreeLibrary(glide);
            return false;
        }
    }
    g_glide = glide;
    return true;
}

void ReleaseGlide() {
    if (g_glide == nullptr) return;
    ClearPointers();
    FreeLibrary(g_glide);
    g_glide = nullptr;
}

#else

bool BindGlide(char*, std::size_t) { return true; }

void ReleaseGlide() {}

#endif
