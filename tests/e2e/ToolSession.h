// ToolSession.h: the real tapwright on a test's Xvfb, and a user's hands at its window.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "Recorder.h"
#include "TestXlib.h"
#include "XTestClient.h"

// The tapwright binary; CMake defines it for the e2e tests.
#ifndef TW_TAPWRIGHT_PATH
#define TW_TAPWRIGHT_PATH "tapwright"
#endif

namespace twe2e {

// The scene's own words, for the tests that speak in twe2e.
using twtest::Event;
using twtest::Recorder;
using twtest::ScreenPoint;

// A rectangle in the main window's client area, where the layout puts a control.
struct ClientRect {
    int left = 0, top = 0, width = 0, height = 0;
};

inline constexpr twtest::WindowRect kMainWindowRect{397, 306, 337, 208};
inline constexpr ClientRect kEditX{47, 30, 80, 27};
inline constexpr ClientRect kEditY{216, 28, 80, 27};
inline constexpr ClientRect kDelaySpin{152, 58, 96, 27};
inline constexpr ClientRect kCountSpin{152, 88, 96, 27};
inline constexpr ClientRect kStartButton{224, 160, 104, 40};
// Where the countdown label draws its text; it grows from (112, 132) as the text does, and the
// widest count fits in 100 px. Nothing else is drawn there.
inline constexpr ClientRect kCountdownArea{112, 132, 100, 17};

// The dialog of an error report is titled after the executable's file name.
inline constexpr const char* kErrorDialogTitle = "tapwright";

// The scene of a run: a recorder window away from the tool's as the target, and a resting place
// for the pointer off both.
inline constexpr int kRecorderX = 700, kRecorderY = 100, kRecorderSize = 200;
inline constexpr twtest::ScreenPoint kTarget{800, 200};
inline constexpr twtest::ScreenPoint kRest{150, 650};

// What a tool is started with besides DISPLAY: arguments, and environment changes (env may
// name DISPLAY too, to start the tool with a DISPLAY other than `display`).
struct ToolStart {
    std::vector<std::string> args{};
    std::map<std::string, std::string> env{};
    std::vector<std::string> unsetEnv{};
    // In a process group of its own, as a shell starts a job (see ChildOptions).
    bool ownProcessGroup = false;
    // `ulimit -n` for the tool; 0 keeps the test's own.
    unsigned openFilesLimit = 0;
};

// Starts tapwright on `display` and waits until its window "Tapwright" is viewable. The user's
// actions go through `x`, the test's own connection. The destructor kills the process if the
// test has not ended it.
class ToolSession {
public:
    ToolSession(twtest::XTestClient& x, const std::string& display, const ToolStart& start = {});
    ToolSession(const ToolSession&) = delete;
    ToolSession& operator=(const ToolSession&) = delete;

    Window window() const { return window_; }
    twtest::ChildProcess& process() { return *process_; }

    // A screen point inside the control, near its left edge: in a spin box that is the text,
    // not the arrows.
    twtest::ScreenPoint pointIn(const ClientRect& control) const;
    twtest::ScreenPoint centreOf(const ClientRect& control) const;

    // Clicks into the field, selects whatever it holds (Home, Shift+End), types `text` over it
    // and leaves with Tab. Digits, lower-case letters and '-' only.
    void fill(const ClientRect& field, const std::string& text);
    // Clicks Start with the pointer and moves the pointer on to `rest`.
    void clickStartThenRestAt(twtest::ScreenPoint rest);

    // The pixels of the countdown label's area as the screen shows them.
    std::vector<char> countdownPixels();

    // Closes the window as a window manager does (WM_DELETE_WINDOW) and waits for the process to
    // end. Returns its exit status, or -1 if it is still running after the deadline.
    int close(std::chrono::milliseconds deadline = std::chrono::seconds(10));

    // The process's state and what it wrote, for failure messages.
    std::string describe();

private:
    twtest::XTestClient& x_;
    std::unique_ptr<twtest::ChildProcess> process_;
    Window window_ = 0;
    twtest::ScreenPoint origin_; // the client area's top-left corner on the screen
};

// Types `text` into whatever has the keyboard focus, one key tap per character.
void typeText(twtest::XTestClient& x, const std::string& text);

// The pointer's button mask (Button1Mask, ...) from XQueryPointer.
unsigned pointerButtons(twtest::XTestClient& x);

} // namespace twe2e
