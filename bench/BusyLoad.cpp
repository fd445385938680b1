// BusyLoad.cpp: spinning child processes, killed and reaped by their owner.
#include "BusyLoad.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {

long long monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Only async-signal-safe calls after the fork: this process may have other threads.
[[noreturn]] void spin(long long untilMs) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    volatile unsigned long long work = 0;
    while (monotonicMs() < untilMs)
        for (int i = 0; i < 100000; ++i)
            work = work + 1;
    _exit(0);
}

} // namespace

BusyLoad::BusyLoad(int loops, std::chrono::milliseconds limit) {
    const long long untilMs = monotonicMs() + limit.count();
    for (int i = 0; i < loops; ++i) {
        const pid_t pid = fork();
        if (pid == 0)
            spin(untilMs);
        if (pid < 0)
            std::perror("busy loop not started");
        else
            pids_.push_back(pid);
    }
}

BusyLoad::~BusyLoad() {
    for (const pid_t pid : pids_)
        kill(pid, SIGKILL);
    for (const pid_t pid : pids_)
        waitpid(pid, nullptr, 0);
}
