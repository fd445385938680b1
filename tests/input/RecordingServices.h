// RecordingServices.h: process services that log each event processing and run a fake clock.
#pragma once

#include <cstdint>

#include "EventLog.h"
#include "FakeControl.h"
#include "InputServices.h"

// Each event processing moves the clock on by msPerProcess, so a wait shows in the log as the
// processings it took. The pointer stays where the test puts it.
class RecordingServices : public InputServices {
public:
    explicit RecordingServices(EventLog& log) : log_(log) {}

    void processMessages() override {
        now += msPerProcess;
        log_.add(kProcess);
    }
    TPoint cursorPos() override { return pointer; }
    TPoint clientToScreen(const TControl& control, TPoint point) override {
        const TPoint origin = static_cast<const FakeControl&>(control).origin;
        return {origin.X + point.X, origin.Y + point.Y};
    }
    uint32_t tickCount() override { return now; }

    TPoint pointer;
    // Just short of the 32-bit wrap, so the first wait of a stepped motion crosses it.
    uint32_t now = 0xFFFFFFF8u;
    uint32_t msPerProcess = 1;

private:
    EventLog& log_;
};
