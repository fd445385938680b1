// ProcFs.h: readings of a process from /proc (its state, CPU time, memory and open files).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace twtest {

// The first line of /proc/<pid>/stat, "pid (comm) state ppid ..."; empty when the process is
// gone (reaped).
std::string procStatLine(pid_t pid);

// The fields of /proc/<pid>/stat that the tests and benchmarks use.
struct ProcStat {
    std::string command; // comm: may hold blanks and parentheses
    char state = 0;      // 'R', 'S', ... ('Z': exited but not reaped)
    pid_t parent = 0;
    double cpuSeconds = 0; // utime + stime, in clock ticks' resolution
};
// nullopt when the process is gone.
std::optional<ProcStat> procStat(pid_t pid);

// CPU time the process's main thread has run, from its schedstat (nanosecond resolution);
// 0 when it cannot be read.
double mainThreadCpuSeconds(pid_t pid);
// The same summed over all its threads.
double allThreadsCpuSeconds(pid_t pid);

// VmRSS from /proc/<pid>/status in kB; -1 if it cannot be read.
long residentKb(pid_t pid);

// Entries of /proc/<pid>/fd; -1 if the process is gone.
int openFdCount(pid_t pid);
// The same for this process, not counting the one used to read it.
int openFdCount();
// The fd numbers of the process's sockets, lowest first.
std::vector<int> socketFds(pid_t pid);

} // namespace twtest
