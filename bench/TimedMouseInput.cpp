// TimedMouseInput.cpp: stamps around each of the tool's own sends.
#include "TimedMouseInput.h"

#include "ClickTarget.h"

namespace {

// A motion this close before a press is the click's own move onto the target; a move back
// comes a settle time after the release before it.
constexpr uint64_t kSameClickUs = 1000;

} // namespace

template <class Send> bool TimedMouseInput::timed(Sent::Kind kind, Send send) {
    const uint64_t startUs = monoUs();
    const bool sentOk = send();
    sent_.push_back({kind, startUs, monoUs()});
    return sentOk;
}

bool TimedMouseInput::SendButtonPress(TMouseButton Button) {
    return timed(Sent::Press, [&] { return TXMouseInput::SendButtonPress(Button); });
}

bool TimedMouseInput::SendPointerMotion(int32_t X, int32_t Y) {
    return timed(Sent::Motion, [&] { return TXMouseInput::SendPointerMotion(X, Y); });
}

bool TimedMouseInput::SendButtonRelease(TMouseButton Button) {
    return timed(Sent::Release, [&] { return TXMouseInput::SendButtonRelease(Button); });
}

void TimedMouseInput::clicks(std::vector<uint64_t>& startedUs,
                             std::vector<uint64_t>& pressSentUs) const {
    startedUs.clear();
    pressSentUs.clear();
    for (std::size_t i = 0; i < sent_.size(); ++i) {
        if (sent_[i].kind != Sent::Press)
            continue;
        uint64_t started = sent_[i].startUs;
        if (i > 0 && sent_[i - 1].kind == Sent::Motion &&
            sent_[i].startUs - sent_[i - 1].endUs < kSameClickUs)
            started = sent_[i - 1].startUs;
        startedUs.push_back(started);
        pressSentUs.push_back(sent_[i].endUs);
    }
}
