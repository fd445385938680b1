// ToolProbe.cpp: the recorder's clicks, tallied and drained.
#include "ToolProbe.h"

#include "XTestClient.h"

namespace twrel {

ClickTally tallyClicks(twtest::Recorder& recorder) {
    using twtest::Event;
    ClickTally tally;
    for (const Event& e : recorder.events()) {
        if ((e.type != Event::ButtonDown && e.type != Event::ButtonUp) || e.button_or_keycode != 1)
            continue;
        const bool press = e.type == Event::ButtonDown;
        if (tally.firstOutOfOrder.empty() && press != (tally.presses == tally.releases))
            tally.firstOutOfOrder = e.line;
        ++(press ? tally.presses : tally.releases);
    }
    return tally;
}

bool drainRecorder(twtest::XTestClient& x, twtest::Recorder& recorder) {
    x.sendDeleteWindow(recorder.window());
    return recorder.waitForCount(twtest::Event::Delete, 1);
}

} // namespace twrel
