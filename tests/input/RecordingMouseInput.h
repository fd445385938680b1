// RecordingMouseInput.h: a mouse backend that logs the X button numbers and motions it is sent.
#pragma once

#include <functional>

#include "EventLog.h"
#include "XMouseInput.h"

class RecordingMouseInput : public TMouseInput {
public:
    explicit RecordingMouseInput(EventLog& log) : log_(log) {}
    ~RecordingMouseInput() override {
        if (onDestroy)
            onDestroy();
    }
    std::function<void()> onDestroy;
    // The next this many releases are not sent, as when no connection can be opened: nothing
    // is logged for them.
    int releasesNotSent = 0;

protected:
    bool SendButtonPress(TMouseButton Button) override {
        log_.add(buttonDown(XButtonMap[Button]));
        return true;
    }
    bool SendPointerMotion(int32_t X, int32_t Y) override {
        log_.add(motion(X, Y));
        return true;
    }
    bool SendButtonRelease(TMouseButton Button) override {
        if (releasesNotSent > 0) {
            --releasesNotSent;
            return false;
        }
        log_.add(buttonUp(XButtonMap[Button]));
        return true;
    }

private:
    EventLog& log_;
};
