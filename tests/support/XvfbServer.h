// XvfbServer.h: a private Xvfb for one test, on a display number the server picks itself.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace twtest {

struct XvfbOptions {
    std::string screen = "1024x768x24"; // for "-screen 0 <screen>"
    std::vector<std::string> extraArgs; // appended after the standard arguments
    std::chrono::milliseconds startDeadline = std::chrono::seconds(20);
    // See ChildOptions::dieWithParent (tied to the starting thread).
    bool dieWithParent = true;
};

// Runs `Xvfb -displayfd <fd> -noreset -nolisten tcp -screen 0 <screen> -dpi 96 <extraArgs...>` and
// waits until it reports its display number, i.e. until it accepts connections. Throws
// std::runtime_error when Xvfb is not in PATH, or when it does not report a display within the
// deadline (the message has what was read and Xvfb's stderr). Xvfb's stderr is kept in memory
// (see log()), its stdout is discarded. The destructor kills and reaps it.
class XvfbServer {
public:
    explicit XvfbServer(std::string screen = "1024x768x24",
                        std::vector<std::string> extraArgs = {});
    explicit XvfbServer(const XvfbOptions& options);
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer();

    // ":N"
    std::string display() const { return display_; }
    int displayNumber() const { return number_; }
    // The Xvfb pid; stays the same after kill().
    pid_t pid() const { return pid_; }
    // setenv("DISPLAY", display()) for this process, for in-process (GTK) tests.
    void setAsDisplay() const;
    // SIGTERM, then wait for it to end (SIGKILL after 5 s) and reap it; idempotent.
    void kill();
    // False once Xvfb has ended (killed or crashed).
    bool running();
    // What Xvfb wrote to stderr so far.
    std::string log() const;

private:
    void start(const XvfbOptions& options);

    std::unique_ptr<ChildProcess> process_;
    std::string display_;
    int number_ = -1;
    pid_t pid_ = -1;
};

// A display that no server serves, for tests of a connection that fails: no socket and no lock
// file for its number. Taken from the top of the range, as far as can be from the numbers that
// test servers take (Xvfb -displayfd takes the lowest free one).
std::string unservedDisplay();

} // namespace twtest
