// bench_release_signal: how soon a clicker learns that a window manager's synchronous grab has
// let its last release through, and what each way of learning it costs.
//
// A private Xvfb and a recorder window that grabs the button synchronously and lets each press
// through only after --hold MS, as a window manager's frame does. For each way, N clicks are
// sent on a kept connection, and the clicker waits until it learns that the release is through:
//   poll 1 ms  XQueryPointer every millisecond until button 1 is up (a retry timer's way);
//   busy poll  XQueryPointer with no pause (the reference clicker's way);
//   XI2 raw    the master pointer's XI2 RawButtonRelease on the root window, waited for in poll();
// and then two whole clickers: the reference clicker (busy poll, each event on an Xlib connection
// of its own) and the tool itself, in this process, at its delay.
// "late" is the time from the recorder's receipt of the release to the moment the clicker knew
// (below 0: the clicker knew first); the CPU figures are per click, for the clicker and for the
// X server. The XI2 raw release of the master pointer comes as soon as the release is sent, not
// when the grab lets it through: a press sent on it is lost, as "releases seen" shows.
//
//   bench_release_signal [--figures PATH] [--hold MS] [--clicks N] [--delay MS]
// --delay is the tool's delay (1 unless given); the reference clicks as fast as it can.
#include <poll.h>
#include <sys/resource.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Figures.h"
#include "GuiLoop.h"
#include "InProcessTool.h"
#include "ProcFs.h"
#include "Recorder.h"
#include "Stats.h"
#include "TestXlib.h"
#include "XTestClient.h"
#include "XvfbServer.h"

// After TestXlib.h, which takes Xlib in after gtest.
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include "Unit1.h"

namespace {

uint64_t monoUs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

double selfCpuUs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

bool buttonUp(Display* display, int& queries) {
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    ++queries;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &mask);
    return !(mask & Button1Mask);
}

// The master pointer's raw releases, on a connection of their own.
class RawReleases {
public:
    explicit RawReleases(const std::string& name) : display_(XOpenDisplay(name.c_str())) {
        int event = 0, error = 0, major = 2, minor = 2;
        if (!display_ || !XQueryExtension(display_, "XInputExtension", &opcode_, &event, &error) ||
            XIQueryVersion(display_, &major, &minor) != Success) {
            std::fprintf(stderr, "bench_release_signal: no XInput 2\n");
            std::exit(1);
        }
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
        XISetMask(bits, XI_RawButtonRelease);
        XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
        XSync(display_, False);
    }
    RawReleases(const RawReleases&) = delete;
    RawReleases& operator=(const RawReleases&) = delete;
    ~RawReleases() { XCloseDisplay(display_); }

    // Waits for the next left-button release of a master device.
    void wait() {
        while (true) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                XGenericEventCookie& cookie = event.xcookie;
                if (cookie.type != GenericEvent || cookie.extension != opcode_ ||
                    !XGetEventData(display_, &cookie))
                    continue;
                const bool release = static_cast<const XIRawEvent*>(cookie.data)->detail == 1;
                XFreeEventData(display_, &cookie);
                if (release)
                    return;
            }
            pollfd p{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&p, 1, 1000);
        }
    }

private:
    Display* display_;
    int opcode_ = 0;
};

// One button event on a connection of its own, as the tool sends it.
void sendButtonAlone(const std::string& display, bool press) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return;
    XTestFakeButtonEvent(d, 1, press ? True : False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
}

// From the first press to the last release the recorder saw, in clicks per second.
double clickRate(twtest::Recorder& recorder, std::size_t clicks) {
    recorder.waitForCount(twtest::Event::ButtonUp, clicks);
    const std::vector<twtest::Event> presses = recorder.events(twtest::Event::ButtonDown);
    const std::vector<twtest::Event> releases = recorder.events(twtest::Event::ButtonUp);
    if (presses.empty() || releases.size() < clicks)
        return 0;
    const double us = static_cast<double>(releases[clicks - 1].timeUs - presses.front().timeUs);
    return static_cast<double>(clicks) / (us / 1e6);
}

// The X server's CPU time so far in microseconds; not a number once it is gone.
double serverCpuUs(pid_t pid) {
    const auto stat = twtest::procStat(pid);
    return stat ? stat->cpuSeconds * 1e6 : std::nan("");
}

} // namespace

int main(int argc, char** argv) {
    Figures figures(argc, argv);
    int holdMs = 2;
    int clicks = 300;
    int delayMs = 1;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--hold") && i + 1 < argc)
            holdMs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--clicks") && i + 1 < argc)
            clicks = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--delay") && i + 1 < argc)
            delayMs = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: bench_release_signal [--figures PATH] [--hold MS] "
                                 "[--clicks N] [--delay MS]\n");
            return 2;
        }
    }
    twtest::XvfbServer server;
    printContext("bench_release_signal", server.display());
    twtest::RecorderOptions options;
    options.holdPressMs = holdMs;
    twtest::Recorder recorder(server.display(), 0, 0, 400, 400, options);
    if (!recorder.waitReady()) {
        std::fprintf(stderr, "bench_release_signal: no recorder\n%s", recorder.describe().c_str());
        return 1;
    }
    twtest::XTestClient x(server.display());
    x.warpPointer(200, 200);
    Display* queries = XOpenDisplay(server.display().c_str());
    RawReleases raw(server.display());

    struct Way {
        const char* name;
        std::function<void(int&)> wait;
    };
    const std::vector<Way> ways = {
        {"poll 1 ms",
         [&](int& n) {
             while (!buttonUp(queries, n)) {
                 const timespec ms{0, 1000000};
                 nanosleep(&ms, nullptr);
             }
         }},
        {"busy poll",
         [&](int& n) {
             while (!buttonUp(queries, n)) {
             }
         }},
        {"XI2 raw", [&](int&) { raw.wait(); }},
    };
    const std::string section =
        "hold " + std::to_string(holdMs) + " ms x " + std::to_string(clicks);
    for (const Way& way : ways) {
        recorder.clear();
        std::vector<uint64_t> knownUs;
        int totalQueries = 0;
        const double cpuBefore = selfCpuUs();
        const double serverBefore = serverCpuUs(server.pid());
        const uint64_t startUs = monoUs();
        for (int i = 0; i < clicks; ++i) {
            x.pressButton(1);
            x.releaseButton(1);
            way.wait(totalQueries);
            knownUs.push_back(monoUs());
        }
        const double seconds = static_cast<double>(monoUs() - startUs) / 1e6;
        const double cpuUs = selfCpuUs() - cpuBefore;
        const double serverUs = serverCpuUs(server.pid()) - serverBefore;
        recorder.waitForCount(twtest::Event::ButtonUp, static_cast<std::size_t>(clicks));
        const std::vector<twtest::Event> releases = recorder.events(twtest::Event::ButtonUp);
        std::vector<double> lateUs;
        for (std::size_t i = 0; i < releases.size() && i < knownUs.size(); ++i)
            lateUs.push_back(static_cast<double>(knownUs[i]) -
                             static_cast<double>(releases[i].timeUs));
        figures.add(section, "releases seen by the window", way.name,
                    static_cast<double>(releases.size()), "");
        figures.add(section, "clicks per second", way.name, clicks / seconds, "1/s");
        figures.add(section, "late, p50", way.name, percentile(lateUs, 50), "us");
        figures.add(section, "late, p99", way.name, percentile(lateUs, 99), "us");
        figures.add(section, "earliest", way.name, percentile(lateUs, 0), "us");
        figures.add(section, "queries per click", way.name,
                    static_cast<double>(totalQueries) / clicks, "");
        figures.add(section, "CPU per click, clicker", way.name, cpuUs / clicks, "us");
        figures.add(section, "CPU per click, X server", way.name, serverUs / clicks, "us");
    }

    const std::string run = section + ", delay " + std::to_string(delayMs);
    recorder.clear();
    for (int i = 0; i < clicks; ++i) {
        sendButtonAlone(server.display(), true);
        sendButtonAlone(server.display(), false);
        int n = 0;
        while (!buttonUp(queries, n)) {
        }
    }
    const double reference = clickRate(recorder, static_cast<std::size_t>(clicks));
    figures.add(run, "clicks per second", "reference", reference, "1/s");

    recorder.clear();
    server.setAsDisplay();
    InProcessTool tool(argv[0]);
    Form1->Edit_X->SetText("200");
    Form1->Edit_Y->SetText("200");
    Form1->SpinEdit1->SetValue(delayMs);
    Form1->SpinEdit2->SetValue(clicks);
    Form1->Button1->Click();
    pumpUntil([] { return !Form1->Timer2->Enabled(); }, std::chrono::seconds(60));
    const double toolRate = clickRate(recorder, static_cast<std::size_t>(clicks));
    figures.add(run, "clicks per second", "tapwright", toolRate, "1/s");
    figures.add(run, "of the reference", "tapwright", reference > 0 ? toolRate / reference : 0,
                "x");
    figures.add(run, "releases seen by the window", "tapwright",
                static_cast<double>(recorder.count(twtest::Event::ButtonUp)), "");
    tool.end();
    XCloseDisplay(queries);
    return 0;
}
