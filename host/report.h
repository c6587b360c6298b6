// report.h: how much vishost says. Errors always go to standard error; the
// warnings and the progress bar unless --quiet; the run report (one
// "name: value" line per fact on standard output) only with --verbose.
#pragma once

#include <mutex>

enum class Verbosity { Quiet, Normal, Verbose };

void SetVerbosity(Verbosity verbosity);
Verbosity CurrentVerbosity();

// A line of the run report (printf-style; the caller ends it with '\n').
void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "vishost: <message>" on standard error, unless quiet.
void Warn(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Held while vishost writes a line to standard error (Warn, the progress
// report), so that a QuietStandardError elsewhere never swallows it.
std::mutex& StandardErrorLock();

// While one lives (and `quiet`), what is written to standard error goes
// nowhere: a library's own messages (libmpg123's, through libsndfile) stay
// out of the terminal unless --verbose. vishost's own lines wait for it.
class QuietStandardError {
public:
    explicit QuietStandardError(bool quiet);
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};
