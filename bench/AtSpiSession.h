// AtSpiSession.h: a D-Bus session and an AT-SPI bus for a benchmark's display, as a desktop has.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "ChildProcess.h"

// Starts dbus-daemon and at-spi-bus-launcher for `display`, in a folder of its own, and waits
// until the launcher has put its bus on the root window. Throws std::runtime_error when either
// does not come up. The destructor ends both.
class AtSpiSession {
public:
    explicit AtSpiSession(const std::string& display);
    AtSpiSession(const AtSpiSession&) = delete;
    AtSpiSession& operator=(const AtSpiSession&) = delete;
    ~AtSpiSession();

    // The desktop's accessibility switch (org.a11y.Status IsEnabled), as a screen reader sets it.
    void setEnabled(bool enabled);
    // What a program started on the session needs in its environment.
    const std::map<std::string, std::string>& environment() const { return env_; }

private:
    std::string dir_;
    std::map<std::string, std::string> env_;
    std::unique_ptr<twtest::ChildProcess> bus_;
    std::unique_ptr<twtest::ChildProcess> launcher_;
};
