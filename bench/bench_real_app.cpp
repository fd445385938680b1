// bench_real_app: how many clicks real applications count on real desktops, and how fast, the
// tool beside a reference clicker and xdotool.
//
// Each desktop runs on a private Xvfb of its own: no window manager, openbox, openbox with picom,
// xfwm4 with and without its compositor, i3 and fluxbox. On it a page in Firefox and in Chromium
// whose click handler counts, a GTK 3 button (also with GTK's animations off) and a Qt 5 button,
// each showing its count in its title. The main window runs in this process and is driven
// through its controls; then the reference clicker (tw-reference-clicker: each press once the
// server reports the button up) and xdotool click the same spot in the same run. The pointer
// rests on the application's right half, which counts nothing, so a click counts only where its
// release reached the target. Whatever is not installed is said and skipped.
//
//   bench_real_app [--figures PATH] [--desktop NAME]... [--only APP]... [--clicker NAME]...
//                  [--runs D:N,...] [--load] [--settle MS] [--trace FILE] [--no-wm]
//
// --desktop chooses desktops (default: all), --only applications (firefox, chromium, gtk3,
// gtk3-no-animations, qt5), --clicker clickers (tapwright, reference, xdotool); --runs the delays
// and counts (default 20:200,5:500,1:1000); --load runs two busy loops beside each clicker's run;
// --settle overrides the tool's settle time (to choose it); --trace writes every request of the
// clickers' and the applications' connections to FILE (Debian's xtrace between them and the
// server); --no-wm is "--desktop none". Several desktops run one after the other, each in a
// process of its own: GTK keeps the display it opened first.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BusyLoad.h"
#include "CallgrindRuns.h"
#include "ChildProcess.h"
#include "CountingApp.h"
#include "Desktop.h"
#include "Figures.h"
#include "InProcessTool.h"
#include "Options.h"
#include "ProcFs.h"
#include "ProgramSearch.h"
#include "RealAppPlan.h"
#include "ServerButtons.h"
#include "Unit1.h"
#include "XTestClient.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::vector<std::string> kClickers = {"tapwright", "reference", "xdotool"};
constexpr int kBusyLoops = 2;

struct Settings {
    Parts desktops, apps, clickers;
    std::vector<RunSpec> runs = {{20, 200}, {5, 500}, {1, 1000}};
    int settleMs = -1;
    bool load = false;
    // Where xtrace writes every request the clickers send; empty: no trace.
    std::string trace;
};

double msSince(Clock::time_point started) {
    return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

bool installed(const std::string& program) {
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0;
    return !findProgram(program, std::getenv("PATH")).empty();
}

// Longer than any clicker takes for the run, however slow the window manager lets it go.
std::chrono::milliseconds runBudget(const RunSpec& run) {
    return std::chrono::milliseconds(2 * run.delayMs * run.clicks) + 20s;
}

// Waits for a clicker's process to end, looking every millisecond so that its run time is
// exact to about that; false when it is still running at the deadline.
bool waitEnded(twtest::ChildProcess& child, std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    while (child.running()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Debian's xtrace as a proxy display in front of the desktop's server, writing every request
// that its clients send, and the replies and events they get, to a file.
class Tracer {
public:
    Tracer(const std::string& display, const std::string& path) {
        // The first display number with no server on it.
        int number = 200;
        while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)))
            ++number;
        display_ = ":" + std::to_string(number);
        twtest::ChildOptions options;
        options.captureStdout = false;
        process_ = std::make_unique<twtest::ChildProcess>(
            std::vector<std::string>{"xtrace", "-n", "-k", "-d", display, "-D", display_, "-o",
                                     path},
            std::map<std::string, std::string>{}, options);
        const auto end = Clock::now() + 10s;
        while (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) {
            if (Clock::now() > end || !process_->running())
                throw std::runtime_error("xtrace did not come up: " + process_->stderrText());
            std::this_thread::sleep_for(10ms);
        }
    }
    const std::string& display() const { return display_; }

private:
    std::string display_;
    std::unique_ptr<twtest::ChildProcess> process_;
};

class RealAppBench {
public:
    RealAppBench(Figures& figures, twtest::XTestClient& x, ServerButtons& server, pid_t serverPid,
                 const Settings& settings, std::string desktop)
        : figures_(figures), x_(x), server_(server), serverPid_(serverPid), settings_(settings),
          desktop_(std::move(desktop)) {}

    void measure(CountingApp& app, const RunSpec& run) {
        const std::string section = desktop_ + " " + app.name() + " " +
                                    std::to_string(run.delayMs) + " ms x " +
                                    std::to_string(run.clicks) + (settings_.load ? ", load" : "");
        std::map<std::string, double> countedPerS;
        for (const std::string& clicker : kClickers) {
            if (!settings_.clickers.wanted(clicker))
                continue;
            x_.warpPointer(app.rest().x, app.rest().y);
            server_.take();
            const std::map<std::string, int> before = app.tally();
            if (!waitServerQuiet())
                std::fprintf(stderr, "%s: the X server was still busy before %s's run\n",
                             section.c_str(), clicker.c_str());
            std::optional<double> runMs;
            CallgrindRuns callgrind;
            std::map<std::string, uint64_t> instructions;
            {
                std::optional<BusyLoad> load;
                if (settings_.load)
                    load.emplace(kBusyLoops, runBudget(run));
                callgrind.zero();
                runMs = clickerRun(clicker, app.target(), app.rest(), run, section);
                instructions = callgrind.take();
            }
            if (stopAsked())
                return;
            if (!runMs)
                continue;
            // Compared once the pointer can have come back (the run is over), and before the
            // mark moves it. xdotool does not move back.
            const bool movesBack = clicker != "xdotool";
            const bool atRest =
                movesBack && pumpWatching([&] { return x_.pointer() == app.rest(); }, 2s);
            countedPerS[clicker] = report(app, run, before, section, clicker, *runMs);
            for (const auto& [program, count] : instructions)
                figures_.add(section, "instructions per click, " + program, clicker,
                             double(count) / run.clicks, "");
            if (movesBack)
                figures_.add(section, "pointer back at rest", clicker, atRest ? 1 : 0, "");
        }
        if (const auto reference = countedPerS.find("reference");
            reference != countedPerS.end() && reference->second > 0)
            for (const auto& [clicker, perS] : countedPerS)
                if (clicker != "reference")
                    figures_.add(section, "counted clicks/s, x reference's", clicker,
                                 perS / reference->second, "x");
    }

private:
    // Every clicker starts on a server that has caught up: an application still drawing what
    // the last run left it (a GTK 3 button fading through each of a thousand state changes) makes
    // the next run slower, not the last. Quiet is at most 5 % of a CPU over 100 ms; false when
    // the server is still busy after 5 s.
    bool waitServerQuiet() {
        auto lastAt = Clock::now();
        double lastCpu = twtest::allThreadsCpuSeconds(serverPid_);
        return pumpWatching(
            [&] {
                const auto now = Clock::now();
                if (now - lastAt < 100ms)
                    return false;
                const double cpu = twtest::allThreadsCpuSeconds(serverPid_);
                const double share =
                    (cpu - lastCpu) / std::chrono::duration<double>(now - lastAt).count();
                lastAt = now;
                lastCpu = cpu;
                return share <= 0.05;
            },
            5s);
    }

    // The run's time in ms, from the start to the end of the clicks as the clicker saw it;
    // nothing when the clicker could not be run.
    std::optional<double> clickerRun(const std::string& clicker, twtest::ScreenPoint target,
                                     twtest::ScreenPoint rest, const RunSpec& run,
                                     const std::string& section) {
        if (clicker == "tapwright")
            return toolRun(target, rest, run, section);
        const std::vector<std::string> at = {std::to_string(target.x), std::to_string(target.y)};
        if (clicker == "reference")
            return processRun({TW_REFERENCE_CLICKER, at[0], at[1], std::to_string(run.delayMs),
                               std::to_string(run.clicks)},
                              run, section, true);
        return processRun({"xdotool", "mousemove", at[0], at[1], "click", "--repeat",
                           std::to_string(run.clicks), "--delay", std::to_string(run.delayMs), "1"},
                          run, section, false);
    }

    // From the click on Start until the clicks have stopped and the pointer is back at rest: the
    // move back is the run's last event, whichever timers lead up to it.
    std::optional<double> toolRun(twtest::ScreenPoint target, twtest::ScreenPoint rest,
                                  const RunSpec& run, const std::string& section) {
        Form1->Edit_X->SetText(std::to_string(target.x));
        Form1->Edit_Y->SetText(std::to_string(target.y));
        Form1->SpinEdit1->SetValue(run.delayMs);
        Form1->SpinEdit2->SetValue(run.clicks);
        const auto started = Clock::now();
        Form1->Button1->Click();
        if (!pumpWatching([] { return !Form1->Timer2->Enabled(); }, runBudget(run)))
            std::fprintf(stderr, "%s: the run did not end in time\n", section.c_str());
        // Asked only once the clicks have stopped, so that no query of ours meets them.
        pumpWatching([&] { return !Form1->Timer3->Enabled() && x_.pointer() == rest; }, 5s);
        return msSince(started);
    }

    // The reference clicker times itself from its start to its move back; xdotool's time is
    // its process's, from the start to its end.
    std::optional<double> processRun(std::vector<std::string> argv, const RunSpec& run,
                                     const std::string& section, bool timesItself) {
        const std::string program = argv[0];
        try {
            const auto started = Clock::now();
            twtest::ChildProcess clicker(std::move(argv));
            if (!waitEnded(clicker, runBudget(run))) {
                std::fprintf(stderr, "%s: %s did not end in time\n", section.c_str(),
                             program.c_str());
                clicker.kill();
            }
            double runMs = msSince(started);
            // Ended: this only lets its output reach the end.
            clicker.waitExit(2s);
            if (clicker.exitStatus() != 0)
                std::fprintf(stderr, "%s: %s ended with status %d: %s\n", section.c_str(),
                             program.c_str(), clicker.exitStatus(), clicker.stderrText().c_str());
            if (timesItself)
                runMs = std::atof(clicker.stdoutText().c_str());
            return runMs;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s not run (%s)%s\n", program.c_str(), e.what(),
                         timesItself ? "" : "; install the xdotool package");
            return std::nullopt;
        }
    }

    // The clicks the application counted, and how fast; then each thing it received, and the
    // presses and releases the server took, so that a lost click shows where it went. Returns
    // the counted clicks per second.
    double report(CountingApp& app, const RunSpec& run, std::map<std::string, int> before,
                  const std::string& section, const std::string& subject, double runMs) {
        std::map<std::string, int> after = app.tallyAfterMark();
        const ServerButtons::Counts server = server_.take();
        const int counted = after["clicks"] - before["clicks"];
        const double perS = countedPerSecond(counted, runMs);
        figures_.add(section, "run time", subject, runMs, "ms");
        figures_.add(section, "run time / schedule", subject, scheduleRatio(runMs, run), "x");
        figures_.add(section, "clicks counted", subject, counted, "");
        figures_.add(section, "counted clicks/s", subject, perS, "1/s");
        for (const auto& [name, value] : after)
            if (name != "clicks" && name != "marks")
                figures_.add(section, "received " + name, subject, value - before[name], "");
        figures_.add(section, "server presses", subject, server.presses, "");
        figures_.add(section, "server releases", subject, server.releases, "");
        return perS;
    }

    Figures& figures_;
    twtest::XTestClient& x_;
    ServerButtons& server_;
    pid_t serverPid_;
    const Settings& settings_;
    std::string desktop_;
};

// One desktop in this process: its server and programs, the tool, and every application.
int runDesktop(const std::string& name, const Settings& settings, char* program, Figures& figures) {
    char dirTemplate[] = "/tmp/bench-real-app-XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        std::fprintf(stderr, "bench_real_app: no temporary folder\n");
        return 1;
    }
    const std::string dir = dirTemplate;
    try {
        Desktop desktop(name, dir);
        setenv("DISPLAY", desktop.display().c_str(), 1);
        // The clickers' connections and the applications' go through the tracer; the
        // benchmark's own do not.
        std::unique_ptr<Tracer> tracer;
        if (!settings.trace.empty()) {
            tracer = std::make_unique<Tracer>(desktop.display(), settings.trace);
            setenv("DISPLAY", tracer->display().c_str(), 1);
        }
        printContext("bench_real_app", desktop.display());
        std::printf("  desktop: %s%s\n", name.c_str(), settings.load ? ", two busy loops" : "");
        twtest::XTestClient x(desktop.display());
        InProcessTool tool(program);
        if (settings.settleMs >= 0)
            Form1->Timer3->SetInterval(static_cast<unsigned>(settings.settleMs));
        std::printf("  settle time %u ms\n", Form1->Timer3->Interval());
        ServerButtons serverButtons(desktop.display());
        RealAppBench bench(figures, x, serverButtons, desktop.serverPid(), settings, name);
        writeAppFiles(dir);
        for (const AppLaunch& launch : countingApps(dir)) {
            if (!settings.apps.wanted(launch.name) || stopAsked())
                continue;
            if (!installed(launch.program)) {
                std::printf("bench_real_app: %s is not installed; skipped (apt-get install %s)\n",
                            launch.name.c_str(), launch.install.c_str());
                continue;
            }
            // The application ends with its scope, before the next one starts.
            std::map<std::string, std::string> appEnvironment = desktop.environment();
            if (tracer)
                appEnvironment["DISPLAY"] = tracer->display();
            CountingApp app(launch, x, appEnvironment);
            if (!app.waitReady()) {
                std::printf("bench_real_app: %s on %s showed no counting window; skipped\n",
                            launch.name.c_str(), name.c_str());
                continue;
            }
            for (const RunSpec& run : settings.runs)
                if (!stopAsked())
                    bench.measure(app, run);
        }
        tool.end();
    } catch (const std::exception& e) {
        std::printf("bench_real_app: desktop %s skipped: %s\n", name.c_str(), e.what());
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}

// Longer than the runs of one desktop can take: its start, each application's start and wait
// for a window, and each clicker's run and count.
std::chrono::milliseconds desktopBudget(const Settings& settings) {
    std::chrono::milliseconds perApp = 90s;
    for (const RunSpec& run : settings.runs)
        perApp += int(kClickers.size()) * (runBudget(run) + 30s);
    return 60s + 4 * perApp;
}

// Each desktop in a process of its own, its output passed on as it comes; one that does not
// end within its budget is ended.
int runDesktops(const std::vector<std::string>& desktops, const std::vector<std::string>& args,
                const Settings& settings, const char* program, const std::string& figuresPath) {
    for (const std::string& name : desktops) {
        std::vector<std::string> argv = {program};
        for (std::string& arg : oneDesktopArgs(args, name))
            argv.push_back(std::move(arg));
        if (!figuresPath.empty())
            argv.insert(argv.end(), {"--figures", figuresPath});
        twtest::ChildProcess child(argv);
        const auto end = Clock::now() + desktopBudget(settings);
        std::size_t shown = 0;
        bool ended = false;
        while (!ended) {
            ended = !child.running();
            child.waitForStdoutBeyond(shown, 200ms);
            const std::string more = child.stdoutFrom(shown);
            shown += more.size();
            std::fputs(more.c_str(), stdout);
            std::fflush(stdout);
            if (!ended && Clock::now() > end) {
                std::printf("bench_real_app: desktop %s did not end in time; ended\n",
                            name.c_str());
                child.kill();
            }
        }
        std::fputs(child.stderrText().c_str(), stderr);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // A line at a time, also into the pipe to the process that runs several desktops.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Figures figures(argc, argv);
    const std::vector<std::string> args(argv + 1, argv + argc);
    Settings settings;
    bool runsValid = true;
    const char* usage = "[--desktop NAME]... [--only APP]... [--clicker NAME]... "
                        "[--runs D:N,...] [--load] [--settle MS] [--trace FILE] [--no-wm]";
    if (!parseOptions(argc, argv,
                      {{"--desktop", settings.desktops.onlyOption()},
                       {"--only", settings.apps.onlyOption()},
                       {"--clicker", settings.clickers.onlyOption()},
                       {"--settle", [&](const char* ms) { settings.settleMs = std::atoi(ms); }},
                       {"--trace", [&](const char* path) { settings.trace = path; }},
                       {"--runs",
                        [&](const char* list) {
                            const auto runs = parseRuns(list);
                            runsValid = runs.has_value();
                            if (runs)
                                settings.runs = *runs;
                        }}},
                      usage,
                      {{"--load", [&] { settings.load = true; }},
                       {"--no-wm", [&] { settings.desktops.onlyOption()("none"); }}}))
        return 2;
    std::vector<std::string> appNames;
    for (const AppLaunch& launch : countingApps(""))
        appNames.push_back(launch.name);
    const std::pair<const Parts*, const std::vector<std::string>*> choices[] = {
        {&settings.desktops, &desktopNames()},
        {&settings.apps, &appNames},
        {&settings.clickers, &kClickers}};
    for (const auto& [parts, known] : choices)
        if (const std::string unknown = parts->firstUnknown(*known); !unknown.empty()) {
            std::fprintf(stderr, "bench_real_app: no desktop, application or clicker named %s\n",
                         unknown.c_str());
            return 2;
        }
    if (!runsValid) {
        std::fprintf(stderr, "bench_real_app: --runs takes D:N,... (delay and count, each >= 1)\n");
        return 2;
    }
    std::vector<std::string> desktops;
    for (const std::string& name : desktopNames())
        if (settings.desktops.wanted(name))
            desktops.push_back(name);
    if (desktops.size() == 1)
        return runDesktop(desktops.front(), settings, argv[0], figures);
    return runDesktops(desktops, args, settings, argv[0], figures.path());
}
