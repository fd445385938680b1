// ClickTarget.cpp: the recorder at the target, and the marker that closes a batch of clicks.
#include "ClickTarget.h"

#include <time.h>

#include <cstdio>

#include "WaitFor.h"

namespace {
// The window covers 20 to 219 on both axes, so the click point (120, 120) lies at its middle.
constexpr int kRecorderLeft = 20;
constexpr int kRecorderTop = 20;
constexpr int kRecorderSize = 200;
constexpr unsigned kMarkerButton = 3;
} // namespace

uint64_t monoUs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // 2 s and 3500 ns give 2000003: the part below a microsecond is dropped.
    return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

ClickTarget::ClickTarget(const std::string& display, twtest::XTestClient& client)
    : client_(client),
      recorder_(display, kRecorderLeft, kRecorderTop, kRecorderSize, kRecorderSize) {
    if (!recorder_.waitReady())
        std::fprintf(stderr, "recorder did not come up: %s\n", recorder_.describe().c_str());
}

std::vector<uint64_t> ClickTarget::collectPresses(std::chrono::milliseconds deadline) {
    const twtest::ScreenPoint before = client_.pointer();
    client_.warpPointer(kX, kY);
    client_.click(kMarkerButton);
    client_.warpPointer(before.x, before.y);
    std::vector<uint64_t> times;
    const bool marked = twtest::waitFor(
        [&] {
            // Each poll reads the recorder's whole list again, so the times start afresh;
            // otherwise presses seen by an earlier poll would be counted twice.
            times.clear();
            for (const twtest::Event& e : recorder_.events(twtest::Event::ButtonDown)) {
                if (e.button_or_keycode == kMarkerButton)
                    return true;
                if (e.button_or_keycode == 1)
                    times.push_back(e.timeUs);
            }
            return false;
        },
        deadline);
    // After a timeout the presses that did arrive are still returned, with this message as the
    // only sign that the batch may be short.
    if (!marked)
        std::fprintf(stderr, "the marker click never reached the recorder: %s\n",
                     recorder_.describe().c_str());
    // Removes the marker too: left in the list, it would close the next batch at once.
    recorder_.clear();
    return times;
}
