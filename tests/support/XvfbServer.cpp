/*
 * Runs a private X server as a child process and learns its display number through a pipe. Both
 * constructors go through start(), which returns only with process_, pid_, number_ and display_
 * filled in, and otherwise throws. The other methods work on that one child: kill() ends it, and
 * running() and log() ask it for its state and stderr. unservedDisplay() stands apart and starts
 * nothing; it only looks for a number whose socket and lock file are both absent.
 */
#include "XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace twtest {

XvfbServer::XvfbServer(std::string screen, std::vector<std::string> extraArgs) {
    XvfbOptions options;
    options.screen = std::move(screen);
    options.extraArgs = std::move(extraArgs);
    start(options);
}

XvfbServer::XvfbServer(const XvfbOptions& options) {
    start(options);
}

XvfbServer::~XvfbServer() {
    kill();
}

void XvfbServer::start(const XvfbOptions& options) {
    const char* pathEnv = std::getenv("PATH");
    // Checked before any pipe or process exists, so a machine without Xvfb gets this message and
    // there is nothing to undo.
    if (findInPath("Xvfb", pathEnv ? pathEnv : "/usr/bin:/bin").empty())
        throw std::runtime_error("XvfbServer: Xvfb not found in PATH (install the xvfb package)");

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("XvfbServer: pipe2: ") + std::strerror(errno));
    constexpr int childFd = 3;
    // Xvfb's own default is 100 dpi; a desktop's server (Xorg) reports 96. GTK draws its texts,
    // and the tool scales its window, at the screen's resolution.
    std::vector<std::string> argv = {
        "Xvfb",    "-displayfd", std::to_string(childFd), "-noreset", "-nolisten", "tcp",
        "-screen", "0",          options.screen,          "-dpi",     "96"};
    argv.insert(argv.end(), options.extraArgs.begin(), options.extraArgs.end());
    ChildOptions childOptions;
    childOptions.captureStdout = false;
    childOptions.captureStderr = true;
    childOptions.dieWithParent = options.dieWithParent;
    // Xvfb sees the pipe's write end as descriptor 3, the number passed to -displayfd. The parent
    // closes its own copy after the spawn; if it stayed open, the read below would never see EOF
    // when Xvfb dies.
    childOptions.inheritFds = {{fds[1], childFd}};
    try {
        process_ = std::make_unique<ChildProcess>(argv, std::map<std::string, std::string>{},
                                                  childOptions);
    } catch (...) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw;
    }
    ::close(fds[1]);
    pid_ = process_->pid();

    // Read "N\n" from the display fd; EOF means Xvfb ended (or closed it without a number).
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + options.startDeadline;
    std::string got;
    bool done = false;
    const char* why = "timed out";
    while (!done) {
        // Recomputed on each pass, so partial reads and interrupted calls do not extend the
        // deadline. The cast truncates: less than 1 ms left counts as timed out.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - clock::now());
        if (left.count() <= 0)
            break;
        pollfd p = {fds[0], POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        char buf[64];
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            why = "Xvfb closed the display fd";
            break;
        }
        got.append(buf, static_cast<std::size_t>(n));
        // Only the newline proves the number complete: "12\n" may arrive as "1" and then "2\n".
        if (got.find('\n') != std::string::npos)
            done = true;
    }
    ::close(fds[0]);

    if (done) {
        char* endp = nullptr;
        long number = std::strtol(got.c_str(), &endp, 10);
        // endp still at the start means that no digits were read, as for a lone "\n".
        if (endp != got.c_str() && number >= 0) {
            number_ = static_cast<int>(number);
            display_ = ":" + std::to_string(number_);
            return;
        }
        why = "unreadable display number";
    }
    // Ended before its stderr and exit status are read, so that the message describes a finished
    // process.
    process_->kill(std::chrono::seconds(2));
    std::string log = process_->stderrText();
    if (log.size() > 3000) // the usage text that comes before the fatal error is long
        log = "...\n" + log.substr(log.size() - 3000);
    std::string message = std::string("XvfbServer: Xvfb did not start (") + why + "); read: '" +
                          got + "'; exit status " + std::to_string(process_->exitStatus()) +
                          "; stderr:\n" + log;
    process_.reset();
    throw std::runtime_error(message);
}

void XvfbServer::setAsDisplay() const {
    ::setenv("DISPLAY", display_.c_str(), 1);
}

void XvfbServer::kill() {
    if (process_)
        process_->kill(std::chrono::seconds(5));
}

bool XvfbServer::running() {
    return process_ && process_->running();
}

std::string XvfbServer::log() const {
    return process_ ? process_->stderrText() : std::string();
}

std::string unservedDisplay() {
    // Any stat failure counts as absent. The number is not reserved: with neither file present for
    // 65535 the result is ":65535", and a second call gives the same.
    for (int n = 65535; n > 0; --n) {
        struct stat st {};
        // Appended, not concatenated: GCC 12's -Wrestrict misreads `"..." + std::to_string(n)`
        // in an optimised build.
        const std::string number = std::to_string(n);
        std::string socket = "/tmp/.X11-unix/X";
        socket += number;
        std::string lock = "/tmp/.X";
        lock += number;
        lock += "-lock";
        if (stat(socket.c_str(), &st) != 0 && stat(lock.c_str(), &st) != 0) {
            std::string display = ":";
            display += number;
            return display;
        }
    }
    throw std::runtime_error("every X display number is taken");
}

} // namespace twtest
