// GuiSession.h: the private Xvfb and the TApplication of an in-process GUI test process.
#pragma once

#include <chrono>
#include <functional>

#include "XvfbServer.h"

class GuiSession {
public:
    // Starts the server and the application on first use; one per test process.
    static GuiSession& get();

    twtest::XvfbServer& server() { return server_; }

    // Runs the GUI event loop until pred holds or the deadline passes; sleeps in the loop's own
    // poll, so timers fire on time while waiting.
    bool pumpUntil(const std::function<bool()>& pred,
                   std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // Runs the event loop while a timer of its own ticks n times at 10 ms: proof that time
    // passed, for checking that something did not happen. onPass runs after every pass.
    bool letTicksPass(int n, const std::function<void()>& onPass = {});
    // Runs the event loop until the X server has answered everything sent so far.
    void settle();

private:
    GuiSession();
    // Ends the application while the server still runs: its windows are destroyed there.
    ~GuiSession();
    twtest::XvfbServer server_;
};
