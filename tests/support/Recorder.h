// Recorder.h: runs tw-recorder (one window that prints the input it gets) and parses its lines.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ChildProcess.h"

// The tw-recorder binary; CMake defines it for every target linking tapwright_testsupport.
#ifndef TW_RECORDER_PATH
#define TW_RECORDER_PATH "tw-recorder"
#endif

namespace twtest {

struct Event {
    // Not ButtonPress, FocusIn, ...: those are Xlib macros.
    enum Type {
        ButtonDown,
        ButtonUp,
        KeyDown,
        KeyUp,
        Motion,
        FocusGained,
        FocusLost,
        Delete,
        Click
    };
    Type type = ButtonDown;
    unsigned button_or_keycode = 0; // button number (buttons, clicks), or keycode; else 0
    unsigned long keysym = 0;       // keys only: XLookupString's keysym (follows Shift)
    int x = 0, y = 0;               // window-relative (buttons, motion)
    int xRoot = 0, yRoot = 0;       // root-relative (buttons, motion)
    unsigned state = 0;             // modifier/button mask before the event (buttons, keys, motion)
    uint64_t timeUs = 0;            // CLOCK_MONOTONIC in the recorder at receipt, microseconds
    unsigned long serverTime = 0;   // X server timestamp, ms (buttons, keys, motion)
    int focusMode = 0, focusDetail = 0; // focus events: NotifyNormal..., NotifyAncestor...
    std::string line;                   // the raw line
};

const char* toString(Event::Type type);

struct RecorderOptions {
    std::string title = "tw-recorder";
    bool focus = false;           // XSetInputFocus on the window once mapped
    bool overrideRedirect = true; // no WM needed, exact geometry
    bool motion = false;          // also record MotionNotify
    int clickLagMs = -1;          // from 0: count clicks as a browser does, this late
    int holdPressMs = -1;         // from 0: hold each press back this long, as a window manager
    std::string program = TW_RECORDER_PATH;
};

// Starts tw-recorder on `display` with a window at (x, y) of w x h. Thread-safe; the output is
// drained by ChildProcess's reader thread, so queries never block on the recorder.
// The destructor kills and reaps it.
class Recorder {
public:
    Recorder(const std::string& display, int x, int y, int w, int h,
             const RecorderOptions& options = {});
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    ~Recorder();

    // Waits for the "ready" line: window mapped (and focused) and known to the server.
    // False if the recorder ended or the deadline passed.
    bool waitReady(std::chrono::milliseconds deadline = std::chrono::seconds(10));
    bool ready();
    // The recorder's window (0 before ready).
    unsigned long window();

    std::vector<Event> events();
    std::vector<Event> events(Event::Type type);
    std::size_t count(Event::Type type);
    bool waitForCount(Event::Type type, std::size_t n,
                      std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // Forgets the events seen so far (counts restart at 0).
    void clear();
    // Every line seen, the recorder's stderr and its state, for failure messages.
    std::string describe();

    pid_t pid() const { return process_->pid(); }
    bool running() { return process_->running(); }
    ChildProcess& process() { return *process_; }

private:
    void parseNew();                                 // mutex_ held
    std::size_t countParsed(Event::Type type) const; // mutex_ held
    // Parses the output as it comes until done() (called with mutex_ held) holds; false when
    // the output ended or the deadline passed before.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline);

    std::unique_ptr<ChildProcess> process_;
    std::mutex mutex_;
    std::size_t parsed_ = 0; // bytes of stdout consumed (complete lines)
    bool ready_ = false;
    unsigned long window_ = 0;
    std::vector<Event> events_;
    std::vector<std::string> unparsed_;
};

} // namespace twtest
