// XcbConnection.cpp: connecting for one synthetic event, and its XTest request.
#include "XcbConnection.h"

#include <cstdlib>

#include <xcb/xtest.h>

namespace {

// XTest's delay argument: act at once, with no delay on the server.
constexpr uint32_t kNoDelay = 0;
// Core events: the device id is for XInput events only.
constexpr uint8_t kCoreDevice = 0;

xcb_window_t rootOfScreen0(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

} // namespace

XcbConnection XcbConnection::open() {
    // The screen DISPLAY names does not matter: motion always names screen 0.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return {};
    }
    return XcbConnection(connection);
}

bool XcbConnection::hasXTest() const {
    if (!connection_)
        return false;
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection_, &xcb_test_id);
    return xtest && xtest->present;
}

bool XcbConnection::fakeInput(uint8_t type, uint8_t detail, int16_t x, int16_t y) const {
    // Asked before sending: an extension request the server lacks would shut the connection
    // down inside xcb instead of being refused here. The query is the one xcb makes anyway.
    if (!hasXTest())
        return false;
    const xcb_void_cookie_t cookie = xcb_test_fake_input_checked(
        connection_, type, detail, kNoDelay, rootOfScreen0(connection_), x, y, kCoreDevice);
    // The check is the round trip: xcb follows a request without a reply by a GetInputFocus and
    // waits for that reply, so the FakeInput has been handled when it returns.
    if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
        std::free(error);
        return false;
    }
    return !xcb_connection_has_error(connection_);
}
