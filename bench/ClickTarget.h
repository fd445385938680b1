// ClickTarget.h: the recorder window that the clicks aim at, and what has reached it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "Recorder.h"
#include "XTestClient.h"

// A recorder window at a fixed place. Its own process stamps every press on arrival with
// CLOCK_MONOTONIC, the clock of monoUs().
class ClickTarget {
public:
    ClickTarget(const std::string& display, twtest::XTestClient& client);

    static constexpr int kX = 120;
    static constexpr int kY = 120;
    // Outside the recorder and the main window: moves back there reach neither.
    static constexpr int kHomeX = 900;
    static constexpr int kHomeY = 700;

    // Arrival times (µs) of the left-button presses since the last call, in order. A right click
    // from our own connection closes the batch: the server delivers events in order, so once
    // its press has arrived every click sent before it has too, and no extra one can follow.
    std::vector<uint64_t>
    collectPresses(std::chrono::milliseconds deadline = std::chrono::seconds(30));

    twtest::Recorder& recorder() { return recorder_; }

private:
    twtest::XTestClient& client_;
    twtest::Recorder recorder_;
};

// CLOCK_MONOTONIC in microseconds.
uint64_t monoUs();
