// ChildProcess.cpp: fork/exec with only async-signal-safe calls between them, and a reader
// thread that drains the child's output pipes.
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <string_view>

// Starts a program with a prepared environment and descriptor table, collects its output and reaps
// it. The constructor does everything that allocates before fork, then learns over a close-on-exec
// pipe whether exec worked, and only after that starts the reader thread. That thread appends
// output under mutex_ and signals cv_, on which the waiting methods sleep. Reaping goes through
// reapNoHang(), which takes reapMutex_ before mutex_; other code that needs both must keep that
// order.
extern char** environ;

namespace twtest {

using namespace std::chrono_literals;

namespace {

std::runtime_error sysError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

int statusFromWait(int st) {
    if (WIFEXITED(st))
        return WEXITSTATUS(st);
    // Follows the shell's convention: a child ended by SIGTERM (15) gives 143.
    if (WIFSIGNALED(st))
        return 128 + WTERMSIG(st);
    return -1;
}

// Closes [from, to] in the child; close_range where the kernel has it, a loop otherwise.
void closeRangeInChild(unsigned from, unsigned to) {
    // An empty range is normal here: when the error pipe sits directly above the highest target,
    // nothing lies between them.
    if (from > to)
        return;
    if (::close_range(from, to, 0) == 0)
        return;
    struct rlimit rl;
    // The fallback loop needs a bound of its own because callers pass UINT_MAX as the end; the cap
    // also keeps it short when the descriptor limit is huge or unlimited.
    unsigned limit = 65536;
    if (::getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < limit)
        limit = static_cast<unsigned>(rl.rlim_cur);
    for (unsigned fd = from; fd <= to && fd < limit; ++fd)
        ::close(static_cast<int>(fd));
}

} // namespace

std::string findInPath(const std::string& program, const std::string& path) {
    if (program.empty())
        return {};
    if (program.find('/') != std::string::npos)
        return ::access(program.c_str(), X_OK) == 0 ? program : std::string();
    std::size_t start = 0;
    while (true) {
        std::size_t colon = path.find(':', start);
        // Covers the last entry too, where there is no colon. In "/bin::/opt" the second entry is
        // empty, and so is the one after a trailing colon.
        const std::string_view dir = std::string_view(path).substr(
            start, colon == std::string::npos ? std::string::npos : colon - start);
        // An empty entry is the current directory.
        std::string candidate(dir.empty() ? std::string_view(".") : dir);
        candidate += '/';
        candidate += program;
        struct stat st;
        // Directories can pass the X_OK check as well, so the regular-file test keeps a directory
        // of the same name from being taken for the program.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string::npos)
            return {};
        start = colon + 1;
    }
}

ChildProcess::ChildProcess(std::vector<std::string> argv,
                           const std::map<std::string, std::string>& extraEnv,
                           const ChildOptions& options)
    : argv_(std::move(argv)) {
    if (argv_.empty())
        throw std::runtime_error("ChildProcess: empty argv");

    // The environment of the child.
    std::map<std::string, std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq)
            env[std::string(*e, static_cast<std::size_t>(eq - *e))] = eq + 1;
    }
    // Removal precedes the additions, so a name in both unsetEnv and extraEnv ends up with the
    // extraEnv value.
    for (const auto& name : options.unsetEnv)
        env.erase(name);
    for (const auto& [name, value] : extraEnv)
        env[name] = value;
    std::vector<std::string> envStrings;
    envStrings.reserve(env.size());
    for (const auto& [name, value] : env)
        envStrings.emplace_back(name).append("=").append(value);
    // These pointers refer to the buffers of envStrings, which must not change or go away before
    // execve. The list ends with a null pointer, as execve requires.
    std::vector<char*> envp;
    envp.reserve(envStrings.size() + 1);
    for (auto& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    auto pathIt = env.find("PATH");
    std::string path = pathIt != env.end() ? pathIt->second : "/usr/local/bin:/usr/bin:/bin";
    // The lookup happens in the parent, so a missing program throws before any descriptor is
    // opened and the child has no search to do.
    std::string exe = findInPath(argv_[0], path);
    if (exe.empty())
        throw std::runtime_error("ChildProcess: program not found: " + argv_[0] + " (PATH=" + path +
                                 ")");
    std::vector<char*> argp;
    argp.reserve(argv_.size() + 1);
    for (auto& a : argv_)
        argp.push_back(a.data());
    argp.push_back(nullptr);

    for (const auto& [from, to] : options.inheritFds)
        if (to < 3 || from < 0)
            throw std::runtime_error("ChildProcess: inheritFds targets must be >= 3");

    // Every fd we make is close-on-exec; the child moves the ones it needs into place.
    int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0)
        throw sysError("open /dev/null");
    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1}, execPipe[2] = {-1, -1},
        wakePipe[2] = {-1, -1};
    // Can run at any stage: closeFd skips descriptors that are -1 and resets those it closes, so
    // half-made sets and repeated calls do no harm.
    auto cleanup = [&] {
        for (int* fd : {&devNull, &outPipe[0], &outPipe[1], &errPipe[0], &errPipe[1], &execPipe[0],
                        &execPipe[1], &wakePipe[0], &wakePipe[1]})
            closeFd(*fd);
    };
    if ((options.captureStdout && ::pipe2(outPipe, O_CLOEXEC) != 0) ||
        (options.captureStderr && ::pipe2(errPipe, O_CLOEXEC) != 0) ||
        ::pipe2(execPipe, O_CLOEXEC) != 0 || ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        // The error text is built before cleanup, whose close calls could change errno.
        auto e = sysError("pipe2");
        cleanup();
        throw e;
    }

    // Sources and targets of the child's fd moves, prepared before fork.
    std::vector<std::pair<int, int>> moves = {
        {devNull, 0},
        {options.captureStdout ? outPipe[1] : devNull, 1},
        {options.captureStderr ? errPipe[1] : devNull, 2},
    };
    for (const auto& m : options.inheritFds)
        moves.push_back(m);
    // high becomes a number above every source, target and the exec pipe's write end. With sources
    // 3, 5 and 7, targets 0 to 2 and the write end at 9, it is 10.
    int high = 3;
    int maxTarget = 2;
    for (const auto& [from, to] : moves) {
        high = std::max({high, from + 1, to + 1});
        maxTarget = std::max(maxTarget, to);
    }
    high = std::max(high, execPipe[1] + 1);
    std::vector<int> temps(moves.size(), -1);
    const pid_t parent = ::getpid();
    const bool dieWithParent = options.dieWithParent;
    const bool ownProcessGroup = options.ownProcessGroup;
    const unsigned openFilesLimit = options.openFilesLimit;
    const char* workDir = options.workingDir.empty() ? nullptr : options.workingDir.c_str();

    pid_t pid = ::fork();
    if (pid < 0) {
        auto e = sysError("fork");
        cleanup();
        throw e;
    }
    if (pid == 0) {
        // The child: async-signal-safe calls only.
        int execErr = ::fcntl(execPipe[1], F_DUPFD_CLOEXEC, high);
        auto fail = [&](int err) {
            // Sends errno to the parent as raw bytes, which the constructor there turns into an
            // exception. _exit skips the exit handlers and stdio buffers copied from the parent.
            if (execErr >= 0) {
                ssize_t ignored = ::write(execErr, &err, sizeof err);
                (void)ignored;
            }
            ::_exit(127);
        };
        // A blocked mask and ignored signals survive exec, so both are reset; otherwise the
        // program could start deaf to SIGTERM. SIGKILL and SIGSTOP cannot be changed.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction dfl;
        std::memset(&dfl, 0, sizeof dfl);
        dfl.sa_handler = SIG_DFL;
        for (int sig = 1; sig < NSIG; ++sig)
            if (sig != SIGKILL && sig != SIGSTOP)
                ::sigaction(sig, &dfl, nullptr);
        if (ownProcessGroup)
            ::setpgid(0, 0);
        if (dieWithParent) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            // The parent may have died before prctl took effect, in which case no death signal
            // would come; a changed parent pid reveals that.
            if (::getppid() != parent)
                ::_exit(127);
        }
        if (execErr < 0)
            ::_exit(127);
        // Phase 1: every source above all sources and targets; phase 2: into place.
        for (std::size_t i = 0; i < moves.size(); ++i) {
            // Moving directly could overwrite a source still needed: with 5 to 6 and 6 to 5, the
            // first dup2 would destroy the second source. The copies from high upward are out of
            // reach of every target.
            temps[i] = ::fcntl(moves[i].first, F_DUPFD_CLOEXEC, high);
            if (temps[i] < 0)
                fail(errno);
        }
        // dup2 leaves close-on-exec off on the target, so these descriptors stay open in the new
        // program.
        for (std::size_t i = 0; i < moves.size(); ++i)
            if (::dup2(temps[i], moves[i].second) < 0)
                fail(errno);
        // The two ranges leave out execErr, still needed to report a failure from here on; a
        // successful exec closes it through its close-on-exec flag.
        closeRangeInChild(static_cast<unsigned>(maxTarget) + 1, static_cast<unsigned>(execErr) - 1);
        closeRangeInChild(static_cast<unsigned>(execErr) + 1, UINT_MAX);
        if (workDir && ::chdir(workDir) != 0)
            fail(errno);
        // Last: the moves above may need descriptors beyond the limit.
        if (openFilesLimit != 0) {
            const struct rlimit limit { openFilesLimit, openFilesLimit };
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
                fail(errno);
        }
        ::execve(exe.c_str(), argp.data(), envp.data());
        // Reached only when execve failed, since it does not return on success.
        fail(errno);
    }

    // The parent.
    pid_ = pid;
    // The parent must give up its write ends, or the reader would not see end of file after the
    // child exits. For execPipe this must precede the read below, which would otherwise block for
    // good.
    closeFd(outPipe[1]);
    closeFd(errPipe[1]);
    closeFd(execPipe[1]);
    closeFd(devNull);
    int childErr = 0;
    ssize_t n;
    do {
        // End of file (n is 0) means the pipe closed without an error report, as it does on a
        // successful exec. A positive count means childErr holds the child's errno.
        n = ::read(execPipe[0], &childErr, sizeof childErr);
    } while (n < 0 && errno == EINTR);
    closeFd(execPipe[0]);
    if (n > 0) {
        int st = 0;
        // The failed child is reaped here because the destructor does not run for an object whose
        // constructor throws.
        while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
        }
        cleanup();
        throw std::runtime_error("ChildProcess: cannot execute " + exe + ": " +
                                 std::strerror(childErr));
    }

    outFd_ = outPipe[0];
    errFd_ = errPipe[0];
    wakeRead_ = wakePipe[0];
    wakeWrite_ = wakePipe[1];
    // A stream that is not captured counts as ended from the start, so waits for both ends do not
    // hang on it.
    outEof_ = outFd_ < 0;
    errEof_ = errFd_ < 0;
    reader_ = std::thread([this] { readerLoop(); });
}

ChildProcess::~ChildProcess() {
    kill();
    // The wake byte is needed when a grandchild still holds an output pipe open, as end of file
    // would then not come. The descriptors are closed only after the join, since the reader may be
    // polling them until then.
    if (wakeWrite_ >= 0) {
        char c = 'x';
        ssize_t ignored = ::write(wakeWrite_, &c, 1);
        (void)ignored;
    }
    if (reader_.joinable())
        reader_.join();
    closeFd(outFd_);
    closeFd(errFd_);
    closeFd(wakeRead_);
    closeFd(wakeWrite_);
}

void ChildProcess::readerLoop() {
    char buf[65536];
    while (true) {
        pollfd fds[3];
        int n = 0;
        int outIdx = -1, errIdx = -1;
        {
            std::lock_guard lock(mutex_);
            if (outEof_ && errEof_)
                return;
            if (!outEof_) {
                outIdx = n;
                fds[n++] = {outFd_, POLLIN, 0};
            }
            if (!errEof_) {
                errIdx = n;
                fds[n++] = {errFd_, POLLIN, 0};
            }
        }
        // The wake pipe goes in last whichever streams are still open, so it is found at n - 1
        // below.
        fds[n++] = {wakeRead_, POLLIN, 0};
        int r = ::poll(fds, static_cast<nfds_t>(n), -1);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[n - 1].revents)
            break; // destructor asks us to stop
        for (int idx : {outIdx, errIdx}) {
            // Any event leads to a read, not just POLLIN: a hang-up without data must reach read()
            // to be seen as end of file.
            if (idx < 0 || !fds[idx].revents)
                continue;
            ssize_t got = ::read(fds[idx].fd, buf, sizeof buf);
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            std::lock_guard lock(mutex_);
            bool isOut = idx == outIdx;
            if (got <= 0)
                (isOut ? outEof_ : errEof_) = true;
            else
                (isOut ? out_ : err_).append(buf, static_cast<std::size_t>(got));
            cv_.notify_all();
        }
    }
    // Leaving the loop early also marks both streams ended, so that threads waiting on cv_ wake
    // up.
    std::lock_guard lock(mutex_);
    outEof_ = errEof_ = true;
    cv_.notify_all();
}

bool ChildProcess::reapNoHang() {
    // Held across waitpid and the update of reaped_, so that sendSignal cannot signal a pid which
    // has just been reaped and perhaps reused.
    std::lock_guard lock(reapMutex_);
    if (reaped_)
        return true;
    int st = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &st, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0)
        return false;
    std::lock_guard lock2(mutex_);
    // r < 0 (ECHILD): someone else reaped it (SIGCHLD ignored, a GLib child watch); status -1.
    status_ = r == pid_ ? statusFromWait(st) : -1;
    reaped_ = true;
    cv_.notify_all();
    return true;
}

bool ChildProcess::running() {
    return !reapNoHang();
}

bool ChildProcess::waitExit(std::chrono::milliseconds deadline) {
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + deadline;
    // Polls with pauses of 1, 2, 4, 8, 16 and then 20 ms, each cut to the time left. The child is
    // checked before the clock, so even a deadline of 0 notices one that has exited.
    auto step = 1ms;
    while (!reapNoHang()) {
        auto now = clock::now();
        if (now >= end)
            return false;
        std::this_thread::sleep_for(std::min<clock::duration>(step, end - now));
        step = std::min(step * 2, std::chrono::milliseconds(20));
    }
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, 2s, [&] { return outEof_ && errEof_; });
    return true;
}

bool ChildProcess::exited() const {
    std::lock_guard lock(mutex_);
    return reaped_;
}

int ChildProcess::exitStatus() const {
    std::lock_guard lock(mutex_);
    return reaped_ ? status_ : -1;
}

void ChildProcess::sendSignal(int sig) {
    std::lock_guard lock(reapMutex_);
    if (!reaped_)
        ::kill(pid_, sig);
}

int ChildProcess::kill(std::chrono::milliseconds grace) {
    if (!reapNoHang()) {
        sendSignal(SIGTERM);
        // waitExit does the reaping, so a child that ends within the grace period gets no SIGKILL.
        if (!waitExit(grace)) {
            sendSignal(SIGKILL);
            waitExit(10s);
        }
    } else {
        waitExit(0ms); // already reaped: still let the reader reach EOF (the last output)
    }
    return exitStatus();
}

std::string ChildProcess::stdoutText() const {
    std::lock_guard lock(mutex_);
    return out_;
}

std::string ChildProcess::stderrText() const {
    std::lock_guard lock(mutex_);
    return err_;
}

std::string ChildProcess::stdoutFrom(std::size_t offset) const {
    std::lock_guard lock(mutex_);
    return offset < out_.size() ? out_.substr(offset) : std::string();
}

bool ChildProcess::waitForStdoutBeyond(std::size_t size, std::chrono::milliseconds deadline) const {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, deadline, [&] { return out_.size() > size || outEof_; });
    // Tests the size rather than the result of the wait, because end of file also ends the wait
    // without any growth.
    return out_.size() > size;
}

bool ChildProcess::stdoutClosed() const {
    std::lock_guard lock(mutex_);
    return outEof_;
}

} // namespace twtest
