// report.cpp: the verbosity switch behind Report and Warn, and the quieting
// of standard error around a library's calls (see report.h).
#include "report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

namespace {

// One process-wide level gates the printf-style output, while a single mutex guards standard
// error. QuietStandardError holds that mutex from constructor to destructor, with descriptor 2
// pointing at /dev/null, so a Warn on another thread blocks until then. The thread that owns an
// active one must not call Warn itself, since the mutex is not recursive.
Verbosity gVerbosity = Verbosity::Normal;

}  // namespace

void SetVerbosity(Verbosity verbosity) { gVerbosity = verbosity; }

Verbosity CurrentVerbosity() { return gVerbosity; }

void Report(const char* format, ...) {
    if (gVerbosity != Verbosity::Verbose) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
}

void Warn(const char* format, ...) {
    if (gVerbosity == Verbosity::Quiet) return;
    std::lock_guard<std::mutex> lock(StandardErrorLock());
    va_list args;
    va_start(args, format);
    std::fputs("vishost: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
}

std::mutex& StandardErrorLock() {
    static std::mutex lock;
    return lock;
}

QuietStandardError::QuietStandardError(bool quiet) {
    if (!quiet) return;
    StandardErrorLock().lock();
    std::fflush(stderr);
    // The duplicate lands at 3 or above, clear of the standard streams.
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ < 0 || null < 0 || dup2(null, STDERR_FILENO) < 0) {
        if (saved_ >= 0) close(saved_);
        // With saved_ back at -1 the destructor does nothing, so a failed redirection neither
        // restores nor unlocks twice.
        saved_ = -1;
        StandardErrorLock().unlock();
    }
    if (null >= 0) close(null);
}

QuietStandardError::~QuietStandardError() {
    if (saved_ < 0) return;
    // Flushed before the restore, so text still buffered goes to /dev/null.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    StandardErrorLock().unlock();
}
