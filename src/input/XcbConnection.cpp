// XcbConnection.cpp: connecting for one synthetic event, and its XTest request.
#include "XcbConnection.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <xcb/xtest.h>

namespace {

// XTest's delay argument: act at once, with no delay on the server.
constexpr uint32_t kNoDelay = 0;
// Core events: the device id is for XInput events only.
constexpr uint8_t kCoreDevice = 0;

xcb_window_t rootOfScreen0(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// libxcb writes the reason a server gives for refusing a connection ("Maximum number of clients
// reached", "Invalid MIT-MAGIC-COOKIE-1 key") straight to descriptor 2, once per attempt: at one
// connection per event, thousands of lines a second. So while it connects, descriptor 2 is a
// pipe of ours, and the reasons go into one line a second. Another thread's write to stderr in
// that moment would land in the pipe too; ours are GLib's helpers, which write nothing.
class RefusalLog {
public:
    RefusalLog() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            read_ = fds[0];
            write_ = fds[1];
        }
    }
    RefusalLog(const RefusalLog&) = delete;
    RefusalLog& operator=(const RefusalLog&) = delete;
    ~RefusalLog() {
        for (int fd : {read_, write_})
            if (fd >= 0)
                close(fd);
    }

    xcb_connection_t* connect() {
        const int saved = write_ >= 0 ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
        if (saved >= 0)
            dup2(write_, STDERR_FILENO);
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (saved >= 0) {
            dup2(saved, STDERR_FILENO);
            close(saved);
        }
        // Only a server that answers can refuse; one that has gone away ends the process through
        // the lost GUI connection, which says so itself.
        const std::string reason = drain();
        if (xcb_connection_has_error(connection) && !reason.empty())
            refused(reason);
        return connection;
    }

private:
    std::string drain() const {
        std::string text;
        char buffer[256];
        ssize_t n = 0;
        while (read_ >= 0 && (n = read(read_, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        // libxcb ends the reason with a newline and a NUL.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\0'))
            text.pop_back();
        return text;
    }

    void refused(const std::string& reason) {
        using Clock = std::chrono::steady_clock;
        ++failures_;
        const Clock::time_point now = Clock::now();
        if (reported_ && now - lastReport_ < std::chrono::seconds(1))
            return;
        std::fprintf(stderr,
                     "tapwright: no connection to the X server for synthetic input: %s (%u "
                     "refused since the last such line); the clicks wait until it takes them\n",
                     reason.c_str(), failures_);
        std::fflush(stderr);
        reported_ = true;
        lastReport_ = now;
        failures_ = 0;
    }

    int read_ = -1;
    int write_ = -1;
    unsigned failures_ = 0;
    bool reported_ = false;
    std::chrono::steady_clock::time_point lastReport_;
};

} // namespace

XcbConnection XcbConnection::open() {
    static RefusalLog log;
    // The screen DISPLAY names does not matter: motion always names screen 0.
    xcb_connection_t* connection = log.connect();
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return {};
    }
    return XcbConnection(connection);
}

bool hasXTest(xcb_connection_t* connection) {
    if (!connection || xcb_connection_has_error(connection))
        return false;
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection, &xcb_test_id);
    return xtest && xtest->present;
}

bool fakeInput(xcb_connection_t* connection, uint8_t type, uint8_t detail, int16_t x, int16_t y) {
    // Asked before sending: an extension request the server lacks would shut the connection
    // down inside xcb instead of being refused here. The query is the one xcb makes anyway.
    if (!hasXTest(connection))
        return false;
    const xcb_void_cookie_t cookie = xcb_test_fake_input_checked(
        connection, type, detail, kNoDelay, rootOfScreen0(connection), x, y, kCoreDevice);
    // The check is the round trip: xcb follows a request without a reply by a GetInputFocus and
    // waits for that reply, so the FakeInput has been handled when it returns.
    if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
        std::free(error);
        return false;
    }
    return !xcb_connection_has_error(connection);
}
