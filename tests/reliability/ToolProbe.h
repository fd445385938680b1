// ToolProbe.h: what a user can see of the running tool from outside: its /proc entries and the
// clicks a recorder window received.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "Recorder.h"

namespace twtest {
class XTestClient;
}

namespace twrel {

// Entries of /proc/<pid>/fd; -1 if the process is gone.
int openFdCount(pid_t pid);
// The fd numbers of the process's sockets, lowest first.
std::vector<int> socketFds(pid_t pid);
// VmRSS from /proc/<pid>/status in kB; -1 if it cannot be read.
long residentKb(pid_t pid);

// The left-button events a recorder saw, checked to form whole clicks.
struct ClickTally {
    std::size_t presses = 0;
    std::size_t releases = 0;
    // The first event out of the press, release, press, ... order; empty when there is none.
    std::string firstOutOfOrder;
};
ClickTally tallyClicks(twtest::Recorder& recorder);

// Asks the recorder to close and waits until it says so: the request reaches it after every
// event the server sent it before, so from then on it has recorded them all.
bool drainRecorder(twtest::XTestClient& x, twtest::Recorder& recorder);

} // namespace twrel
