// guarded_call.cpp: calls into the plug-in that report its faults (see
// guarded_call.h).
#include "guarded_call.h"

#include <windows.h>

#include <csetjmp>
#include <cstdio>
#include <exception>

namespace {

// Runs a callable and turns a fault in it into a false result with a text. GuardedCall installs
// one filter for the whole process and leaves a jump target for its own thread; the filter formats
// the fault into t_what and jumps back there. Both variables are per thread, so guarded calls on
// different threads do not mix.
thread_local std::jmp_buf* t_return = nullptr;
thread_local char t_what[96];

LONG WINAPI Unhandled(EXCEPTION_POINTERS* e) {
    std::jmp_buf* back = t_return;
    // No guarded call is under way on this thread, so the fault takes its normal course.
    if (back == nullptr) return EXCEPTION_CONTINUE_SEARCH;
    t_return = nullptr;
    std::snprintf(t_what, sizeof t_what, "exception 0x%08lX at %p",
                  static_cast<unsigned long>(e->ExceptionRecord->ExceptionCode), e->ExceptionRecord->ExceptionAddress);
    std::longjmp(*back, 1);
}

}  // namespace

bool GuardedCall(const std::function<void()>& call, std::string& what) {
    static const LPTOP_LEVEL_EXCEPTION_FILTER installed = SetUnhandledExceptionFilter(Unhandled);
    (void)installed;
    std::jmp_buf here;
    // Guarded calls may nest: the outer target is put back on each way out.
    std::jmp_buf* const outer = t_return;
    if (setjmp(here) != 0) {
        t_return = outer;
        what = t_what;
        return false;
    }
    t_return = &here;
    bool returned = false;
    try {
        call();
        returned = true;
    } catch (const std::exception& x) {
        what = std::string("C++ exception: ") + x.what();
    } catch (...) {
        what = "C++ exception";
    }
    t_return = outer;
    return returned;
}
