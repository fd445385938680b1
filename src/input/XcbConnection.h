// XcbConnection.h: move-only owner of an xcb connection, the one a synthetic event goes over.
// Include only from .cpp files that use xcb.
#pragma once

#include <cstdint>
#include <utility>

#include <xcb/xcb.h>

class XcbConnection {
public:
    XcbConnection() = default;
    // The display that DISPLAY names; empty when it cannot be reached. A failed xcb_connect
    // still returns a connection object (in error), which is disconnected at once.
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

    // Whether the server has the XTEST extension; asked of the server once per connection.
    bool hasXTest() const;
    // One XTest FakeInput request with no server-side delay, then a round trip, so the server
    // has taken it before the connection closes: a request still queued when its client goes is
    // dropped. Motion is absolute on screen 0's root window. False when nothing reached the
    // server: no connection, no XTEST, a broken connection or an error reply.
    bool fakeInput(uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0) const;

private:
    explicit XcbConnection(xcb_connection_t* connection) : connection_(connection) {}

    xcb_connection_t* connection_ = nullptr;
};
