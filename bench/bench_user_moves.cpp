// bench_user_moves: a user's moves during a run, and a screen that grows under one.
//
// The main window runs in this process on a private Xvfb. Another thread plays the user on a
// connection of its own: at a random moment of each run it moves the pointer to a fresh place, by
// an XTest motion or by a warp in turn. Once the run has ended and the pointer has come to rest,
// the move was kept when the pointer is where the user put it, and undone when it is back where
// the run began. Then the screen grows (xrandr --fb, started during the run) under runs whose
// target lies beyond the bottom edge; of the clicks that began after xrandr had ended, those at
// the target and those at the old edge are counted.
//
//   bench_user_moves [--moves N] [--grows N]
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "ClickTarget.h"
#include "GuiLoop.h"
#include "InProcessTool.h"
#include "Options.h"
#include "Unit1.h"
#include "WaitFor.h"
#include "XTestClient.h"
#include "XvfbServer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr twtest::ScreenPoint kRest{900, 60};

// The user's hand: one move at a time, at a moment the main thread names.
class Hand {
public:
    explicit Hand(const std::string& display) : thread_([this, display] { run(display); }) {}
    Hand(const Hand&) = delete;
    Hand& operator=(const Hand&) = delete;
    ~Hand() {
        {
            const std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void moveAt(Clock::time_point when, twtest::ScreenPoint to, bool warp) {
        {
            const std::lock_guard lock(mutex_);
            when_ = when;
            to_ = to;
            warp_ = warp;
            pending_ = true;
            done_ = false;
        }
        wake_.notify_all();
    }
    bool done() const { return done_; }

private:
    void run(const std::string& display) {
        twtest::XTestClient x(display);
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return quit_ || pending_; });
            if (quit_)
                return;
            pending_ = false;
            const auto when = when_;
            const auto to = to_;
            const bool warp = warp_;
            lock.unlock();
            std::this_thread::sleep_until(when);
            if (warp) {
                XWarpPointer(x.display(), None, x.root(), 0, 0, 0, 0, to.x, to.y);
                x.sync();
            } else {
                x.warpPointer(to.x, to.y);
            }
            done_ = true;
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    Clock::time_point when_;
    twtest::ScreenPoint to_;
    bool warp_ = false;
    bool pending_ = false;
    bool quit_ = false;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

void startRun(int x, int y, int delay, int count) {
    Form1->Edit_X->SetText(std::to_string(x));
    Form1->Edit_Y->SetText(std::to_string(y));
    Form1->SpinEdit1->SetValue(delay);
    Form1->SpinEdit2->SetValue(count);
    Form1->Button1->Click();
}

bool runEnded() {
    return !Form1->Timer2->Enabled() && Click.atRest();
}

void moves(twtest::XTestClient& client, const std::string& display, int trials) {
    Hand hand(display);
    std::mt19937 random(26);
    std::printf("\nA user's move at a random moment of a run (XTest motion and warp in turn)\n");
    std::printf("%8s %8s %8s %8s %8s\n", "delay", "moves", "kept", "undone", "other");
    for (const int delay : {1, 5, 20, 200}) {
        // Long enough that the move falls well inside the run.
        const int count = std::max(4, 400 / delay);
        int kept = 0, undone = 0, other = 0;
        for (int i = 0; i < trials; ++i) {
            const twtest::ScreenPoint moved{500 + (i % 10) * 17, 600 + (i % 7) * 13};
            client.warpPointer(kRest.x, kRest.y);
            const auto start = Clock::now();
            std::uniform_int_distribution<int> at(delay * 1000, (count - 1) * delay * 1000);
            const int moveUs = at(random);
            hand.moveAt(start + std::chrono::microseconds(moveUs), moved, i % 2 == 1);
            startRun(ClickTarget::kX, ClickTarget::kY, delay, count);
            pumpUntil([&] { return hand.done() && runEnded(); }, 60s, 5ms);
            const twtest::ScreenPoint now = client.pointer();
            (now == moved ? kept : now == kRest ? undone : other) += 1;
            if (std::getenv("TW_MOVES_DEBUG") && !(now == moved))
                std::fprintf(stderr, "delay %d: move at %d us, pointer at %d,%d\n", delay, moveUs,
                             now.x, now.y);
        }
        std::printf("%8d %8d %8d %8d %8d\n", delay, trials, kept, undone, other);
    }
}

void resize(const std::string& display, const char* size) {
    twtest::ChildOptions quiet;
    quiet.captureStderr = false;
    twtest::ChildProcess xrandr({"xrandr", "--fb", size}, {{"DISPLAY", display}}, quiet);
    xrandr.waitExit(10s);
}

void grows(twtest::XTestClient& client, ClickTarget& target, const std::string& display,
           int trials) {
    // The recorder spans 20..220; a screen 100 high puts its bottom edge across it.
    const twtest::ScreenPoint edge{ClickTarget::kX, 99};
    std::printf("\nA screen that grows (xrandr --fb 1024x100 to 1024x768) under a run aimed below "
                "its edge: clicks begun after xrandr ended\n");
    std::printf("%8s %8s %10s %10s %10s\n", "delay", "runs", "clicks", "at target", "at edge");
    for (const int delay : {1, 5, 20}) {
        const int count = std::max(40, 600 / delay);
        int after = 0, atTarget = 0, atEdge = 0;
        for (int i = 0; i < trials; ++i) {
            resize(display, "1024x100");
            client.warpPointer(kRest.x, kRest.y);
            target.recorder().clear();
            startRun(ClickTarget::kX, ClickTarget::kY, delay, count);
            pumpUntil([&] { return ClicksLeft < count / 4; }, 60s, 1ms);
            // Grown while the run goes on: xrandr runs beside the loop.
            twtest::ChildOptions quiet;
            quiet.captureStderr = false;
            twtest::ChildProcess xrandr({"xrandr", "--fb", "1024x768"}, {{"DISPLAY", display}},
                                        quiet);
            pumpUntil([&] { return !xrandr.running(); }, 10s, 1ms);
            const int left = ClicksLeft;
            pumpUntil(runEnded, 60s, 5ms);
            // A right click closes the batch: once it is in, every click of the run is.
            const twtest::ScreenPoint before = client.pointer();
            client.warpPointer(ClickTarget::kX, ClickTarget::kY);
            client.click(3);
            client.warpPointer(before.x, before.y);
            twtest::Recorder& recorder = target.recorder();
            twtest::waitFor(
                [&] {
                    return recorder.count(twtest::Event::ButtonUp) > 0 &&
                           !recorder.events(twtest::Event::ButtonDown).empty() &&
                           recorder.events(twtest::Event::ButtonDown).back().button_or_keycode == 3;
                },
                30s);
            int seenTarget = 0, seenEdge = 0;
            for (const twtest::Event& e : recorder.events(twtest::Event::ButtonDown)) {
                if (e.button_or_keycode != 1)
                    continue;
                if (e.xRoot == ClickTarget::kX && e.yRoot == ClickTarget::kY)
                    ++seenTarget;
                else if (e.xRoot == edge.x && e.yRoot == edge.y)
                    ++seenEdge;
            }
            // The clicks are in order: the edge's first, then the target's.
            after += left;
            atTarget += seenTarget;
            atEdge += std::max(0, left - seenTarget);
        }
        std::printf("%8d %8d %10d %10d %10d\n", delay, trials, after, atTarget, atEdge);
    }
    resize(display, "1024x768");
}

} // namespace

int main(int argc, char** argv) {
    // The user's thread has a connection of its own; Xlib is told before any connection opens.
    XInitThreads();
    int moveTrials = 20, growTrials = 5;
    if (!parseOptions(argc, argv,
                      {{"--moves", [&](const char* n) { moveTrials = std::atoi(n); }},
                       {"--grows", [&](const char* n) { growTrials = std::atoi(n); }}},
                      "[--moves N] [--grows N]"))
        return 2;
    twtest::XvfbServer server;
    server.setAsDisplay();
    twtest::XTestClient client(server.display());
    ClickTarget target(server.display(), client);
    InProcessTool tool(argv[0]);
    if (!pumpUntil([&] { return client.waitForWindow("Tapwright", 0ms) != 0; }, 10s))
        std::fprintf(stderr, "the main window was not mapped\n");
    moves(client, server.display(), moveTrials);
    grows(client, target, server.display(), growTrials);
    tool.end();
    return 0;
}
