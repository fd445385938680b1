// StartupTest.cpp: the real tapwright started with another display on its command line, and in a
// Wayland session's environment.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "CaseName.h"
#include "Recorder.h"
#include "ToolProbe.h"
#include "ToolSession.h"
#include "XTestClient.h"
#include "XvfbServer.h"

namespace {

using namespace std::chrono_literals;
using namespace twe2e;

// A server with the recorder of the scene, and a connection to work it.
struct Screen {
    twtest::XvfbServer server;
    twtest::XTestClient x{server.display()};
    Recorder recorder{server.display(), kRecorderX, kRecorderY, kRecorderSize, kRecorderSize};
};

// DISPLAY names one server and --display another: the window, the clicks and the keys all
// belong to the server that the command line names.
TEST(Startup, EveryConnectionGoesToTheDisplayOfTheCommandLine) {
    Screen named, other;
    ASSERT_TRUE(named.recorder.waitReady()) << named.recorder.describe();
    ASSERT_TRUE(other.recorder.waitReady()) << other.recorder.describe();
    ToolSession tool(named.x, named.server.display(),
                     {.args = {"--display=" + named.server.display()},
                      .env = {{"DISPLAY", other.server.display()}}});
    tool.fill(kEditX, std::to_string(kTarget.x));
    tool.fill(kEditY, std::to_string(kTarget.y));
    tool.fill(kDelaySpin, "20");
    tool.fill(kCountSpin, "3");
    named.x.warpPointer(kRest.x, kRest.y);

    // F2 held on the other server all along must not count; on the named one it starts the run.
    other.x.pressKey(XK_F2);
    named.x.pressKey(XK_F2);
    const bool started = named.recorder.waitForCount(Event::ButtonDown, 1);
    named.x.releaseKey(XK_F2);
    ASSERT_TRUE(started) << named.recorder.describe() << tool.describe();
    ASSERT_TRUE(named.recorder.waitForCount(Event::ButtonUp, 3))
        << named.recorder.describe() << tool.describe();
    other.x.releaseKey(XK_F2);

    EXPECT_EQ(tool.close(), 0) << tool.describe();
    ASSERT_TRUE(twrel::drainRecorder(named.x, named.recorder));
    ASSERT_TRUE(twrel::drainRecorder(other.x, other.recorder));
    EXPECT_EQ(named.recorder.count(Event::ButtonDown), 3u) << named.recorder.describe();
    for (const Event& press : named.recorder.events(Event::ButtonDown))
        EXPECT_EQ((twtest::ScreenPoint{press.xRoot, press.yRoot}), kTarget) << press.line;
    EXPECT_EQ(other.recorder.count(Event::ButtonDown), 0u) << other.recorder.describe();
    EXPECT_EQ(other.recorder.count(Event::ButtonUp), 0u) << other.recorder.describe();
}

constexpr const char* kWaylandLine =
    "tapwright: this is a Wayland session: the clicks reach only X11 windows, and F2 and F11 work "
    "only while an X11 window has the keyboard focus\n";

struct SessionCase {
    const char* name;
    std::map<std::string, std::string> env;
    std::string stderrText;
};

void PrintTo(const SessionCase& c, std::ostream* out) {
    *out << c.name;
}

class SessionKind : public ::testing::TestWithParam<SessionCase> {};

TEST_P(SessionKind, AWaylandSessionIsNamedInOneLineOnStderr) {
    twtest::XvfbServer server;
    twtest::XTestClient x(server.display());
    ToolSession tool(x, server.display(),
                     {.env = GetParam().env, .unsetEnv = {"WAYLAND_DISPLAY", "XDG_SESSION_TYPE"}});
    EXPECT_EQ(tool.close(), 0) << tool.describe();
    EXPECT_EQ(tool.process().stderrText(), GetParam().stderrText);
}

INSTANTIATE_TEST_SUITE_P(
    Startup, SessionKind,
    ::testing::Values(
        SessionCase{"WaylandDisplay", {{"WAYLAND_DISPLAY", "wayland-0"}}, kWaylandLine},
        SessionCase{"WaylandSessionType", {{"XDG_SESSION_TYPE", "wayland"}}, kWaylandLine},
        SessionCase{"X11SessionType", {{"XDG_SESSION_TYPE", "x11"}}, ""},
        SessionCase{"EmptyWaylandDisplay", {{"WAYLAND_DISPLAY", ""}}, ""}),
    twtest::CaseNamer());

} // namespace
