// bench_process: the real tapwright binary under a private Xvfb: start-up (also beside an AT-SPI
// bus, with accessibility off and on), idle cost, memory, X connections, and a long run at delay
// 1 set up through the window as a user would.
//
//   bench_process [--figures PATH] [--starts N] [--idle-seconds S] [--long-clicks N]
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <X11/keysym.h>

#include "AtSpiSession.h"
#include "ChildProcess.h"
#include "ClickTarget.h"
#include "EventCost.h"
#include "Figures.h"
#include "Options.h"
#include "ProcFs.h"
#include "Stats.h"
#include "WaitFor.h"
#include "XvfbServer.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kTitle = "Tapwright";
// Client-area centres of the delay and repeat-count spin boxes (the form's fixed layout).
constexpr int kDelayBoxX = 190, kDelayBoxY = 71;
constexpr int kCountBoxX = 190, kCountBoxY = 101;
// Start-up work (first expose, fonts) that may trail the map is not idle cost.
constexpr auto kSettle = 1s;
// How long a focused text field's cursor blinks without input.
constexpr auto kBlinkLimit = 10s;
constexpr std::size_t kSampledClicks = 500;
constexpr int kBesideEvents = 1000;
// A run that has made no click for this long has ended short of its count.
constexpr auto kStall = 3s;

// Watches the root window for top-level windows being mapped, on a connection of its own whose
// queue nothing else drains. Without a window manager the tool's window is a child of the root.
class MapWatch {
public:
    explicit MapWatch(const std::string& display) : client_(display) {
        XSelectInput(client_.display(), client_.root(), SubstructureNotifyMask);
        XSync(client_.display(), True);
    }

    // The first window named title mapped since the last call; 0 when the deadline passes.
    Window waitMapped(const std::string& title, std::chrono::milliseconds deadline) {
        Display* d = client_.display();
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (true) {
            while (XPending(d) > 0) {
                XEvent ev;
                XNextEvent(d, &ev);
                if (ev.type == MapNotify && client_.windowName(ev.xmap.window) == title)
                    return ev.xmap.window;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left <= 0ms)
                return 0;
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            ::poll(&p, 1, int(left.count()));
        }
    }

    // Forgets what was mapped before now.
    void reset() { XSync(client_.display(), True); }

private:
    twtest::XTestClient client_;
};

struct CpuTime {
    double statSeconds = 0;  // utime + stime, in clock ticks' resolution
    double schedSeconds = 0; // summed over threads, nanosecond resolution
};

CpuTime cpuTime(pid_t pid) {
    const auto stat = twtest::procStat(pid);
    return {stat ? stat->cpuSeconds : 0.0, twtest::allThreadsCpuSeconds(pid)};
}

// VmRSS in MiB; 0 when unreadable.
double residentMiB(pid_t pid) {
    return static_cast<double>(std::max(0L, twtest::residentKb(pid))) / 1024.0;
}

class ProcessBench {
public:
    ProcessBench(Figures& figures, twtest::XvfbServer& server)
        : figures_(figures), display_(server.display()), client_(display_), watch_(display_),
          target_(display_, client_) {
        client_.warpPointer(ClickTarget::kHomeX, ClickTarget::kHomeY);
    }

    std::unique_ptr<twtest::ChildProcess> start(std::map<std::string, std::string> env = {}) {
        twtest::ChildOptions options;
        options.captureStdout = false;
        env["DISPLAY"] = display_;
        return std::make_unique<twtest::ChildProcess>(std::vector<std::string>{TAPWRIGHT_BINARY},
                                                      env, options);
    }

    void close(twtest::ChildProcess& tool, Window window) {
        client_.sendDeleteWindow(window);
        if (!tool.waitExit(10s) || tool.exitStatus() != 0)
            std::fprintf(stderr, "tapwright ended with status %d: %s\n", tool.exitStatus(),
                         tool.stderrText().c_str());
    }

    // Process start (fork) to the main window's MapNotify, in the environment env.
    void startUp(int runs, const std::string& section,
                 const std::map<std::string, std::string>& env = {}) {
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i) {
            watch_.reset();
            const uint64_t startUs = monoUs();
            auto tool = start(env);
            const Window window = watch_.waitMapped(kTitle, 10s);
            const uint64_t mappedUs = monoUs();
            if (!window) {
                std::fprintf(stderr, "start %d: no window mapped\n", i);
                continue;
            }
            ms.push_back(double(mappedUs - startUs) / 1000.0);
            close(*tool, window);
        }
        figures_.add(section, "runs", "tapwright", double(ms.size()), "");
        figures_.add(section, "median", "tapwright", percentile(ms, 50), "ms");
        figures_.add(section, "min", "tapwright", percentile(ms, 0), "ms");
        figures_.add(section, "max", "tapwright", percentile(ms, 100), "ms");
    }

    // Beside a desktop's AT-SPI bus: with accessibility off the tool only asks the bus; with it
    // on (as a screen reader sets it) it loads gail and atk-bridge and registers with the bus.
    void startUpBesideAtSpi(int runs) {
        AtSpiSession session(display_);
        session.setEnabled(false);
        startUp(runs, "start-up, AT-SPI off", session.environment());
        session.setEnabled(true);
        startUp(runs, "start-up, AT-SPI bridge", session.environment());
    }

    // One instance: idle for a while, then set up through its window and run long at delay 1.
    void lifetime(int idleSeconds, int longClicks) {
        const int baseClients = client_.clientCount();
        watch_.reset();
        auto tool = start();
        const Window window = watch_.waitMapped(kTitle, 10s);
        if (!window) {
            std::fprintf(stderr, "no window mapped\n");
            return;
        }
        const pid_t pid = tool->pid();
        std::this_thread::sleep_for(kSettle);

        idleCpu(pid, idleSeconds, "idle " + std::to_string(idleSeconds) + " s");
        // Focused, as after typing the settings: the X field's text cursor blinks for 10 s,
        // then stays lit; once while it blinks, once after.
        XSetInputFocus(client_.display(), window, RevertToPointerRoot, CurrentTime);
        client_.sync();
        const auto focusedAt = std::chrono::steady_clock::now();
        idleCpu(pid, idleSeconds, "idle " + std::to_string(idleSeconds) + " s, blinking");
        std::this_thread::sleep_until(focusedAt + kBlinkLimit + kSettle);
        idleCpu(pid, idleSeconds, "idle " + std::to_string(idleSeconds) + " s, focused");
        const double idleRss = residentMiB(pid);
        figures_.add("memory", "RSS idle", "tapwright", idleRss, "MiB");
        figures_.add("X clients", "held idle", "tapwright",
                     double(client_.clientCount() - baseClients), "");

        setUpRun(window, 1, longClicks);
        const double eventBeforeUs =
            ownConnectionEventUs(kBesideEvents, ClickTarget::kHomeX, ClickTarget::kHomeY);
        // F11 takes the pointer position as the target, and F2 in the same poll starts the run.
        client_.warpPointer(ClickTarget::kX, ClickTarget::kY);
        client_.pressKey(XK_F11);
        client_.pressKey(XK_F2);
        twtest::Recorder& recorder = target_.recorder();
        twtest::waitFor([&] { return recorder.count(twtest::Event::ButtonDown) > 0; }, 10s, 1ms);
        client_.releaseKey(XK_F2);
        client_.releaseKey(XK_F11);

        // The per-event connections live for a fraction of a millisecond: sample the server's
        // client list often over the first clicks, then look in rarely, so that watching does
        // not slow the rest of the run.
        int maxClients = 0;
        std::size_t seen = 0;
        auto lastClick = std::chrono::steady_clock::now();
        const auto runEnded = [&](bool sample) {
            const std::size_t now = recorder.count(twtest::Event::ButtonDown);
            if (sample)
                maxClients = std::max(maxClients, client_.clientCount() - baseClients);
            if (now != seen) {
                seen = now;
                lastClick = std::chrono::steady_clock::now();
            }
            return now >= std::size_t(longClicks) ||
                   std::chrono::steady_clock::now() - lastClick > kStall;
        };
        const auto budget = std::chrono::seconds(10 + longClicks / 50);
        twtest::waitFor([&] { return seen >= kSampledClicks || runEnded(true); }, budget, 1ms);
        twtest::waitFor([&] { return runEnded(false); }, budget, 50ms);
        const PeriodStats run = periodStats(target_.collectPresses(), 1);
        const std::string section = "1 ms x " + std::to_string(longClicks) + " (binary)";
        figures_.add(section, "clicks", "tapwright", double(run.clicks), "");
        figures_.add(section, "clicks/s", "tapwright", run.clicksPerSecond, "1/s");
        const double eventUs =
            (eventBeforeUs +
             ownConnectionEventUs(kBesideEvents, ClickTarget::kHomeX, ClickTarget::kHomeY)) /
            2;
        figures_.add(section, "one event, beside the run", "tapwright", eventUs, "us");
        figures_.add(section, "share of the rate floor", "tapwright",
                     100.0 * run.clicksPerSecond * 4 * eventUs / 1e6, "%");
        figures_.add("X clients", "held during a run (max)", "tapwright", double(maxClients), "");
        figures_.add("memory", "RSS after the run", "tapwright", residentMiB(pid), "MiB");
        figures_.add("memory", "RSS growth", "tapwright", residentMiB(pid) - idleRss, "MiB");
        close(*tool, window);
    }

private:
    void idleCpu(pid_t pid, int seconds, const std::string& section) {
        const CpuTime before = cpuTime(pid);
        const auto from = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const CpuTime after = cpuTime(pid);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        figures_.add(section, "CPU (utime+stime)", "tapwright",
                     100.0 * (after.statSeconds - before.statSeconds) / wall, "% of a core");
        figures_.add(section, "CPU (schedstat)", "tapwright",
                     100.0 * (after.schedSeconds - before.schedSeconds) / wall, "% of a core");
    }

    // Types the delay and the count into their spin boxes. The window gets the focus as a
    // window manager would give it; a click on a box puts the text cursor there.
    void setUpRun(Window window, int delayMs, int clicks) {
        const auto rect = client_.windowGeometry(window);
        if (!rect)
            return;
        XSetInputFocus(client_.display(), window, RevertToPointerRoot, CurrentTime);
        client_.sync();
        typeInto(rect->x + kDelayBoxX, rect->y + kDelayBoxY, std::to_string(delayMs));
        typeInto(rect->x + kCountBoxX, rect->y + kCountBoxY, std::to_string(clicks));
        client_.warpPointer(ClickTarget::kHomeX, ClickTarget::kHomeY);
    }

    void typeInto(int x, int y, const std::string& digits) {
        client_.warpPointer(x, y);
        client_.click(1);
        client_.tapKey(XK_End);
        for (int i = 0; i < 12; ++i)
            client_.tapKey(XK_BackSpace);
        for (char c : digits)
            client_.tapKey(XK_0 + (c - '0'));
        client_.tapKey(XK_Tab);
    }

    Figures& figures_;
    std::string display_;
    twtest::XTestClient client_;
    MapWatch watch_;
    ClickTarget target_;
};

} // namespace

int main(int argc, char** argv) {
    Figures figures(argc, argv);
    int starts = 10, idleSeconds = 10, longClicks = 10000;
    if (!parseOptions(argc, argv,
                      {{"--starts", [&](const char* n) { starts = std::atoi(n); }},
                       {"--idle-seconds", [&](const char* s) { idleSeconds = std::atoi(s); }},
                       {"--long-clicks", [&](const char* n) { longClicks = std::atoi(n); }}},
                      "[--starts N] [--idle-seconds S] [--long-clicks N]"))
        return 2;
    twtest::XvfbServer server;
    // For the events this process times itself; the tool gets DISPLAY in its own environment.
    server.setAsDisplay();
    printContext("bench_process", server.display());
    ProcessBench bench(figures, server);
    bench.startUp(starts, "start-up");
    bench.startUpBesideAtSpi(starts);
    bench.lifetime(idleSeconds, longClicks);
    return 0;
}
