// ChildProcess.h: a program started for a test, with its output captured and its end awaited.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace twtest {

struct ChildOptions {
    // Capture the stream into memory (true) or send it to /dev/null (false).
    bool captureStdout = true;
    bool captureStderr = true;
    // PR_SET_PDEATHSIG(SIGTERM): the child dies when the THREAD that started it ends (or the
    // whole test process dies), so a crashed test leaves no orphans. Turn off when starting
    // from a short-lived thread.
    bool dieWithParent = true;
    // Parent fd -> fd number in the child (>= 3). Every other fd except 0, 1, 2 is closed in the
    // child whatever its close-on-exec flag.
    std::vector<std::pair<int, int>> inheritFds;
    // Variables removed from the child's environment (applied before extraEnv).
    std::vector<std::string> unsetEnv;
    // Working directory of the child; empty: the parent's.
    std::string workingDir;
    // The child leads a process group of its own, as a shell's job does: it is not orphaned
    // while this process lives, so SIGTSTP's default action stops it.
    bool ownProcessGroup = false;
    // The child's limit of open descriptors (`ulimit -n`), both soft and hard; 0 keeps ours.
    unsigned openFilesLimit = 0;
};

// Starts argv[0] (looked up in PATH, the child's PATH from extraEnv if given, when it has no
// '/') with the parent's environment plus extraEnv; stdin is /dev/null. Throws
// std::runtime_error when the program is not found or cannot be executed. A reader thread drains
// stdout and stderr, so the child never blocks on a full pipe. All methods are thread-safe.
// The destructor kills (SIGTERM, then SIGKILL after 2 s) and reaps the child if still running.
class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> argv,
                          const std::map<std::string, std::string>& extraEnv = {},
                          const ChildOptions& options = {});
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    const std::vector<std::string>& argv() const { return argv_; }

    // True while the child has not exited (reaps it if it has).
    bool running();
    // Waits until the child has exited and been reaped; then also waits (at most 2 s more) for
    // the output pipes to reach end of file, so stdoutText() is complete unless a grandchild
    // keeps them open. Returns whether the child exited in time.
    bool waitExit(std::chrono::milliseconds deadline = std::chrono::seconds(10));
    bool exited() const;
    // Exit code, or 128 + signal number when killed by a signal; -1 while still running.
    int exitStatus() const;
    // kill(2) to the child, unless it has already been reaped (then nothing is done).
    void sendSignal(int sig);
    // SIGTERM, wait up to grace, then SIGKILL and wait; idempotent. Like waitExit, lets the
    // output reach EOF (2 s at most). Returns the exit status.
    int kill(std::chrono::milliseconds grace = std::chrono::seconds(2));

    // Snapshots of what the child has written so far.
    std::string stdoutText() const;
    std::string stderrText() const;
    // stdout from byte offset on (empty when offset is past the end).
    std::string stdoutFrom(std::size_t offset) const;
    // Blocks until stdout has grown past `size` bytes, stdout reached EOF, or the deadline.
    // Returns whether it grew.
    bool waitForStdoutBeyond(std::size_t size, std::chrono::milliseconds deadline) const;
    bool stdoutClosed() const;

private:
    void readerLoop();
    bool reapNoHang();

    std::vector<std::string> argv_;
    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;

    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    std::string out_;
    std::string err_;
    bool outEof_ = true;
    bool errEof_ = true;
    bool reaped_ = false;
    int status_ = -1;
    std::mutex reapMutex_;
    std::thread reader_;
};

// The full path of program as execvp would find it in `path` (a PATH value); empty if none.
std::string findInPath(const std::string& program, const std::string& path);

} // namespace twtest
