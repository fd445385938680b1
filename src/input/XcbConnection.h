// XcbConnection.h: move-only owner of an xcb connection, the one a synthetic event goes over, and
// the XTest request itself. Include only from .cpp files that use xcb.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include <xcb/xcb.h>

#include "Types.h"

// Whether the server has the XTEST extension; asked of the server once per connection.
bool hasXTest(xcb_connection_t* connection);
// One XTest FakeInput request with no server-side delay, then a round trip, so the server has
// taken it before the connection closes: a request still queued when its client goes is dropped.
// Motion is absolute on screen 0's root window. False when nothing reached the server: no
// connection, no XTEST, a broken connection or an error reply. The error, if any, comes back
// here, so the connection may also be one that Xlib owns.
bool fakeInput(xcb_connection_t* connection, uint8_t type, uint8_t detail, int16_t x = 0,
               int16_t y = 0);

class XcbConnection {
public:
    XcbConnection() = default;
    // The display that DISPLAY names; empty when it cannot be reached. A failed xcb_connect
    // still returns a connection object (in error), which is disconnected at once. A refusal by
    // the server, and a failure of this process's own (no descriptor left), are said on stderr,
    // one line a second at most.
    static XcbConnection open();
    XcbConnection(XcbConnection&& other) noexcept
        : connection_(std::exchange(other.connection_, nullptr)) {}
    XcbConnection& operator=(XcbConnection&& other) noexcept {
        if (this != &other) {
            reset();
            connection_ = std::exchange(other.connection_, nullptr);
        }
        return *this;
    }
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;
    ~XcbConnection() { reset(); }

    void reset() noexcept {
        if (connection_)
            xcb_disconnect(std::exchange(connection_, nullptr));
    }
    xcb_connection_t* get() const { return connection_; }
    explicit operator bool() const { return connection_ != nullptr; }

    // As the free functions, but XTEST is asked for on the first of our connections only: every
    // one goes to the server that DISPLAY names, which keeps an extension's opcode for its life,
    // and the question is a round trip at each event. An error reply makes the next one ask again.
    bool hasXTest() const;
    // With pointerBefore, the pointer is also asked for in the same write, just before the
    // FakeInput: where it was when the server took the event. Left empty when the server did not
    // answer that.
    bool fakeInput(uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0,
                   std::optional<TPoint>* pointerBefore = nullptr) const;

private:
    explicit XcbConnection(xcb_connection_t* connection) : connection_(connection) {}

    xcb_connection_t* connection_ = nullptr;
};
