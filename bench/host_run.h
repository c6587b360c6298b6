// host_run.h: runs vishost as a child process for the host's benchmarks, its
// output thrown away, and takes its wall time and peak memory (the resident
// set, from the child's resource usage).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace hostbench {

struct RunResult {
    bool ok = false;
    double seconds = 0;
    long peakkb = 0;
};

inline RunResult RunHost(std::vector<std::string> args) {
    std::string exe = std::string(BX_BIN_DIR) + "/vishost";
    std::vector<char*> argv{exe.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    RunResult r;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        r.peakkb = usage.ru_maxrss;
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return r;
}

// Runs args once per benchmark iteration as the iteration's manual time; the
// total time and the peak memory of the runs. False (the benchmark skipped)
// when a run fails.
template <class State>
bool TimedRuns(State& state, const std::vector<std::string>& args, double& seconds, long& peakkb) {
    seconds = 0;
    peakkb = 0;
    for (auto _ : state) {
        RunResult r = RunHost(args);
        if (!r.ok) {
            state.SkipWithError("vishost failed");
            return false;
        }
        seconds += r.seconds;
        peakkb = peakkb > r.peakkb ? peakkb : r.peakkb;
        state.SetIterationTime(r.seconds);
    }
    return true;
}

}  // namespace hostbench
