// Desktop.h: a private X server with the window manager, and compositor, of one desktop.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "XvfbServer.h"

// The desktops a run can be made on, in the order a full run takes them: "none" (no window
// manager), "openbox", "openbox-picom", "xfwm4", "xfwm4-compositor", "i3", "fluxbox".
const std::vector<std::string>& desktopNames();

// Starts a private Xvfb and the desktop's programs on it, each with HOME in `dir`, and waits
// until the window manager has announced itself (_NET_SUPPORTING_WM_CHECK) and the compositor
// holds its selection (_NET_WM_CM_S0). Throws std::runtime_error with a message for the user,
// and leaves nothing running, when a program is not installed or the desktop is not up in time.
class Desktop {
public:
    Desktop(const std::string& name, const std::string& dir);
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    // The server goes first, so that the window managers end as their display goes (a D-Bus
    // session ends with its program then, and takes its bus along).
    ~Desktop();

    const std::string& name() const { return name_; }
    std::string display() const { return server_->display(); }
    pid_t serverPid() const { return server_->pid(); }
    // What its programs run with besides DISPLAY: HOME, and no accessibility bus.
    const std::map<std::string, std::string>& environment() const { return env_; }

private:
    void start(std::vector<std::string> argv);
    // Empty once the desktop is up; else what went wrong.
    std::string waitUp(bool windowManager, bool compositor);

    std::string name_;
    std::map<std::string, std::string> env_;
    std::unique_ptr<twtest::XvfbServer> server_;
    std::vector<std::unique_ptr<twtest::ChildProcess>> programs_;
};
