// CallgrindRuns.h: the instructions that this benchmark's own programs run under callgrind
// carry out between two points: the X server, a window manager, an application.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Finds, through callgrind_control, the programs started by this process (at any depth) that
// run under valgrind's callgrind: a script named Xvfb first in PATH that runs
// `valgrind --tool=callgrind /usr/bin/Xvfb "$@"` puts the server there, say. Others' callgrind
// runs on the machine are left alone. Instruction counts do not depend on the machine's load.
class CallgrindRuns {
public:
    // Zeroes the counts of every such program found now.
    void zero();
    // Dumps the counts since zero(), each program's instructions under its program name (the
    // last path element of its command); empty when none runs under callgrind.
    std::map<std::string, uint64_t> take();

private:
    struct Run {
        pid_t pid;
        std::string name;
    };
    std::vector<Run> runs_;
};
