// MainWindowFixture.h: the tool's main window in the test process, on the session's private
// Xvfb, driven by XTest's keyboard and mouse and watched as a user would.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "GuiSession.h"
#include "Recorder.h"
#include "TestXlib.h"
#include "XTestClient.h"

class TControl;

// The text a user sees in a label, a button, a text field or a spin box.
std::string shownText(const TControl* control);

// Whether the server holds the left button down: its own state, not what a window was told.
bool leftButtonDown(twtest::XTestClient& client);

// What the user sees of the run: the two fields, the button and the countdown.
struct VisibleState {
    std::string x, y, button, countdown;
    bool running = false;
    friend bool operator==(const VisibleState&, const VisibleState&) = default;
};
std::ostream& operator<<(std::ostream& out, const VisibleState& state);

// Each test creates Form1 as main does, shows it, and ends it at the end as the tool's own end
// does (a pending move back is made, the input objects go, then the window), so tests may also
// share one process. Polls of Timer1 are counted, so a test waits for ticks, not for time.
class MainWindowFixture : public testing::Test {
protected:
    // The recorder covers every target, the left screen edge included; the tool's window
    // (397, 306, 337 x 208) and kHome lie outside it, to its right and below.
    static constexpr int kRecorderLeft = 0, kRecorderTop = 0;
    static constexpr int kRecorderWidth = 300, kRecorderHeight = 400;
    static constexpr twtest::ScreenPoint kHome{600, 600};

    void SetUp() override;
    void TearDown() override;
    // startTool: the input objects, then Form1, whose FormCreate runs; a fixture may change the
    // setting it runs in.
    virtual void createForm();

    // Starts `recorder` at the recorder's place; whether it became ready.
    bool startRecorder(const twtest::RecorderOptions& options = {});
    // Root positions ("x,y") of the button presses the recorder has seen.
    std::vector<std::string> pressesSeen();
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
    // Everything a user fills in before Start.
    void enter(const std::string& xText, const std::string& yText, int delayMs, int repeatCount);

    std::string countdown() const;
    // A run is on, and the button offers to stop it.
    bool running() const;
    // No run, the button offers Start and no countdown shows.
    bool idle() const;
    VisibleState visibleState() const;

    // The cursor of the main window's own X window is the hand.
    bool handCursor() const;
    twtest::ScreenPoint onScreen(int clientX, int clientY) const;

    GuiSession& gui = GuiSession::get();
    // The test's own connection to the server, as a separate client would see it.
    twtest::XTestClient x{gui.server().display()};
    // The main window's X window.
    Window window = 0;
    std::unique_ptr<twtest::Recorder> recorder;
    int polls = 0;

private:
    std::vector<unsigned> held_;
    // From SetUp to TearDown: an exit of the process then is the tool ending the test.
    static inline bool inTest_ = false;
};
