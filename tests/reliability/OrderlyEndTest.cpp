// OrderlyEndTest.cpp: the real tapwright ended by a signal or by losing its X connection, in the
// middle of a fast run: it ends promptly, and no click is left half done.
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CaseName.h"
#include "ProcFs.h"
#include "Recorder.h"
#include "TestXlib.h"
#include "ToolProbe.h"
#include "ToolSession.h"
#include "WaitFor.h"
#include "XTestClient.h"
#include "XvfbServer.h"

namespace {

using namespace std::chrono_literals;
// The scene (recorder, target, rest) and the tool driven through its window.
using namespace twe2e;

// Enough clicks seen that the run is surely under way; the count is far from its end.
constexpr std::size_t kClicksBeforeFault = 20;
constexpr const char* kLongRun = "100000";

// Its own server and connection rather than XvfbTest's: a test that ends the server must close
// its connection first, as Xlib ends a process whose connection breaks.
class Reliability : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<twtest::XvfbServer>();
        x = std::make_unique<twtest::XTestClient>(server->display());
    }

    void startFastRun() {
        recorder = std::make_unique<Recorder>(server->display(), kRecorderX, kRecorderY,
                                              kRecorderSize, kRecorderSize);
        ASSERT_TRUE(recorder->waitReady()) << recorder->describe();
        tool->fill(twe2e::kEditX, std::to_string(kTarget.x));
        tool->fill(twe2e::kEditY, std::to_string(kTarget.y));
        tool->fill(twe2e::kDelaySpin, "1");
        tool->fill(twe2e::kCountSpin, kLongRun);
        tool->clickStartThenRestAt(kRest);
        ASSERT_TRUE(recorder->waitForCount(Event::ButtonDown, kClicksBeforeFault))
            << recorder->describe() << tool->describe();
    }

    // After the tool has ended on a live server: every press it sent was released.
    void expectNoClickLeftHalfDone() {
        ASSERT_TRUE(twrel::drainRecorder(*x, *recorder)) << recorder->describe();
        const twrel::ClickTally tally = twrel::tallyClicks(*recorder);
        EXPECT_GE(tally.presses, kClicksBeforeFault);
        EXPECT_EQ(tally.presses, tally.releases)
            << "the tool ended between a press and its release";
        EXPECT_EQ(tally.firstOutOfOrder, "");
        EXPECT_EQ(twe2e::pointerButtons(*x) & Button1Mask, 0u) << "the left button is held down";
    }

    std::unique_ptr<twtest::XvfbServer> server;
    std::unique_ptr<twtest::XTestClient> x;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<ToolSession> tool;
};

struct SignalCase {
    int number;
    const char* name;
};

void PrintTo(const SignalCase& c, std::ostream* out) {
    *out << c.name;
}

class SignalDuringRun : public Reliability, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalDuringRun, EndsWithStatusZeroAfterTheClickUnderWay) {
    tool = std::make_unique<ToolSession>(*x, server->display());
    ASSERT_NO_FATAL_FAILURE(startFastRun());

    tool->process().sendSignal(GetParam().number);
    ASSERT_TRUE(tool->process().waitExit(10s)) << "still running; " << tool->describe();
    EXPECT_EQ(tool->process().exitStatus(), 0) << tool->describe();
    EXPECT_EQ(tool->process().stderrText(), "");
    expectNoClickLeftHalfDone();
}

INSTANTIATE_TEST_SUITE_P(, SignalDuringRun,
                         ::testing::Values(SignalCase{SIGINT, "SIGINT"},
                                           SignalCase{SIGTERM, "SIGTERM"},
                                           SignalCase{SIGHUP, "SIGHUP"}),
                         twtest::CaseNamer());

class SignalWhileReportOpen : public Reliability,
                              public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalWhileReportOpen, ClosesTheDialogAndEndsWithStatusZero) {
    tool = std::make_unique<ToolSession>(*x, server->display());
    tool->fill(twe2e::kEditX, "abc");
    tool->fill(twe2e::kEditY, "100");
    tool->clickStartThenRestAt(kRest);
    ASSERT_NE(x->waitForWindow(twe2e::kErrorDialogTitle, 20s), 0u)
        << "no error dialog; " << tool->describe();

    tool->process().sendSignal(GetParam().number);
    ASSERT_TRUE(tool->process().waitExit(10s)) << "still running; " << tool->describe();
    EXPECT_EQ(tool->process().exitStatus(), 0) << tool->describe();
    // The dialog was shown, so the report has nothing more to write.
    EXPECT_EQ(tool->process().stdoutText(), "");
    EXPECT_EQ(twe2e::pointerButtons(*x), 0u) << "a button is held down";
}

INSTANTIATE_TEST_SUITE_P(, SignalWhileReportOpen,
                         ::testing::Values(SignalCase{SIGINT, "SIGINT"},
                                           SignalCase{SIGTERM, "SIGTERM"}),
                         twtest::CaseNamer());

// How the connection goes: the whole server ends, or the server lives on and only one of the
// tool's two connections breaks (a window killed by xkill; a proxy that drops one client).
enum class Loss { ServerEnds, GuiConnectionKilled, HotkeyConnectionBroken };

struct LossCase {
    Loss loss;
    bool duringRun;
    const char* name;
};

void PrintTo(const LossCase& c, std::ostream* out) {
    *out << c.name;
}

class ConnectionLoss : public Reliability, public ::testing::WithParamInterface<LossCase> {
protected:
    // The tool opens its GUI connection at start and its hotkey connection when the window is
    // created; with no other sockets, they are its lowest and second socket.
    int toolSocket(std::size_t index) {
        const std::vector<int> sockets = twtest::socketFds(tool->process().pid());
        EXPECT_EQ(sockets.size(), 2u) << "expected the GUI and the hotkey connection";
        return sockets.size() == 2 ? sockets[index] : -1;
    }

    // Shuts down the tool's own end of one connection, through a duplicate of its socket
    // (pidfd_getfd needs ptrace rights over the tool: root's, or a parent's where Yama allows).
    void breakToolSocket(int fd) {
        // Direct system calls: glibc 2.36's <sys/pidfd.h> lacks C linkage for C++.
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, tool->process().pid(), 0));
        ASSERT_GE(pidfd, 0) << "pidfd_open: " << std::strerror(errno);
        const int copy = static_cast<int>(::syscall(SYS_pidfd_getfd, pidfd, fd, 0));
        const int error = errno;
        ::close(pidfd);
        if (copy < 0)
            GTEST_SKIP() << "pidfd_getfd: " << std::strerror(error)
                         << " (needs ptrace rights over the tool)";
        ::shutdown(copy, SHUT_RDWR);
        ::close(copy);
    }

    // One tool, one loss of its connection; the server lives on unless the loss is its end.
    void loseConnectionOnce(const LossCase& c) {
        tool = std::make_unique<ToolSession>(*x, server->display());
        // Found while idle: during a run, each synthetic event has a short-lived socket of its
        // own.
        const int hotkeySocket = toolSocket(1);
        if (c.duringRun) {
            ASSERT_NO_FATAL_FAILURE(startFastRun());
        }

        switch (c.loss) {
        case Loss::ServerEnds:
            x.reset();
            server->kill();
            break;
        case Loss::GuiConnectionKilled:
            XKillClient(x->display(), tool->window());
            x->sync();
            break;
        case Loss::HotkeyConnectionBroken:
            ASSERT_GE(hotkeySocket, 0) << tool->describe();
            ASSERT_NO_FATAL_FAILURE(breakToolSocket(hotkeySocket));
            if (IsSkipped())
                return;
            break;
        }

        ASSERT_TRUE(tool->process().waitExit(10s)) << "still running; " << tool->describe();
        const int status = tool->process().exitStatus();
        // Non-zero, and its own end rather than a signal's (128 + n) such as SIGPIPE's.
        EXPECT_NE(status, 0) << tool->describe();
        EXPECT_LT(status, 128) << tool->describe();
        const std::vector<std::string> lines = twrel::linesOf(tool->process().stderrText());
        ASSERT_EQ(lines.size(), 1u) << tool->describe();
        EXPECT_EQ(lines[0], "tapwright: lost the connection to the X server " + server->display());
        if (c.duringRun && c.loss != Loss::ServerEnds)
            expectNoClickLeftHalfDone();
        tool.reset();
        recorder.reset();
    }
};

// A break during a fast run lands between a press and its release in about one round of four,
// so on a live server the round is repeated; a tool that handles the break stays clean in all.
constexpr int kRoundsOnLiveServer = 12;

TEST_P(ConnectionLoss, EndsPromptlyWithOneLineAndStatusNonZero) {
    const LossCase c = GetParam();
    const int rounds = c.duringRun && c.loss != Loss::ServerEnds ? kRoundsOnLiveServer : 1;
    for (int round = 1; round <= rounds && !HasFailure() && !IsSkipped(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + " of " + std::to_string(rounds));
        ASSERT_NO_FATAL_FAILURE(loseConnectionOnce(c));
    }
}

INSTANTIATE_TEST_SUITE_P(
    , ConnectionLoss,
    ::testing::Values(
        LossCase{Loss::ServerEnds, false, "ServerEndsWhileIdle"},
        LossCase{Loss::ServerEnds, true, "ServerEndsDuringRun"},
        LossCase{Loss::GuiConnectionKilled, false, "GuiConnectionKilledWhileIdle"},
        LossCase{Loss::GuiConnectionKilled, true, "GuiConnectionKilledDuringRun"},
        LossCase{Loss::HotkeyConnectionBroken, false, "HotkeyConnectionBrokenWhileIdle"},
        LossCase{Loss::HotkeyConnectionBroken, true, "HotkeyConnectionBrokenDuringRun"}),
    twtest::CaseNamer());

} // namespace
