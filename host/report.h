// report.h: how much vishost says. Errors always go to standard error; the
// warnings and the progress bar unless --quiet; the run report (one
// "name: value" line per fact on standard output) only with --verbose.
#pragma once

enum class Verbosity { Quiet, Normal, Verbose };

void SetVerbosity(Verbosity verbosity);
Verbosity CurrentVerbosity();

// A line of the run report (printf-style; the caller ends it with '\n').
void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "vishost: <message>" on standard error, unless quiet.
void Warn(const char* format, ...) __attribute__((format(printf, 1, 2)));
