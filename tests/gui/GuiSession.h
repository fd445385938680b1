// GuiSession.h: the private Xvfb and the TApplication of an in-process GUI test process.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "XvfbServer.h"

struct _GtkWidget;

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
    twtest::XvfbServer server_;
};

// The error dialog that is open now, or null.
_GtkWidget* openMessageDialog();

// What an error dialog showed, and how the test answered it.
struct DialogSeen {
    bool shown = false;
    std::string title;
    std::string text;
};

// From now on, answers the next error dialog that opens with `response` (a GtkResponseType),
// recording what it showed into `seen`; `whileOpen` runs once while it is open, before the answer.
void answerNextDialog(DialogSeen& seen, int response, std::function<void()> whileOpen = {});
