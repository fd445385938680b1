// ToolProbe.cpp: the recorder's clicks, tallied and drained, and the lines of a text.
#include "ToolProbe.h"

#include <sstream>

#include "XTestClient.h"

namespace twrel {

// Reduces a recorder's event log to press and release counts for button 1, closes the recorder so
// that its log is complete, and splits text into lines.
ClickTally tallyClicks(twtest::Recorder& recorder) {
    using twtest::Event;
    ClickTally tally;
    for (const Event& e : recorder.events()) {
        if ((e.type != Event::ButtonDown && e.type != Event::ButtonUp) || e.button_or_keycode != 1)
            continue;
        const bool press = e.type == Event::ButtonDown;
        // A press is due when both counts are equal, a release otherwise. For press, press the
        // second finds 1 against 0, so its line is kept; later faults don't replace it.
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

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final newline adds no empty line, but an empty line inside counts: "a\n\nb\n" gives "a",
    // "" and "b".
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace twrel
