// XcbConnection.cpp: connecting for one synthetic event, and its XTest request.
#include "XcbConnection.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <X11/Xauth.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <xcb/xcbext.h>
#include <xcb/xtest.h>

namespace {

// XTest's delay argument: act at once, with no delay on the server.
constexpr uint32_t kNoDelay = 0;
// Core events: the device id is for XInput events only.
constexpr uint8_t kCoreDevice = 0;

xcb_window_t rootOfScreen0(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// XTEST's major opcode as the server behind DISPLAY gave it to one of our own connections; 0
// while not known (the core requests have every opcode below 128, extensions none).
uint8_t knownXTestOpcode = 0;

// The request under XTEST's major opcode, and its round trip: xcb follows a request without a
// reply by a GetInputFocus and waits for that reply, so the FakeInput has been handled when it
// returns. The opcode is given, so xcb does not look for the extension itself, which on a new
// connection would be a round trip of its own.
bool sendFakeInput(xcb_connection_t* connection, uint8_t majorOpcode, uint8_t type, uint8_t detail,
                   int16_t x, int16_t y, std::optional<TPoint>* pointerBefore = nullptr) {
    xcb_test_fake_input_request_t request{};
    request.minor_opcode = XCB_TEST_FAKE_INPUT;
    request.type = type;
    request.detail = detail;
    request.time = kNoDelay;
    request.root = rootOfScreen0(connection);
    request.rootX = x;
    request.rootY = y;
    request.deviceid = kCoreDevice;
    // The query goes in the same write as the event, so another client's motion can hardly come
    // between the two; a reading taken before this connection was made leaves it the whole
    // set-up.
    xcb_query_pointer_cookie_t query{};
    if (pointerBefore)
        query = xcb_query_pointer(connection, request.root);
    // xcb sets the major opcode (from here, as no extension is named) and the length, and uses
    // the two parts before ours itself.
    const xcb_protocol_request_t header{1, nullptr, majorOpcode, 1};
    iovec parts[3] = {{}, {}, {&request, sizeof request}};
    const xcb_void_cookie_t cookie{
        xcb_send_request(connection, XCB_REQUEST_CHECKED, parts + 2, &header)};
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    if (pointerBefore) {
        // Already here: its answer came before the check's.
        if (xcb_query_pointer_reply_t* reply =
                xcb_query_pointer_reply(connection, query, nullptr)) {
            *pointerBefore = TPoint{reply->root_x, reply->root_y};
            std::free(reply);
        }
    }
    if (error) {
        std::free(error);
        return false;
    }
    return !xcb_connection_has_error(connection);
}

// The authorization our connections present to the display that DISPLAY names. xcb_connect looks
// it up at each connection: the socket's peer, the host's name and the authority file, three
// system calls, nine with a file to read (and its parsing), beside the twenty that the rest of
// a connection costs. It is looked up once here, the same way, and kept. Only for a local
// display, whose entry does not depend on the peer's address, and only a cookie or no
// authorization at all: XDM-AUTHORIZATION-1 depends on the time. A connection refused with what
// is kept is made again as xcb_connect makes it, so an authority file that changed costs one
// attempt.
class KnownAuthorization {
public:
    // A connection, in error when it failed; `beforeRetry` runs between a refused attempt with the
    // kept authorization and the one that looks it up.
    template <typename BeforeRetry> xcb_connection_t* connect(BeforeRetry beforeRetry) {
        if (state_ != State::Known) {
            xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
            if (state_ == State::Unknown && !xcb_connection_has_error(connection))
                lookUp();
            return connection;
        }
        xcb_auth_info_t info{static_cast<int>(name_.size()), name_.data(),
                             static_cast<int>(data_.size()), data_.data()};
        xcb_connection_t* connection =
            xcb_connect_to_display_with_auth_info(nullptr, &info, nullptr);
        if (!xcb_connection_has_error(connection))
            return connection;
        xcb_disconnect(connection);
        beforeRetry();
        const std::string refusedName = name_, refusedData = data_;
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) {
            // Refused either way (a full client table, no descriptor left): looked up again
            // once the server takes connections.
            state_ = State::Unknown;
            return connection;
        }
        lookUp();
        // The same authorization again, refused a moment ago while xcb_connect's own got
        // through: ours is not what libxcb finds, and is not used again.
        if (state_ == State::Known && name_ == refusedName && data_ == refusedData)
            state_ = State::NotKept;
        return connection;
    }

private:
    enum class State {
        // Looked up at the next connection that works.
        Unknown,
        Known,
        // A remote display, or an authorization that cannot be kept.
        NotKept,
    };

    void lookUp() {
        state_ = State::NotKept;
        char* host = nullptr;
        int display = 0;
        if (!xcb_parse_display(nullptr, &host, &display, nullptr))
            return;
        const bool local = host[0] == '\0' || std::strcmp(host, "unix") == 0;
        std::free(host);
        char hostName[256] = {};
        if (!local || gethostname(hostName, sizeof hostName - 1) != 0)
            return;
        const std::string number = std::to_string(display);
        // libxcb's order of preference.
        char xdm[] = "XDM-AUTHORIZATION-1";
        char cookie[] = "MIT-MAGIC-COOKIE-1";
        char* names[] = {xdm, cookie};
        int lengths[] = {sizeof xdm - 1, sizeof cookie - 1};
        Xauth* entry = XauGetBestAuthByAddr(
            FamilyLocal, static_cast<unsigned short>(std::strlen(hostName)), hostName,
            static_cast<unsigned short>(number.size()), number.c_str(), 2, names, lengths);
        if (!entry) {
            name_.clear();
            data_.clear();
            state_ = State::Known;
            return;
        }
        if (std::string_view(entry->name, entry->name_length) == cookie) {
            name_.assign(entry->name, entry->name_length);
            data_.assign(entry->data, entry->data_length);
            state_ = State::Known;
        }
        XauDisposeAuth(entry);
    }

    State state_ = State::Unknown;
    std::string name_;
    std::string data_;
};

// libxcb writes the reason a server gives for refusing a connection ("Maximum number of clients
// reached", "Invalid MIT-MAGIC-COOKIE-1 key") straight to descriptor 2, once per attempt: at one
// connection per event, thousands of lines a second. So while it connects, descriptor 2 is a
// memory file of ours, and the reasons, with the failures of our own (no descriptor left), go
// into one line a second. The file and a copy of descriptor 2 to put back are kept, which saves
// two system calls at every connect; while connections fail for want of a descriptor the copy
// is let go, as every descriptor the tool holds is one fewer for them under a low `ulimit -n`,
// and taken again at the next connect, which needs it in any case. Another
// thread's write to stderr in that moment would land in the file too; the process's other
// threads, when it has any (GLib's, the accessibility bridge's), write nothing.
class ConnectFailureLog {
public:
    ConnectFailureLog() : reasons_(memfd_create("tapwright-connect-reasons", MFD_CLOEXEC)) {}
    ConnectFailureLog(const ConnectFailureLog&) = delete;
    ConnectFailureLog& operator=(const ConnectFailureLog&) = delete;
    ~ConnectFailureLog() {
        if (reasons_ >= 0)
            close(reasons_);
        letSavedGo();
    }

    xcb_connection_t* connect() {
        if (saved_ < 0) {
            saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
            if (saved_ < 0 && localFailure(errno)) {
                // The connection would need a descriptor too.
                failed(std::strerror(errno), "failed", "one can be opened");
                return nullptr;
            }
        }
        const bool swapped = saved_ >= 0 && reasons_ >= 0;
        if (swapped)
            dup2(reasons_, STDERR_FILENO);
        // A refusal of the kept authorization is not one to report: the attempt after it says
        // whether the server takes the tool's connections.
        xcb_connection_t* connection = authorization_.connect([this] { drain(); });
        // libxcb gives no reason of its own when its socket cannot be made; errno still has it.
        const int connectErrno = errno;
        if (swapped)
            dup2(saved_, STDERR_FILENO);
        // libxcb writes a reason only when the connection fails: one that works needs no look.
        if (!xcb_connection_has_error(connection))
            return connection;
        if (localFailure(connectErrno))
            letSavedGo();
        const std::string reason = drain();
        // Only a server that answers can refuse; one that has gone away ends the process through
        // the lost GUI connection, which says so itself.
        if (!reason.empty())
            failed(reason, "refused", "it takes them");
        else if (localFailure(connectErrno))
            failed(std::strerror(connectErrno), "failed", "one can be opened");
        return connection;
    }

private:
    static bool localFailure(int error) { return error == EMFILE || error == ENFILE; }

    void letSavedGo() {
        if (saved_ >= 0)
            close(saved_);
        saved_ = -1;
    }

    // What libxcb wrote since the last connect; the file is emptied for the next.
    std::string drain() const {
        if (reasons_ < 0)
            return {};
        const off_t size = lseek(reasons_, 0, SEEK_CUR);
        if (size <= 0)
            return {};
        std::string text(static_cast<std::size_t>(std::min<off_t>(size, 4096)), '\0');
        const ssize_t n = pread(reasons_, text.data(), text.size(), 0);
        text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        [[maybe_unused]] const int truncated = ftruncate(reasons_, 0);
        lseek(reasons_, 0, SEEK_SET);
        // libxcb ends the reason with a newline and a NUL.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\0'))
            text.pop_back();
        return text;
    }

    void failed(const std::string& reason, const char* how, const char* until) {
        using Clock = std::chrono::steady_clock;
        ++failures_;
        const Clock::time_point now = Clock::now();
        if (reported_ && now - lastReport_ < std::chrono::seconds(1))
            return;
        std::fprintf(stderr,
                     "tapwright: no connection to the X server for synthetic input: %s (%u %s "
                     "since the last such line); the clicks wait until %s\n",
                     reason.c_str(), failures_, how, until);
        std::fflush(stderr);
        reported_ = true;
        lastReport_ = now;
        failures_ = 0;
    }

    KnownAuthorization authorization_;
    int reasons_ = -1;
    int saved_ = -1;
    unsigned failures_ = 0;
    bool reported_ = false;
    std::chrono::steady_clock::time_point lastReport_;
};

} // namespace

XcbConnection XcbConnection::open() {
    static ConnectFailureLog log;
    // The screen DISPLAY names does not matter: motion always names screen 0.
    xcb_connection_t* connection = log.connect();
    if (!connection)
        return {};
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
    return hasXTest(connection) &&
           sendFakeInput(connection, xcb_get_extension_data(connection, &xcb_test_id)->major_opcode,
                         type, detail, x, y);
}

bool XcbConnection::hasXTest() const {
    if (knownXTestOpcode != 0)
        return connection_ && !xcb_connection_has_error(connection_);
    if (!::hasXTest(connection_))
        return false;
    knownXTestOpcode = xcb_get_extension_data(connection_, &xcb_test_id)->major_opcode;
    return true;
}

bool XcbConnection::fakeInput(uint8_t type, uint8_t detail, int16_t x, int16_t y,
                              std::optional<TPoint>* pointerBefore) const {
    if (!hasXTest())
        return false;
    if (sendFakeInput(connection_, knownXTestOpcode, type, detail, x, y, pointerBefore))
        return true;
    knownXTestOpcode = 0;
    return false;
}
