// ServerButtons.h: the left-button presses and releases the X server took, from any client.
#pragma once

#include <memory>
#include <string>

// XI2 raw button events go to the root window whatever grab holds the pointer, before a window
// manager or an application sees the click: what a clicker sent, beside what an application
// counted. Throws std::runtime_error when the display has no XInput 2.
class ServerButtons {
public:
    explicit ServerButtons(const std::string& display);
    ServerButtons(const ServerButtons&) = delete;
    ServerButtons& operator=(const ServerButtons&) = delete;
    ~ServerButtons();

    struct Counts {
        int presses = 0;
        int releases = 0;
    };
    // The left-button events since the last call.
    Counts take();

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};
