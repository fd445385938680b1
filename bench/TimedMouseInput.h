// TimedMouseInput.h: the tool's X11 mouse input, with the time each event took.
#pragma once

#include <cstdint>
#include <vector>

#include "XMouseInput.h"

// The same events on the same connections as the tool's; each send is stamped before and after
// on monoUs()'s clock, so a run can tell a tick that came late from events that took long.
class TimedMouseInput : public TXMouseInput {
public:
    struct Sent {
        enum Kind { Motion, Press, Release } kind;
        uint64_t startUs, endUs;
    };
    const std::vector<Sent>& sent() const { return sent_; }
    void clear() { sent_.clear(); }

    // Per click (one per press): when its first event began, and when its press had been sent.
    // The first event is the motion onto the target when one came just before the press.
    void clicks(std::vector<uint64_t>& startedUs, std::vector<uint64_t>& pressSentUs) const;

protected:
    bool SendButtonPress(TMouseButton Button) override;
    bool SendPointerMotion(int32_t X, int32_t Y) override;
    bool SendButtonRelease(TMouseButton Button) override;

private:
    template <class Send> bool timed(Sent::Kind kind, Send send);
    std::vector<Sent> sent_;
};
