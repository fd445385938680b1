// Tests of the test support itself, where a mistake would mislead every other X test.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "ChildProcess.h"
#include "ProcFs.h"
#include "Recorder.h"
#include "ScopedEnv.h"
#include "WaitFor.h"
#include "XTestClient.h"
#include "XvfbFixture.h"
#include "XvfbServer.h"

using namespace twtest;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

TEST(WaitFor, FalseOnANeverTruePredicateAfterTheDeadline) {
    auto start = Clock::now();
    EXPECT_FALSE(waitFor([] { return false; }, 50ms));
    // The lower bound shows that the whole deadline was used; the upper one is loose so that a
    // busy machine still passes.
    auto took = Clock::now() - start;
    EXPECT_GE(took, 50ms);
    EXPECT_LT(took, 2s);
}

TEST(WaitFor, TrueAsSoonAsItHolds) {
    auto start = Clock::now();
    EXPECT_TRUE(waitFor([] { return true; }, 10s));
    // False at 1 and 2, true at 3: the exact count shows that the predicate is not called again
    // once it has held.
    int calls = 0;
    EXPECT_TRUE(waitFor([&] { return ++calls >= 3; }, 10s, 1ms));
    EXPECT_EQ(calls, 3);
    // This form takes a callback to run between checks. Only the callback advances the counter, so
    // the wait can succeed only if it is run, and it must not run again after success.
    int pumped = 0;
    EXPECT_TRUE(waitFor([&] { return pumped >= 2; }, 10s, [&] { ++pumped; }));
    EXPECT_EQ(pumped, 2);
    EXPECT_LT(Clock::now() - start, 2s);
}

TEST(ChildProcess, CapturesLargeOutputOfBothStreamsAndTheExitCode) {
    // Counted outside the inner block, so the second count comes after the ChildProcess destructor
    // and shows any descriptor it left open.
    int fdsBefore = openFdCount();
    {
        // A megabyte per stream is far more than a pipe holds by default, so the child can finish
        // only if both streams are drained while it runs.
        ChildProcess p({"sh", "-c",
                        "head -c 1000000 /dev/zero | tr '\\0' o; "
                        "head -c 1000000 /dev/zero | tr '\\0' e >&2; echo \"$TW_X\"; exit 3"},
                       {{"TW_X", "hello"}});
        ASSERT_TRUE(p.waitExit(20s));
        EXPECT_EQ(p.exitStatus(), 3);
        // The 6 extra bytes are "hello\n", which also shows that the environment entry reached the
        // child.
        EXPECT_EQ(p.stdoutText().size(), 1000000u + 6u);
        EXPECT_EQ(p.stdoutText().substr(1000000), "hello\n");
        EXPECT_EQ(p.stderrText().size(), 1000000u);
    }
    EXPECT_EQ(openFdCount(), fdsBefore);
}

TEST(ChildProcess, ReportsSignalsAndRefusesUnknownPrograms) {
    ChildProcess p({"sleep", "30"});
    EXPECT_TRUE(p.running());
    // -1 stands for not yet ended.
    EXPECT_EQ(p.exitStatus(), -1);
    p.sendSignal(SIGTERM);
    ASSERT_TRUE(p.waitExit());
    // Death by a signal is reported the way a shell does it: 128 + 15 = 143 for SIGTERM.
    EXPECT_EQ(p.exitStatus(), 128 + SIGTERM);
    EXPECT_THROW(ChildProcess({"tw-no-such-program-anywhere"}), std::runtime_error);
}

TEST(XvfbServer, TwoServersStartInParallelOnDifferentDisplays) {
    std::unique_ptr<XvfbServer> a, b;
    XvfbOptions options;
    options.dieWithParent = false; // started from threads that end before the servers
    std::thread ta([&] { a = std::make_unique<XvfbServer>(options); });
    std::thread tb([&] { b = std::make_unique<XvfbServer>(options); });
    ta.join();
    tb.join();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->display(), b->display());
    EXPECT_NE(a->pid(), b->pid());
    // Connecting to each proves that both serve the display they reported; 1024x768 is the default
    // screen of XvfbOptions.
    for (auto* s : {a.get(), b.get()}) {
        Display* d = XOpenDisplay(s->display().c_str());
        ASSERT_NE(d, nullptr) << s->display();
        EXPECT_EQ(DisplayWidth(d, DefaultScreen(d)), 1024);
        EXPECT_EQ(DisplayHeight(d, DefaultScreen(d)), 768);
        XCloseDisplay(d);
    }
}

TEST(XvfbServer, KillEndsAndReapsIt) {
    XvfbServer server("640x480x24");
    pid_t pid = server.pid();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(server.running());
    server.kill();
    EXPECT_FALSE(server.running());
    errno = 0;
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1); // already reaped
    EXPECT_EQ(errno, ECHILD);
    // Signal 0 delivers nothing and only tests that the pid exists. A zombie would still pass that
    // test, so failure here also needs the reaping.
    EXPECT_EQ(::kill(pid, 0), -1);
    // (Not "XOpenDisplay fails": a parallel test's server may take the number at once.)
    server.kill(); // idempotent
}

TEST(XvfbServer, TheUnservedDisplayRefusesAConnectionWhileServersRun) {
    XvfbServer server;
    const std::string display = unservedDisplay();
    EXPECT_NE(display, server.display());
    Display* connection = XOpenDisplay(display.c_str());
    EXPECT_EQ(connection, nullptr) << display;
    if (connection)
        XCloseDisplay(connection);
}

TEST(XvfbServer, RefusesToRunWithoutXvfb) {
    // Has to be set before the constructor runs, since start() looks PATH up at that moment.
    ScopedEnv path("PATH", "/nonexistent");
    EXPECT_THROW(XvfbServer(), std::runtime_error);
}

TEST(XvfbServer, StartFailureTellsXvfbsError) {
    try {
        // The string goes unchanged to -screen, and Xvfb itself rejects it. The test thus covers
        // the path where the display pipe closes without a number and the captured stderr ends up
        // in the exception.
        XvfbServer server("bogus");
        FAIL() << "started on " << server.display();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Invalid screen configuration"), std::string::npos)
            << e.what();
    }
}

TEST(Recorder, EndsWhenTheServerGoes) {
    XvfbServer server;
    Recorder rec(server.display(), 10, 10, 20, 20);
    ASSERT_TRUE(rec.waitReady()) << rec.describe();
    server.kill();
    ASSERT_TRUE(rec.process().waitExit(10s)) << rec.describe();
    // The recorder treats a lost X connection as a normal end, so the status is 0 and not that of
    // a failure.
    EXPECT_EQ(rec.process().exitStatus(), 0) << rec.describe();
}

class RecorderTest : public XvfbTest {};

TEST_F(RecorderTest, ReceivesAClickAtWindowRelativeCoordinates) {
    RecorderOptions options;
    options.title = "rec-click";
    Recorder rec(display(), 100, 120, 200, 150, options);
    ASSERT_TRUE(rec.waitReady()) << rec.describe();
    EXPECT_EQ(x().findWindowByName("rec-click"), rec.window());
    EXPECT_EQ(x().windowGeometry(rec.window()), (WindowRect{100, 120, 200, 150}));

    // Root position 150,170 lies in the window at 100,120, so the events must carry 150 - 100 = 50
    // and 170 - 120 = 50.
    x().warpPointer(150, 170);
    EXPECT_EQ(x().pointer(), (ScreenPoint{150, 170}));
    x().click(1);
    // The recorder prints events in order, so once the release is there the press has been
    // recorded too.
    ASSERT_TRUE(rec.waitForCount(Event::ButtonUp, 1)) << rec.describe();
    auto presses = rec.events(Event::ButtonDown);
    ASSERT_EQ(presses.size(), 1u) << rec.describe();
    EXPECT_EQ(presses[0].button_or_keycode, 1u);
    EXPECT_EQ(presses[0].x, 50);
    EXPECT_EQ(presses[0].y, 50);
    EXPECT_EQ(presses[0].xRoot, 150);
    EXPECT_EQ(presses[0].yRoot, 170);
    auto release = rec.events(Event::ButtonUp).at(0);
    // X reports the button state from just before the event, so button 1 still counts as held in
    // its own release.
    EXPECT_TRUE(release.state & Button1Mask);
    EXPECT_GE(release.timeUs, presses[0].timeUs);
}

TEST_F(RecorderTest, KeysDeleteRequestsAndClientCount) {
    // Taken before the recorder connects, as the baseline for both later counts.
    int before = x().clientCount();
    RecorderOptions options;
    // Key events go to the focus window, and the fixture starts no window manager that would set
    // the focus.
    options.focus = true;
    options.title = "rec-keys";
    auto rec = std::make_unique<Recorder>(display(), 0, 0, 50, 50, options);
    ASSERT_TRUE(rec->waitReady()) << rec->describe();
    EXPECT_EQ(x().clientCount(), before + 1);

    x().tapKey(XK_a);
    ASSERT_TRUE(rec->waitForCount(Event::KeyUp, 1)) << rec->describe();
    auto key = rec->events(Event::KeyDown).at(0);
    EXPECT_EQ(key.keysym, static_cast<unsigned long>(XK_a));
    EXPECT_EQ(key.button_or_keycode, x().keycodeFor(XK_a));

    x().sendDeleteWindow(rec->window());
    EXPECT_TRUE(rec->waitForCount(Event::Delete, 1)) << rec->describe();

    // Comes after the key checks because it removes XK_a from the server's map. The map is not put
    // back, since the server belongs to this test alone.
    EXPECT_GE(x().setKeyboardMappingWithout(XK_a), 1);
    EXPECT_EQ(x().keycodeFor(XK_a), 0);
    EXPECT_THROW(x().pressKey(XK_a), std::runtime_error);

    rec.reset();
    // Polled, because the server may notice the closed connection only some time after the
    // recorder has gone.
    EXPECT_TRUE(waitFor([&] { return x().clientCount() == before; }));
}

} // namespace
