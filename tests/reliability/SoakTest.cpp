// SoakTest.cpp: a long fast run of the real tapwright: every press released, and no fd, X client
// or memory left behind. TAPWRIGHT_SOAK_CLICKS sets the length (tools/soak runs 100 000).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "ProcFs.h"
#include "Recorder.h"
#include "ToolProbe.h"
#include "ToolSession.h"
#include "WaitFor.h"
#include "XvfbFixture.h"

namespace {

using namespace std::chrono_literals;
// The scene (recorder, target, rest) and the tool driven through its window.
using namespace twe2e;

constexpr long kDefaultClicks = 10000;
// After the warm-up the run allocates nothing that it keeps: what memory it uses for a click it
// has used for the clicks before. The slack covers the allocator's own growth.
constexpr long kWarmUpClicks = 1000;
constexpr long kRssSlackKb = 2048;

long soakClicks() {
    const char* text = std::getenv("TAPWRIGHT_SOAK_CLICKS");
    const long clicks = text ? std::atol(text) : kDefaultClicks;
    return clicks > 0 ? clicks : kDefaultClicks;
}

class Soak : public twtest::XvfbTest {};

TEST_F(Soak, ThousandsOfFastClicksLeaveNoTrace) {
    const long clicks = soakClicks();
    const long warmUp = std::min(kWarmUpClicks, clicks / 10);
    // A click costs a few ms even on a busy machine; only a stuck run comes near this.
    const auto runDeadline = 60s + clicks * 10ms;

    twtest::Recorder recorder(display(), kRecorderX, kRecorderY, kRecorderSize, kRecorderSize);
    ASSERT_TRUE(recorder.waitReady()) << recorder.describe();
    ToolSession tool(x(), display());
    const pid_t pid = tool.process().pid();
    tool.fill(twe2e::kEditX, std::to_string(kTarget.x));
    tool.fill(twe2e::kEditY, std::to_string(kTarget.y));
    tool.fill(twe2e::kDelaySpin, "1");
    tool.fill(twe2e::kCountSpin, std::to_string(clicks));
    const std::vector<char> emptyCountdown = tool.countdownPixels();
    ASSERT_FALSE(emptyCountdown.empty());

    const int fdsBefore = twtest::openFdCount(pid);
    const int clientsBefore = x().clientCount();
    const auto started = std::chrono::steady_clock::now();
    tool.clickStartThenRestAt(kRest);

    ASSERT_TRUE(twtest::waitFor(
        [&] { return recorder.count(Event::ButtonUp) >= std::size_t(warmUp); }, runDeadline, 20ms))
        << recorder.describe() << tool.describe();
    const long rssWarm = twtest::residentKb(pid);

    ASSERT_TRUE(twtest::waitFor(
        [&] { return recorder.count(Event::ButtonUp) >= std::size_t(clicks); }, runDeadline, 100ms))
        << "the run stopped at " << recorder.count(Event::ButtonUp) << " clicks; "
        << tool.describe();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(twtest::waitFor([&] { return tool.countdownPixels() == emptyCountdown; }, 10s, 5ms))
        << "the countdown never cleared";

    // The last click's connection closes a moment after its events arrive.
    int clientsAfter = -1, fdsAfter = -1;
    twtest::waitFor([&] { return (clientsAfter = x().clientCount()) == clientsBefore; }, 10s, 5ms);
    twtest::waitFor([&] { return (fdsAfter = twtest::openFdCount(pid)) == fdsBefore; }, 10s, 5ms);
    const long rssEnd = twtest::residentKb(pid);

    ASSERT_TRUE(twrel::drainRecorder(x(), recorder)) << recorder.describe();
    const twrel::ClickTally tally = twrel::tallyClicks(recorder);

    std::printf("soak: %ld clicks at delay 1 ms in %.1f s (%.0f clicks/s)\n", clicks, seconds,
                static_cast<double>(clicks) / seconds);
    std::printf("soak: presses %zu, releases %zu\n", tally.presses, tally.releases);
    std::printf("soak: open fds %d before, %d after\n", fdsBefore, fdsAfter);
    std::printf("soak: X clients %d before, %d after\n", clientsBefore, clientsAfter);
    std::printf("soak: VmRSS %ld kB after %ld clicks, %ld kB at the end (%+ld kB)\n", rssWarm,
                warmUp, rssEnd, rssEnd - rssWarm);
    std::fflush(stdout);

    EXPECT_EQ(tally.presses, std::size_t(clicks));
    EXPECT_EQ(tally.releases, std::size_t(clicks));
    EXPECT_EQ(tally.firstOutOfOrder, "");
    EXPECT_EQ(fdsAfter, fdsBefore);
    EXPECT_EQ(clientsAfter, clientsBefore);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine, so the resident size grows by design;
    // its leak check at the tool's exit (the status below) watches memory instead.
    GTEST_LOG_(INFO) << "resident memory not compared under AddressSanitizer";
#else
    EXPECT_LT(rssEnd - rssWarm, kRssSlackKb) << "resident memory grew during the run";
#endif
    EXPECT_EQ(tool.close(), 0) << tool.describe();
}

} // namespace
