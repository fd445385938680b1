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

protected:
    void SendButtonPress(TMouseButton Button) override { log_.add(buttonDown(XButtonMap[Button])); }
    void SendPointerMotion(int32_t X, int32_t Y) override { log_.add(motion(X, Y)); }
    void SendButtonRelease(TMouseButton Button) override { log_.add(buttonUp(XButtonMap[Button])); }

private:
    EventLog& log_;
};
