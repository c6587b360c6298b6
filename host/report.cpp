// report.cpp: the verbosity switch behind Report and Warn (see report.h).
#include "report.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Process-wide level that holds until SetVerbosity is called.
Verbosity gVerbosity = Verbosity::Normal;

}  // namespace

void SetVerbosity(Verbosity verbosity) { gVerbosity = verbosity; }

Verbosity CurrentVerbosity() { return gVerbosity; }

void Report(const char* format, ...) {
    // Quiet and Normal both drop the line before the arguments are touched.
    if (gVerbosity != Verbosity::Verbose) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
}

void Warn(const char* format, ...) {
    if (gVerbosity == Verbosity::Quiet) return;
    va_list args;
    va_start(args, format);
    // Prefix and newline are added here, so callers pass a message without a trailing newline.
    std::fputs("vishost: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
}
