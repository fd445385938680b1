// tw-reference-clicker: the fastest clicker that loses no click behind a window manager's grab.
//
//   tw-reference-clicker X Y DELAY_MS COUNT
//
// Click i (from 1) is due DELAY_MS·i after the start. Once it is due, the clicker polls the
// pointer with no pause on a connection it keeps until the server reports button 1 up (a window
// manager's synchronous grab holds a release back, and a press queued behind it is dropped),
// then sends the press and the release. A click that comes late goes as soon as the button is
// up; none is skipped. The pointer moves onto (X, Y) before the first click and back to where it
// was once the last release has gone through. Every event goes on a new connection of its own
// (connect, XTEST, one request, a round trip, disconnect), as the tool sends it but for the
// XTEST query, which the tool makes on its first connection only. On stdout: the run time in
// milliseconds, from the start to the move back sent. Exit status 1 when the display or XTEST
// cannot be had.
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <xcb/xcb.h>
#include <xcb/xproto.h>
#include <xcb/xtest.h>

namespace {

constexpr uint8_t kLeft = 1;

int64_t nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void sleepUntilNs(int64_t ns) {
    const timespec at{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
    }
}

xcb_window_t rootOf(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// One XTest request on a connection of its own; false when it did not reach the server.
bool sendOnOwnConnection(uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    bool sent = false;
    if (!xcb_connection_has_error(c)) {
        const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c, &xcb_test_id);
        if (xtest && xtest->present) {
            // The checked request waits for the server's answer, so it has been handled before
            // the connection closes.
            const xcb_void_cookie_t cookie =
                xcb_test_fake_input_checked(c, type, detail, 0, rootOf(c), x, y, 0);
            xcb_generic_error_t* error = xcb_request_check(c, cookie);
            sent = !error && !xcb_connection_has_error(c);
            std::free(error);
        }
    }
    xcb_disconnect(c);
    return sent;
}

struct Pointer {
    int16_t x = 0, y = 0;
    bool leftDown = false;
};

bool queryPointer(xcb_connection_t* c, Pointer& out) {
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(c, xcb_query_pointer(c, rootOf(c)), nullptr);
    if (!reply)
        return false;
    out = {reply->root_x, reply->root_y, (reply->mask & XCB_BUTTON_MASK_1) != 0};
    std::free(reply);
    return true;
}

// Polls with no pause until the server reports button 1 up; false when the connection broke.
bool waitLeftUp(xcb_connection_t* c) {
    Pointer p;
    do {
        if (!queryPointer(c, p))
            return false;
    } while (p.leftDown);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s X Y DELAY_MS COUNT\n", argv[0]);
        return 2;
    }
    const auto x = static_cast<int16_t>(std::atoi(argv[1]));
    const auto y = static_cast<int16_t>(std::atoi(argv[2]));
    const int64_t delayNs = int64_t(std::atoi(argv[3])) * 1000000;
    const int count = std::atoi(argv[4]);
    const int64_t startNs = nowNs();

    xcb_connection_t* kept = xcb_connect(nullptr, nullptr);
    Pointer home;
    if (xcb_connection_has_error(kept) || !queryPointer(kept, home)) {
        std::fprintf(stderr, "%s: no X display\n", argv[0]);
        xcb_disconnect(kept);
        return 1;
    }
    bool ok = sendOnOwnConnection(XCB_MOTION_NOTIFY, 0, x, y);
    for (int i = 1; ok && i <= count; ++i) {
        sleepUntilNs(startNs + delayNs * i);
        ok = waitLeftUp(kept) && sendOnOwnConnection(XCB_BUTTON_PRESS, kLeft) &&
             sendOnOwnConnection(XCB_BUTTON_RELEASE, kLeft);
    }
    // A move back before the last release is through would carry that release off the target.
    ok = ok && waitLeftUp(kept) && sendOnOwnConnection(XCB_MOTION_NOTIFY, 0, home.x, home.y);
    std::printf("%.3f\n", double(nowNs() - startNs) / 1e6);
    xcb_disconnect(kept);
    if (!ok) {
        std::fprintf(stderr, "%s: an event did not reach the server\n", argv[0]);
        return 1;
    }
    return 0;
}
