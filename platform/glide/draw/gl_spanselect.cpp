// draw/gl_spanselect.cpp: the span routines for the basic instruction set of the
// build, and the choice of a routine for a set of normalised state words.
//
// GL_SelectSpan is called once per state change: it takes the first profile
// (gl_spanprofiles.h) whose words match, else the generic routine (all words
// live). The host switch force_generic always takes the generic routine.
// Where the processor has AVX2 the routines of gl_spanwide.cpp are used
// instead (unless the host switch baseline_isa asks for the basic ones).
// With kLogGenericStates set, every set of words that falls to the generic
// routine is printed once to standard error, as the words a new profile
// would list.
#include "gl_spanselect.h"

#include "gl_spanprofiles.h"
#include "gl_spanwide.h"
#include "host/gl_host.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <tuple>

namespace {

constexpr bool kLogGenericStates = false;

[[maybe_unused]] void LogGeneric(const GLWords& words)
{
    static std::mutex lock;
    static std::set<std::tuple<uint32_t, uint32_t, uint32_t>> seen;
    const std::lock_guard<std::mutex> hold(lock);
    if (seen.insert({words.w0, words.w1, words.w2}).second)
        std::fprintf(stderr, "glide: generic span routine for words 0x%08X 0x%08X 0x%08X\n", words.w0, words.w1, words.w2);
}

// The routines of the processor we run on.
const GLSpanFn* Spans()
{
#ifdef GL_WIDE_SPANS
    // The processor's answer (CPUID, and whether the system saves the
    // 256-bit registers), read once: the 32-bit Windows DLL asks here as the
    // 64-bit builds do.
    static const bool has_avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
    }();
    if (has_avx2 && !GL_Config().baseline_isa) return GL_WideSpanTable();
#endif
    return kSpanTable.data();
}

} // namespace

GLSpanFn GL_GenericSpan()
{
    return Spans()[kProfileCount];
}

GLSpanFn GL_SelectSpan(const GLWords& words, int32_t* index)
{
    *index = -1;
    if (GL_Config().force_generic) return GL_GenericSpan();
    for (size_t i = 0; i < kProfileCount; ++i) {
        const GLProfile& p = kProfiles[i];
        if (p.words.w0 == words.w0 && p.words.w1 == words.w1 && (p.texture_live || p.words.w2 == words.w2)) {
            *index = int32_t(i);
            return Spans()[i];
        }
    }
    if constexpr (kLogGenericStates) LogGeneric(words);
    return GL_GenericSpan();
}
