// HeadlessServices.h: process services for X tests and benchmarks that run without a GUI.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "InputServices.h"

// Nothing to dispatch, a real monotonic clock, and the pointer from whatever the test plugs in
// (its own X connection, say). Control points are taken as screen points.
class HeadlessServices : public InputServices {
public:
    void processMessages() override { ++processings; }
    TPoint cursorPos() override { return pointer ? pointer() : TPoint{}; }
    TPoint clientToScreen(const TControl&, TPoint point) override { return point; }
    uint32_t tickCount() override {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }

    std::function<TPoint()> pointer;
    long processings = 0;
};
