// interrupt.cpp: the signal handlers and what they clean up (see interrupt.h).
// The handler reads only lock-free atomics and fixed buffers and calls only
// kill, unlink and _exit, which are safe in a signal handler.
#include "interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace {

// Keeps fixed tables of temporary files and child processes that a signal handler can walk without
// allocating or locking. The first signal is only stored for InterruptSignal to report; the next
// one kills, unlinks and exits. Hold functions claim a slot by compare-and-exchange and return its
// index as the token for release.
constexpr int kTempSlots = 8;
constexpr int kChildSlots = 4;

struct TempSlot {
    // Taken reserves the slot for one holder; armed tells the handler that the path is complete.
    std::atomic<bool> armed{false};
    std::atomic<bool> taken{false};
    char path[PATH_MAX];
};

std::atomic<int> gSignal{0};
TempSlot gTemps[kTempSlots];
std::atomic<pid_t> gChildren[kChildSlots];

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

void OnSignal(int signal) {
    int none = 0;
    // The exchange succeeds only while gSignal is 0, so a later signal falls through to the
    // cleanup.
    if (gSignal.compare_exchange_strong(none, signal)) return;
    for (std::atomic<pid_t>& child : gChildren)
        if (pid_t pid = child.load(); pid > 0) kill(pid, SIGKILL);
    for (TempSlot& slot : gTemps)
        if (slot.armed.load()) unlink(slot.path);
    // gSignal still holds the first signal: SIGINT followed by SIGTERM exits with 130.
    _exit(128 + gSignal.load());
}

}  // namespace

void InstallInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int InterruptSignal() { return gSignal.load(); }

int HoldTempFile(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kTempSlots; ++i) {
        bool free = false;
        if (!gTemps[i].taken.compare_exchange_strong(free, true)) continue;
        std::memcpy(gTemps[i].path, path.c_str(), path.size() + 1);
        // Armed only after the copy, or a signal in between would unlink a half-written name.
        gTemps[i].armed.store(true);
        return i;
    }
    return -1;
}

void ReleaseTempFile(int token) {
    if (token < 0 || token >= kTempSlots) return;
    // Disarmed before the slot is freed, so a new holder never writes a path the handler may be
    // using.
    gTemps[token].armed.store(false);
    gTemps[token].taken.store(false);
}

int HoldChild(pid_t pid) {
    for (int i = 0; i < kChildSlots; ++i) {
        // Zero marks a free slot.
        pid_t free = 0;
        if (gChildren[i].compare_exchange_strong(free, pid)) return i;
    }
    return -1;
}

void ReleaseChild(int token) {
    // A pid left here after its child was reaped could be reused, and the handler would kill an
    // unrelated process.
    if (token >= 0 && token < kChildSlots) gChildren[token].store(0);
}
