// ServerFaultTest.cpp: the real tapwright while its X server refuses new connections, when it
// is ended meanwhile, when Ctrl+Z stops it in a fast run, under a low limit of descriptors, and
// when its authority file changes: every click whole and counted, no button left down, and the
// pointer home.
#include <csignal>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "AuthorityFiles.h"
#include "CaseName.h"
#include "FullClientTable.h"
#include "ProcFs.h"
#include "Recorder.h"
#include "ScopedEnv.h"
#include "TestXlib.h"
#include "ToolProbe.h"
#include "ToolSession.h"
#include "WaitFor.h"
#include "XTestClient.h"
#include "XvfbServer.h"

namespace {

using namespace std::chrono_literals;
using namespace twe2e;
using twtest::PrintTo;

class ServerFaults : public ::testing::Test {
protected:
    void SetUp() override {
        // A small table fills quickly.
        server = std::make_unique<twtest::XvfbServer>(
            "1024x768x24", std::vector<std::string>{"-maxclients", "64"});
        x = std::make_unique<twtest::XTestClient>(server->display());
        recorder = std::make_unique<Recorder>(server->display(), kRecorderX, kRecorderY,
                                              kRecorderSize, kRecorderSize);
        ASSERT_TRUE(recorder->waitReady()) << recorder->describe();
    }

    void startRun(const std::string& delay, const std::string& count, std::size_t clicksFirst) {
        tool->fill(kEditX, std::to_string(kTarget.x));
        tool->fill(kEditY, std::to_string(kTarget.y));
        tool->fill(kDelaySpin, delay);
        tool->fill(kCountSpin, count);
        tool->clickStartThenRestAt(kRest);
        ASSERT_TRUE(recorder->waitForCount(Event::ButtonDown, clicksFirst))
            << recorder->describe() << tool->describe();
    }

    bool pointerAtRest() {
        return twtest::waitFor([&] { return x->pointer() == kRest; }, 10s);
    }

    std::unique_ptr<twtest::XvfbServer> server;
    std::unique_ptr<twtest::XTestClient> x;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<ToolSession> tool;
};

TEST_F(ServerFaults, AFullClientTableDelaysClicksButLosesNoneAndSaysSoOnceASecond) {
    constexpr int kCount = 200;
    tool = std::make_unique<ToolSession>(*x, server->display());
    ASSERT_NO_FATAL_FAILURE(startRun("20", std::to_string(kCount), 10));
    const auto faultStart = std::chrono::steady_clock::now();
    {
        twtest::FullClientTable full(server->display());
        ASSERT_GT(full.size(), 0u);
        // Held until the tool has met it, and then for the span of several clicks and moves
        // back: that span is the fault, not a wait for anything.
        ASSERT_TRUE(twtest::waitFor([&] { return !tool->process().stderrText().empty(); }, 10s,
                                    [&] { full.topUp(); }, 20ms))
            << "the tool never said that it cannot connect; " << tool->describe()
            << recorder->count(Event::ButtonDown) << " presses";
        std::this_thread::sleep_for(300ms);
    }
    const auto faultSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - faultStart).count();
    ASSERT_TRUE(recorder->waitForCount(Event::ButtonUp, kCount, 20s))
        << recorder->describe() << tool->describe();
    EXPECT_TRUE(pointerAtRest()) << "the pointer stayed at " << x->pointer().x << ","
                                 << x->pointer().y;
    EXPECT_EQ(tool->close(), 0) << tool->describe();

    ASSERT_TRUE(twrel::drainRecorder(*x, *recorder)) << recorder->describe();
    const twrel::ClickTally tally = twrel::tallyClicks(*recorder);
    EXPECT_EQ(tally.presses, static_cast<std::size_t>(kCount)) << "clicks lost or made twice";
    EXPECT_EQ(tally.releases, tally.presses);
    EXPECT_EQ(tally.firstOutOfOrder, "");

    const std::vector<std::string> lines = twrel::linesOf(tool->process().stderrText());
    EXPECT_GE(lines.size(), 1u);
    EXPECT_LE(lines.size(), static_cast<std::size_t>(faultSeconds) + 1)
        << "more than one line a second: " << tool->process().stderrText();
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("tapwright: no connection to the X server", 0), 0u) << line;
}

// The table fills in the middle of a run, so that a release or a move back meets it after its
// press or its motion got through; then the tool is told to end while the table is still full.
struct FullTableCase {
    const char* name;
    const char* delay;
    // Below the settle time the next click is always due before the move back: the pointer
    // waits on the target for a click that can go out, and goes home at the end.
    bool homeWhileFull;
};

class TerminatedWhileTheTableIsFull : public ServerFaults,
                                      public testing::WithParamInterface<FullTableCase> {};

TEST_P(TerminatedWhileTheTableIsFull, LeavesNoButtonDownAndThePointerHome) {
    const FullTableCase& c = GetParam();
    // The fault meets a different step of a click each time.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        tool = std::make_unique<ToolSession>(*x, server->display());
        ASSERT_NO_FATAL_FAILURE(
            startRun(c.delay, "100000", recorder->count(Event::ButtonDown) + 5));
        {
            twtest::FullClientTable full(server->display());
            const auto whileFull = [&](const std::function<bool()>& done) {
                return twtest::waitFor(
                    done, 10s, [&] { full.topUp(); }, 20ms);
            };
            ASSERT_TRUE(whileFull([&] { return !tool->process().stderrText().empty(); }))
                << "the tool never said that it cannot connect; " << tool->describe();
            // What a click owes does not wait for the table: it is out while the table is full.
            EXPECT_TRUE(whileFull([&] { return (pointerButtons(*x) & Button1Mask) == 0; }))
                << "the left button stayed down while the server refused connections";
            if (c.homeWhileFull) {
                EXPECT_TRUE(whileFull([&] { return x->pointer() == kRest; }))
                    << "the pointer stayed at " << x->pointer().x << "," << x->pointer().y;
            }
            tool->process().sendSignal(SIGTERM);
            ASSERT_TRUE(tool->process().waitExit(10s)) << tool->describe();
            EXPECT_EQ(tool->process().exitStatus(), 0) << tool->describe();
            EXPECT_EQ(pointerButtons(*x) & Button1Mask, 0u) << "ended with the left button down";
            EXPECT_EQ(x->pointer(), kRest)
                << "ended with the pointer at " << x->pointer().x << "," << x->pointer().y;
        }
        tool.reset();
    }
    ASSERT_TRUE(twrel::drainRecorder(*x, *recorder)) << recorder->describe();
    const twrel::ClickTally tally = twrel::tallyClicks(*recorder);
    EXPECT_EQ(tally.releases, tally.presses);
    EXPECT_EQ(tally.firstOutOfOrder, "");
}

INSTANTIATE_TEST_SUITE_P(ServerFaults, TerminatedWhileTheTableIsFull,
                         testing::Values(FullTableCase{"Delay1", "1", false},
                                         FullTableCase{"Delay20", "20", true}),
                         twtest::CaseNamer());

TEST_F(ServerFaults, CtrlZStopsTheToolOnlyWithTheButtonUpAndThePointerHome) {
    ToolStart start;
    start.ownProcessGroup = true;
    tool = std::make_unique<ToolSession>(*x, server->display(), start);
    ASSERT_NO_FATAL_FAILURE(startRun("1", "100000", 20));
    const pid_t pid = tool->process().pid();
    const auto stopped = [&] {
        const auto stat = twtest::procStat(pid);
        return stat && stat->state == 'T';
    };
    for (int stop = 1; stop <= 5; ++stop) {
        SCOPED_TRACE("stop " + std::to_string(stop));
        tool->process().sendSignal(SIGTSTP);
        ASSERT_TRUE(twtest::waitFor(stopped, 10s)) << "not stopped; " << tool->describe();
        EXPECT_EQ(pointerButtons(*x) & Button1Mask, 0u) << "stopped with the left button down";
        EXPECT_EQ(x->pointer(), kRest)
            << "stopped with the pointer at " << x->pointer().x << "," << x->pointer().y;
        EXPECT_TRUE(twtest::waitFor(
            [&] { return recorder->count(Event::ButtonUp) == recorder->count(Event::ButtonDown); },
            5s))
            << recorder->describe();
        const std::size_t before = recorder->count(Event::ButtonDown);
        tool->process().sendSignal(SIGCONT);
        ASSERT_TRUE(recorder->waitForCount(Event::ButtonDown, before + 20))
            << "the run did not go on; " << tool->describe();
    }
    EXPECT_EQ(tool->close(), 0) << tool->describe();
    EXPECT_EQ(tool->process().stderrText(), "");
    ASSERT_TRUE(twrel::drainRecorder(*x, *recorder)) << recorder->describe();
    const twrel::ClickTally tally = twrel::tallyClicks(*recorder);
    EXPECT_EQ(tally.releases, tally.presses);
    EXPECT_EQ(tally.firstOutOfOrder, "");
}

// The tool under a low `ulimit -n`: every descriptor it holds is one fewer for the connections
// of the clicks.
TEST_F(ServerFaults, TwelveDescriptorsAreEnoughForAFastRun) {
    constexpr int kCount = 1000;
    ToolStart start;
    start.openFilesLimit = 12;
    tool = std::make_unique<ToolSession>(*x, server->display(), start);
    ASSERT_NO_FATAL_FAILURE(startRun("1", std::to_string(kCount), 1));
    ASSERT_TRUE(recorder->waitForCount(Event::ButtonUp, kCount, 60s))
        << recorder->describe() << tool->describe();
    EXPECT_TRUE(pointerAtRest()) << "the pointer stayed at " << x->pointer().x << ","
                                 << x->pointer().y;
    EXPECT_EQ(tool->close(), 0) << tool->describe();
    EXPECT_EQ(tool->process().stderrText(), "");
    ASSERT_TRUE(twrel::drainRecorder(*x, *recorder)) << recorder->describe();
    const twrel::ClickTally tally = twrel::tallyClicks(*recorder);
    EXPECT_EQ(tally.presses, static_cast<std::size_t>(kCount));
    EXPECT_EQ(tally.releases, tally.presses);
}

TEST_F(ServerFaults, WithNoDescriptorLeftForAClickTheToolSaysWhyOnceASecond) {
    ToolStart start;
    // The window comes up, and no connection of a click's can be opened.
    start.openFilesLimit = 10;
    // The first line comes as the window is made, from its check for XTEST.
    const auto toolStart = std::chrono::steady_clock::now();
    tool = std::make_unique<ToolSession>(*x, server->display(), start);
    tool->fill(kEditX, std::to_string(kTarget.x));
    tool->fill(kEditY, std::to_string(kTarget.y));
    tool->fill(kDelaySpin, "20");
    tool->fill(kCountSpin, "10");
    tool->clickStartThenRestAt(kRest);
    ASSERT_TRUE(twtest::waitFor(
        [&] { return twrel::linesOf(tool->process().stderrText()).size() >= 2; }, 20s))
        << tool->describe();
    EXPECT_EQ(tool->close(), 0) << tool->describe();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - toolStart).count();
    EXPECT_EQ(x->pointer(), kRest);
    ASSERT_TRUE(twrel::drainRecorder(*x, *recorder)) << recorder->describe();
    EXPECT_EQ(twrel::tallyClicks(*recorder).presses, 0u);
    const std::vector<std::string> lines = twrel::linesOf(tool->process().stderrText());
    EXPECT_LE(lines.size(), static_cast<std::size_t>(seconds) + 1)
        << "more than one line a second: " << tool->process().stderrText();
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("tapwright: no connection to the X server for synthetic input: Too "
                             "many open files",
                             0),
                  0u)
            << line;
}

// The authority file changes during a run, as a new login's does: the tool's connections go
// by what it says now. The server takes any client until the run has begun, when the tool's
// file holds a wrong cookie, and from then on only the right one, which the tool's file gets
// once the tool has said that its connections are refused.
TEST(AuthorityFile, ThatChangesDuringARunIsReadAgainAndNoClickIsLost) {
    constexpr int kCount = 60;
    twtest::AuthorityFiles files;
    const std::string right(16, 'r'), wrong(16, 'w');
    // Xvfb picks its own display number, and an entry for any number would do as well.
    const std::string serverFile = files.write("server", 0, right);
    ASSERT_FALSE(serverFile.empty());
    twtest::XvfbServer server("1024x768x24", {"-auth", serverFile});
    const int number = server.displayNumber();
    const std::string testFile = files.write("test", number, right);
    const std::string toolFile = files.write("tool", number, wrong);
    ASSERT_FALSE(testFile.empty() || toolFile.empty());
    // The test's own clients (its hands and the recorder) have the right cookie throughout.
    twtest::ScopedEnv authority("XAUTHORITY", testFile);
    twtest::XTestClient x(server.display());
    Recorder recorder(server.display(), kRecorderX, kRecorderY, kRecorderSize, kRecorderSize);
    ASSERT_TRUE(recorder.waitReady()) << recorder.describe();
    XSetAccessControl(x.display(), DisableAccess);
    XSync(x.display(), False);

    ToolStart start;
    start.env["XAUTHORITY"] = toolFile;
    ToolSession tool(x, server.display(), start);
    tool.fill(kEditX, std::to_string(kTarget.x));
    tool.fill(kEditY, std::to_string(kTarget.y));
    tool.fill(kDelaySpin, "20");
    tool.fill(kCountSpin, std::to_string(kCount));
    tool.clickStartThenRestAt(kRest);
    ASSERT_TRUE(recorder.waitForCount(Event::ButtonUp, 5))
        << recorder.describe() << tool.describe();

    XSetAccessControl(x.display(), EnableAccess);
    XSync(x.display(), False);
    ASSERT_TRUE(twtest::waitFor([&] { return !tool.process().stderrText().empty(); }, 10s))
        << "the tool never said that its connections are refused; " << tool.describe();
    ASSERT_EQ(files.write("tool", number, right), toolFile);

    ASSERT_TRUE(recorder.waitForCount(Event::ButtonUp, kCount, 20s))
        << "the clicks did not go on; " << recorder.describe() << tool.describe();
    EXPECT_TRUE(twtest::waitFor([&] { return x.pointer() == kRest; }, 10s))
        << "the pointer stayed at " << x.pointer().x << "," << x.pointer().y;
    EXPECT_EQ(tool.close(), 0) << tool.describe();
    ASSERT_TRUE(twrel::drainRecorder(x, recorder)) << recorder.describe();
    const twrel::ClickTally tally = twrel::tallyClicks(recorder);
    EXPECT_EQ(tally.presses, static_cast<std::size_t>(kCount)) << "clicks lost or made twice";
    EXPECT_EQ(tally.releases, tally.presses);
    EXPECT_EQ(tally.firstOutOfOrder, "");
    for (const std::string& line : twrel::linesOf(tool.process().stderrText()))
        EXPECT_NE(line.find("Invalid MIT-MAGIC-COOKIE-1 key"), std::string::npos) << line;
}

} // namespace
