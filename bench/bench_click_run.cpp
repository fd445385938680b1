// bench_click_run: period accuracy, highest rate and F2 reaction of the click run, beside xdotool.
//
// The main window runs in this process on a private Xvfb, shown, with its poll timer running, and
// is driven through its controls as the user would fill them. A recorder window (its own process)
// sits at the target and stamps every press on arrival; xdotool then clicks the same recorder in
// the same run. F2 is pressed through XTest from this process's own connection, like a keyboard.
//
// The tool's runs start with F2, the pointer elsewhere; those at 1 and 20 ms start again with a
// click on Start, the pointer left resting on it, so that every click leaves Start and comes back.
//
//   bench_click_run [--figures PATH] [--only period|rate|mouse|xdotool|f2|poll]...
//                   [--rate-clicks N]
// Without --only it runs everything; with it, only the parts named (xdotool: beside the period
// and rate runs that are named too; mouse: the mouse-started runs at 1 and 20 ms).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <X11/keysym.h>
#include <glib.h>

#include "ChildProcess.h"
#include "ClickTarget.h"
#include "EventCost.h"
#include "Figures.h"
#include "GlibSource.h"
#include "GuiLoop.h"
#include "InProcessTool.h"
#include "Options.h"
#include "ProcFs.h"
#include "Stats.h"
#include "SyntheticInput.h"
#include "TimedMouseInput.h"
#include "Unit1.h"
#include "XvfbServer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kReactionTrials = 20;
constexpr int kPollCalls = 2000;
constexpr int kBesideEvents = 1000;
// Runs at the highest rate, of which the median is reported.
constexpr int kRateRuns = 3;
// Longer than one poll period, so each F2 press lands at a fresh phase of the poll.
constexpr int kPhaseSpreadMs = 100;
// A press this much behind its place in the schedule counts as late.
constexpr double kLateMs = 1.0;

// CPU time of a process's main thread, nanosecond resolution.
double cpuUs(pid_t pid) {
    return twtest::mainThreadCpuSeconds(pid) * 1e6;
}

std::string sectionName(int delayMs, int clicks) {
    return std::to_string(delayMs) + " ms x " + std::to_string(clicks);
}

// Lets the tool run idle for a while (its poll included); a spread of start phases, not a wait.
int markDue(void* flag) noexcept {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
}

void runIdleFor(Clock::duration duration) {
    bool due = false;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    const GlibSource source = GlibSource::timeout(static_cast<unsigned>(ms), &markDue, &due);
    pumpUntil([&] { return due; }, duration + 1s);
}

class ClickRunBench {
public:
    ClickRunBench(Figures& figures, twtest::XTestClient& client, ClickTarget& target,
                  const twtest::XvfbServer& server)
        : figures_(figures), client_(client), target_(target), display_(server.display()),
          serverPid_(server.pid()) {}

    void setUp(int delayMs, int clicks) {
        Form1->Edit_X->SetText(std::to_string(ClickTarget::kX));
        Form1->Edit_Y->SetText(std::to_string(ClickTarget::kY));
        Form1->SpinEdit1->SetValue(delayMs);
        Form1->SpinEdit2->SetValue(clicks);
    }

    // How a run is started. F2: the hotkey, pressed until the poll has seen it, the pointer
    // elsewhere. Mouse: a click on Start through the server, the pointer left resting on it.
    enum class Start { F2, Mouse };

    // CPU per click too: the GUI thread runs the whole click, and the X server serves it.
    PeriodStats toolRun(int delayMs, int clicks, Start how, double& toolCpuUs,
                        double& serverCpuUs) {
        client_.warpPointer(ClickTarget::kHomeX, ClickTarget::kHomeY);
        setUp(delayMs, clicks);
        if (how == Start::Mouse) {
            const TPoint onStart = Form1->Button1->ClientToScreen(
                {Form1->Button1->Width() / 2, Form1->Button1->Height() / 2});
            client_.warpPointer(onStart.X, onStart.Y);
            // The hover shows before the press, as it would under a hand.
            runIdleFor(50ms);
        }
        const double toolFrom = cpuUs(::getpid()), serverFrom = cpuUs(serverPid_);
        start(how);
        const auto budget = std::chrono::milliseconds(int64_t(delayMs) * (clicks + 1) * 3) + 30s;
        if (!pumpUntil([] { return !Form1->Timer2->Enabled(); }, budget))
            std::fprintf(stderr, "the run did not end within %lld s\n",
                         static_cast<long long>(budget / 1s));
        toolCpuUs = (cpuUs(::getpid()) - toolFrom) / clicks;
        serverCpuUs = (cpuUs(serverPid_) - serverFrom) / clicks;
        lastArrivedUs_ = target_.collectPresses();
        return periodStats(lastArrivedUs_, delayMs);
    }

    void start(Start how) {
        const auto running = [] { return Form1->Timer2->Enabled(); };
        switch (how) {
        case Start::F2:
            client_.pressKey(XK_F2);
            // Up well before the next poll, which would otherwise stop the run again.
            pumpUntil(running, 5s);
            client_.releaseKey(XK_F2);
            break;
        case Start::Mouse:
            client_.click(1);
            pumpUntil(running, 5s);
            break;
        }
    }

    // Another clicker's run as a process of its own, from the pointer at home: the presses'
    // timing and the X server's CPU per click. False when it could not be started, or when
    // `mustSucceed` and it did not end well.
    bool clickerRun(const std::vector<std::string>& argv, const char* remedy, bool mustSucceed,
                    int delayMs, int clicks, PeriodStats& stats, double& serverCpuUs) {
        client_.warpPointer(ClickTarget::kHomeX, ClickTarget::kHomeY);
        const double serverFrom = cpuUs(serverPid_);
        try {
            twtest::ChildProcess clicker(argv, {{"DISPLAY", display_}});
            const auto budget =
                std::chrono::milliseconds(int64_t(delayMs) * (clicks + 1) * 3) + 30s;
            const bool ended =
                clicker.waitExit(std::chrono::duration_cast<std::chrono::milliseconds>(budget));
            if (!ended)
                std::fprintf(stderr, "%s did not end in time\n", argv[0].c_str());
            if (mustSucceed && (!ended || clicker.exitStatus() != 0)) {
                std::fprintf(stderr, "%s failed: %s\n", argv[0].c_str(),
                             clicker.stderrText().c_str());
                return false;
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s not run (%s)%s\n", argv[0].c_str(), e.what(), remedy);
            return false;
        }
        serverCpuUs = (cpuUs(serverPid_) - serverFrom) / clicks;
        stats = periodStats(target_.collectPresses(), delayMs);
        return true;
    }

    // xdotool clicks with the pointer at the target and sleeps the delay after each click.
    bool xdotoolRun(int delayMs, int clicks, PeriodStats& stats, double& serverCpuUs) {
        return clickerRun({"xdotool", "mousemove", std::to_string(ClickTarget::kX),
                           std::to_string(ClickTarget::kY), "click", "--repeat",
                           std::to_string(clicks), "--delay", std::to_string(delayMs), "1"},
                          "; install the xdotool package", false, delayMs, clicks, stats,
                          serverCpuUs);
    }

    // The reference clicker (each event on a connection of its own, each press once the server
    // reports the button up) in the same scene: the X server's CPU per click that the same
    // design costs with nothing else of the tool's.
    bool referenceRun(int delayMs, int clicks, PeriodStats& stats, double& serverCpuUs) {
        return clickerRun({TW_REFERENCE_CLICKER, std::to_string(ClickTarget::kX),
                           std::to_string(ClickTarget::kY), std::to_string(delayMs),
                           std::to_string(clicks)},
                          "", true, delayMs, clicks, stats, serverCpuUs);
    }

    // rate: a run at the highest rate, where the schedule is out of reach and the period
    // figures after the first click say nothing new.
    void report(const std::string& section, const std::string& subject, const PeriodStats& s,
                bool rate) {
        figures_.add(section, "clicks", subject, double(s.clicks), "");
        figures_.add(section, "mean period", subject, s.meanPeriodMs, "ms");
        figures_.add(section, "drift", subject, s.driftMs, "ms");
        figures_.add(section, "p50 |interval - D|", subject, s.p50DevMs, "ms");
        figures_.add(section, "p99 |interval - D|", subject, s.p99DevMs, "ms");
        figures_.add(section, "max |interval - D|", subject, s.maxDevMs, "ms");
        figures_.add(section, "clicks/s", subject, s.clicksPerSecond, "1/s");
        if (!rate) {
            figures_.add(section, "drift from the 2nd click", subject, s.driftFromSecondMs, "ms");
            figures_.add(section, "p99 |interval - D| from 2nd", subject, s.p99DevFromSecondMs,
                         "ms");
        }
    }

    struct ToolRun {
        PeriodStats stats;
        double toolCpuUs = 0, serverCpuUs = 0;
        double eventUs = 0; // one own-connection event beside the run; 0 when not timed
        double sharePercent = 0;
    };

    // With beside, the run is put beside the rate that four own-connection events per click
    // allow, timed just before and after it.
    ToolRun timedToolRun(int delayMs, int clicks, Start how, bool beside) {
        ToolRun run;
        const auto oneEvent = [] {
            return ownConnectionEventUs(kBesideEvents, ClickTarget::kHomeX, ClickTarget::kHomeY);
        };
        const double before = beside ? oneEvent() : 0;
        run.stats = toolRun(delayMs, clicks, how, run.toolCpuUs, run.serverCpuUs);
        if (beside) {
            run.eventUs = (before + oneEvent()) / 2;
            run.sharePercent = 100.0 * run.stats.clicksPerSecond * 4 * run.eventUs / 1e6;
        }
        return run;
    }

    // What a section measured, for the mouse-started run beside it.
    struct Measured {
        double clicksPerSecond = 0;
        double xdotoolServerCpuUs = 0; // 0 when xdotool did not run
    };

    // `count` timed runs, lowest `key` first: the median is the one in the middle.
    template <class Key>
    std::vector<ToolRun> sortedRuns(int count, int delayMs, int clicks, Start how, bool beside,
                                    Key key) {
        std::vector<ToolRun> runs;
        runs.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            runs.push_back(timedToolRun(delayMs, clicks, how, beside));
        std::sort(runs.begin(), runs.end(),
                  [&](const ToolRun& a, const ToolRun& b) { return key(a) < key(b); });
        return runs;
    }

    // With rateShare, the run is made kRateRuns times, each beside its own event timing, and
    // the run with the median share is reported: the load of a shared machine moves between a
    // run and the events timed beside it, and one pair alone can be off by several per cent.
    Measured period(int delayMs, int clicks, bool withXdotool, bool rateShare = false) {
        const std::string section = sectionName(delayMs, clicks);
        const std::vector<ToolRun> runs =
            rateShare ? sortedRuns(kRateRuns, delayMs, clicks, Start::F2, true,
                                   [](const ToolRun& run) { return run.sharePercent; })
                      : std::vector<ToolRun>{eventsTimedRun(delayMs, clicks, section)};
        const ToolRun& tool = runs[runs.size() / 2];
        report(section, "tapwright", tool.stats, rateShare);
        if (rateShare) {
            figures_.add(section, "one event, beside the run", "tapwright", tool.eventUs, "us");
            figures_.add(section, "share of the rate floor", "tapwright", tool.sharePercent, "%");
            figures_.add(section, "share, lowest of the runs", "tapwright",
                         runs.front().sharePercent, "%");
            figures_.add(section, "share, highest of the runs", "tapwright",
                         runs.back().sharePercent, "%");
        }
        figures_.add(section, "CPU per click, clicker", "tapwright", tool.toolCpuUs, "us");
        figures_.add(section, "CPU per click, X server", "tapwright", tool.serverCpuUs, "us");
        Measured measured{tool.stats.clicksPerSecond, 0};
        PeriodStats other;
        double serverCpu = 0;
        if (withXdotool && xdotoolRun(delayMs, clicks, other, serverCpu)) {
            report(section, "xdotool", other, rateShare);
            figures_.add(section, "CPU per click, X server", "xdotool", serverCpu, "us");
            measured.xdotoolServerCpuUs = serverCpu;
            if (serverCpu > 0)
                figures_.add(section, "X server CPU, x xdotool's", "tapwright",
                             tool.serverCpuUs / serverCpu, "x");
            if (rateShare && other.clicksPerSecond > 0)
                figures_.add(section, "clicks/s, x xdotool's", "tapwright",
                             tool.stats.clicksPerSecond / other.clicksPerSecond, "x");
        }
        if (rateShare && referenceRun(delayMs, clicks, other, serverCpu)) {
            figures_.add(section, "clicks/s", "reference", other.clicksPerSecond, "1/s");
            figures_.add(section, "CPU per click, X server", "reference", serverCpu, "us");
            if (serverCpu > 0)
                figures_.add(section, "X server CPU, x reference's", "tapwright",
                             tool.serverCpuUs / serverCpu, "x");
        }
        return measured;
    }

    // A run whose events are timed one by one: of its late presses, how many lost their time
    // in the events (connections and the event passes after them) rather than in a late tick.
    ToolRun eventsTimedRun(int delayMs, int clicks, const std::string& section) {
        auto timed = std::make_unique<TimedMouseInput>();
        TimedMouseInput& events = *timed;
        std::unique_ptr<TMouseInput> own = std::exchange(GlobalMouseInput, std::move(timed));
        ToolRun run = timedToolRun(delayMs, clicks, Start::F2, false);
        std::vector<uint64_t> startedUs, pressSentUs;
        events.clicks(startedUs, pressSentUs);
        GlobalMouseInput = std::move(own);
        const LateClicks late =
            lateClicks(lastArrivedUs_, startedUs, pressSentUs, delayMs, kLateMs);
        figures_.add(section, "presses over 1 ms late", "tapwright", double(late.late), "");
        figures_.add(section, "of them, late in the events", "tapwright", double(late.lateInEvents),
                     "");
        figures_.add(section, "first event to press sent, p50", "tapwright", late.p50EventsMs,
                     "ms");
        figures_.add(section, "first event to press sent, p99", "tapwright", late.p99EventsMs,
                     "ms");
        return run;
    }

    // The run started by a click on Start, beside the F2-started section of the same delay and
    // count: the run with the median rate of kRateRuns.
    void mouseStarted(int delayMs, int clicks, const Measured& beside) {
        const std::string section = sectionName(delayMs, clicks) + ", on Start";
        const std::vector<ToolRun> runs =
            sortedRuns(kRateRuns, delayMs, clicks, Start::Mouse, false,
                       [](const ToolRun& run) { return run.stats.clicksPerSecond; });
        const ToolRun& tool = runs[runs.size() / 2];
        figures_.add(section, "clicks", "tapwright", double(tool.stats.clicks), "");
        figures_.add(section, "clicks/s", "tapwright", tool.stats.clicksPerSecond, "1/s");
        figures_.add(section, "p99 |interval - D|", "tapwright", tool.stats.p99DevMs, "ms");
        if (beside.clicksPerSecond > 0)
            figures_.add(section, "share of the F2 rate", "tapwright",
                         100.0 * tool.stats.clicksPerSecond / beside.clicksPerSecond, "%");
        figures_.add(section, "CPU per click, clicker", "tapwright", tool.toolCpuUs, "us");
        figures_.add(section, "CPU per click, X server", "tapwright", tool.serverCpuUs, "us");
        if (beside.xdotoolServerCpuUs > 0)
            figures_.add(section, "X server CPU, x xdotool's", "tapwright",
                         tool.serverCpuUs / beside.xdotoolServerCpuUs, "x");
    }

    // F2 down to the first press at the recorder, with delay 1 and one click per run. The key
    // is released once the click is made.
    void reaction() {
        setUp(1, 1);
        client_.warpPointer(ClickTarget::kHomeX, ClickTarget::kHomeY);
        std::mt19937 phase(8);
        std::uniform_int_distribution<int> spreadMs(0, kPhaseSpreadMs);
        std::vector<double> reactionsMs;
        for (int trial = 0; trial < kReactionTrials; ++trial) {
            runIdleFor(std::chrono::milliseconds(spreadMs(phase)));
            const uint64_t downUs = monoUs();
            client_.pressKey(XK_F2);
            const bool clicked =
                pumpUntil([] { return Form1->Timer2->Enabled() && ClicksLeft == 0; }, 5s);
            client_.releaseKey(XK_F2);
            // F2 acts on a poll that saw it up before: the next trial's press must find one.
            pumpUntil([] { return !Form1->Timer2->Enabled() && !F2WasDown; }, 5s);
            const std::vector<uint64_t> presses = target_.collectPresses();
            if (!clicked || presses.size() != 1) {
                std::fprintf(stderr, "F2 trial %d: %zu click(s) seen\n", trial, presses.size());
                continue;
            }
            reactionsMs.push_back(double(presses.front() - downUs) / 1000.0);
        }
        figures_.add("F2 reaction", "trials", "tapwright", double(reactionsMs.size()), "");
        figures_.add("F2 reaction", "median", "tapwright", percentile(reactionsMs, 50), "ms");
        figures_.add("F2 reaction", "p90", "tapwright", percentile(reactionsMs, 90), "ms");
        figures_.add("F2 reaction", "max", "tapwright", percentile(reactionsMs, 100), "ms");
    }

    // One hotkey poll with no key down: the key map and the pointer, one round trip each.
    void idlePoll() {
        std::vector<double> us;
        for (int i = 0; i < kPollCalls; ++i) {
            const uint64_t start = monoUs();
            Form1->Timer1Timer(Form1);
            us.push_back(double(monoUs() - start));
        }
        figures_.add("idle poll", "median", "tapwright", percentile(us, 50), "us");
        figures_.add("idle poll", "p99", "tapwright", percentile(us, 99), "us");
    }

private:
    Figures& figures_;
    std::vector<uint64_t> lastArrivedUs_; // the presses of the last tool run
    twtest::XTestClient& client_;
    ClickTarget& target_;
    std::string display_;
    pid_t serverPid_;
};

} // namespace

int main(int argc, char** argv) {
    Figures figures(argc, argv);
    Parts parts;
    int rateClicks = 1000;
    if (!parseOptions(argc, argv,
                      {{"--only", parts.onlyOption()},
                       {"--rate-clicks", [&](const char* n) { rateClicks = std::atoi(n); }}},
                      "[--only period|rate|mouse|xdotool|f2|poll]... [--rate-clicks N]"))
        return 2;

    twtest::XvfbServer server;
    server.setAsDisplay();
    printContext("bench_click_run", server.display());
    twtest::XTestClient client(server.display());
    ClickTarget target(server.display(), client);

    InProcessTool tool(argv[0]);
    if (!pumpUntil([&] { return client.waitForWindow("Tapwright", 0ms) != 0; }, 10s))
        std::fprintf(stderr, "the main window was not mapped\n");

    ClickRunBench bench(figures, client, target, server);
    const bool xdotool = parts.wanted("xdotool");
    const bool mouse = parts.wanted("mouse");
    if (parts.wanted("period") || mouse) {
        const auto at20 = bench.period(20, 200, xdotool);
        if (mouse)
            bench.mouseStarted(20, 200, at20);
    }
    if (parts.wanted("period"))
        bench.period(50, 100, xdotool);
    if (parts.wanted("rate") || mouse) {
        const auto at1 = bench.period(1, rateClicks, xdotool, true);
        if (mouse)
            bench.mouseStarted(1, rateClicks, at1);
    }
    if (parts.wanted("f2"))
        bench.reaction();
    if (parts.wanted("poll"))
        bench.idlePoll();
    tool.end();
    return 0;
}
