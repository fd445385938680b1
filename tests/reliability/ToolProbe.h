// ToolProbe.h: what a user can see of the running tool from outside: the clicks a recorder
// window received (its /proc entries are in ProcFs.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Recorder.h"

namespace twtest {
class XTestClient;
}

namespace twrel {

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

// The lines of a text, such as what the tool wrote to stderr.
std::vector<std::string> linesOf(const std::string& text);

} // namespace twrel
