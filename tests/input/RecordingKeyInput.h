// RecordingKeyInput.h: a key backend that logs the keysyms that would reach the X server.
#pragma once

#include <functional>

#include "EventLog.h"
#include "XKeyInput.h"

// Speaks in keysyms through the real table, as TXKeyInput does: a key without a row reaches
// nothing and logs nothing.
class RecordingKeyInput : public TKeyInput {
public:
    explicit RecordingKeyInput(EventLog& log) : log_(log) {}
    ~RecordingKeyInput() override {
        if (onDestroy)
            onDestroy();
    }
    std::function<void()> onDestroy;

protected:
    void SendKeyPress(uint16_t Key) override {
        if (const uint32_t keysym = KeysymForVirtualKey(Key); keysym != NoKeysym)
            log_.add(keyDown(keysym));
    }
    void SendKeyRelease(uint16_t Key) override {
        if (const uint32_t keysym = KeysymForVirtualKey(Key); keysym != NoKeysym)
            log_.add(keyUp(keysym));
    }

private:
    EventLog& log_;
};
