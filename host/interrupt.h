// interrupt.h: Ctrl+C (SIGINT) and SIGTERM during an offline render. The first
// signal only raises a flag: the render stops after the frame it is drawing
// and the outputs are finished as at the end of the song, so every file is
// complete. A second signal ends the process at once: it kills the encoder
// processes and removes the temporary files held here, so nothing
// half-written is left, and exits with 128 + the signal's number.
#pragma once

#include <string>
#include <sys/types.h>

// Installs the handlers (restarting interrupted system calls).
void InstallInterruptHandlers();

// 0 until a signal arrived, then SIGINT or SIGTERM.
int InterruptSignal();

// A temporary file to remove on a second signal, held until released; the
// token is -1 when no place is left (the file is then only removed by its
// owner).
int HoldTempFile(const std::string& path);
void ReleaseTempFile(int token);

// A child process to kill on a second signal.
int HoldChild(pid_t pid);
void ReleaseChild(int token);
