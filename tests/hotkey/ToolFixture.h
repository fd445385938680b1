// ToolFixture.h: the tool's main window in the test process, driven by XTest's keyboard and mouse.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "GuiSession.h"
#include "Recorder.h"
#include "ScopedEnv.h"
#include "XTestClient.h"

// Answers every error dialog that opens with OK and keeps its text; for tests where none may
// appear, so that an unexpected one fails the test instead of blocking it.
class DialogWatch {
public:
    DialogWatch();
    DialogWatch(const DialogWatch&) = delete;
    DialogWatch& operator=(const DialogWatch&) = delete;
    ~DialogWatch();

    const std::vector<std::string>& texts() const { return texts_; }

private:
    static int check(void* self) noexcept;
    unsigned source_ = 0;
    std::vector<std::string> texts_;
};

// What the user sees of the run: the two fields, the button and the countdown.
struct VisibleState {
    std::string x, y, button, countdown;
    bool running = false;
    friend bool operator==(const VisibleState&, const VisibleState&) = default;
};
std::ostream& operator<<(std::ostream& out, const VisibleState& state);

// Each test creates Form1 as main() does, shows it, and destroys it at the end, so tests can
// also share one process. Polls of Timer1 are counted, so a test waits for ticks, not time.
class ToolTest : public testing::Test {
protected:
    // The recorder's window; the main window lies to its right and below, apart from it.
    static constexpr int kRecorderLeft = 0, kRecorderTop = 0;
    static constexpr int kRecorderWidth = 300, kRecorderHeight = 250;

    void SetUp() override;
    void TearDown() override;
    // Application->CreateForm(Form1), which runs FormCreate; a fixture may change its setting.
    virtual void createForm();

    // A recorder window that has the keyboard focus and lies at the recorder's place.
    std::unique_ptr<twtest::Recorder> startRecorder();
    // Root positions ("x,y") of the button presses the recorder has seen.
    static std::vector<std::string> pressesSeen(twtest::Recorder& recorder);
    static std::string at(twtest::ScreenPoint p);

    // Keys stay down until released; whatever is still held is released when the test ends.
    void pressKeycode(unsigned keycode);
    void press(KeySym keysym) { pressKeycode(x.keycodeFor(keysym)); }
    void releaseKeycode(unsigned keycode);
    void release(KeySym keysym) { releaseKeycode(x.keycodeFor(keysym)); }

    // Runs the event loop until n more ticks of Timer1 have finished.
    bool waitPolls(int n);
    // Timer1 off, so that only the test's own calls of the poll run.
    void stopPolling();
    void pollOnce();

    void setFields(const std::string& xText, const std::string& yText);
    std::pair<std::string, std::string> fields() const;
    // The run's delay and repeat count, as a user sets them in the spin boxes.
    void setRun(int delayMs, int repeatCount);
    bool running() const;
    VisibleState visibleState() const;

    // The cursor of the main window's own X window is the hand.
    bool handCursor() const;
    twtest::ScreenPoint onScreen(int clientX, int clientY) const;

    GuiSession& gui = GuiSession::get();
    twtest::XTestClient x{gui.server().display()};
    int polls = 0;

private:
    std::vector<unsigned> held_;
    // From SetUp to TearDown: an exit of the process then is the tool ending the test.
    static inline bool inTest_ = false;
};
