// bench_real_app: how many clicks real applications count under a window manager, beside xdotool.
//
// A private Xvfb runs openbox, a page in firefox-esr whose click handler counts, and a GTK 3
// window whose button counts; each shows its count in its title. The main window runs in this
// process and is driven through its controls; xdotool clicks the same spot in the same run. The
// pointer rests outside the counting area, so a click counts only where the release reached the
// target. Whatever is not installed is said and skipped (apt-get install openbox firefox-esr
// gir1.2-gtk-3.0 xdotool).
//
//   bench_real_app [--figures PATH] [--settle MS] [--only firefox|gtk3]... [--runs D:N,...]
//                  [--no-wm]
// --settle overrides the tool's settle time (to choose it); --runs the delays and counts
// (default 20:200,5:500,1:1000); --no-wm runs the applications with no window manager, to tell
// what it takes from what the application does.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <glib.h>

#include "ChildProcess.h"
#include "Figures.h"
#include "GuiLoop.h"
#include "InProcessTool.h"
#include "Options.h"
#include "ProgramSearch.h"
#include "ServerButtons.h"
#include "Unit1.h"
#include "XTestClient.h"
#include "XvfbServer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Besides the clicks on the target, the page counts every press and release it receives, and
// the releases that arrive away from the target: a lost click shows where it went.
constexpr const char* kPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>clicks 0</title>
<style>html, body { margin: 0; height: 100%; }
#target { position: absolute; left: 0; top: 0; width: 50%; height: 100%; background: #9c9; }</style>
</head><body><div id="target"></div><script>
const target = document.getElementById("target");
const seen = { clicks: 0, down: 0, up: 0, away: 0 };
const show = () => {
  document.title = `clicks ${seen.clicks} down ${seen.down} up ${seen.up} away ${seen.away}`;
};
document.addEventListener("mousedown", () => { ++seen.down; show(); });
document.addEventListener("mouseup", (e) => {
  ++seen.up;
  if (e.target !== target) ++seen.away;
  show();
});
target.addEventListener("click", () => { ++seen.clicks; show(); });
</script></body></html>
)";

// The button counts its clicks, and also the presses it receives (single, and the double and
// triple presses GDK makes of quick ones) and the releases.
constexpr const char* kGtk3App = R"(import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk
window = Gtk.Window(title="clicks 0")
window.set_default_size(360, 600)
window.move(0, 0)
button = Gtk.Button(label="count")
seen = {"clicks": 0, "press": 0, "release": 0, "double": 0, "triple": 0}
kinds = {Gdk.EventType.BUTTON_PRESS: "press", Gdk.EventType.DOUBLE_BUTTON_PRESS: "double",
         Gdk.EventType.TRIPLE_BUTTON_PRESS: "triple", Gdk.EventType.BUTTON_RELEASE: "release"}
def show():
    window.set_title("clicks %(clicks)d press %(press)d release %(release)d "
                     "double %(double)d triple %(triple)d" % seen)
def counted(_):
    seen["clicks"] += 1
    show()
def received(_, event):
    seen[kinds[event.type]] += 1
    show()
    return False
button.connect("clicked", counted)
button.connect("button-press-event", received)
button.connect("button-release-event", received)
window.add(button)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
)";

// Where the pointer rests between runs: on no counting area of either application.
constexpr twtest::ScreenPoint kRest{900, 400};

struct RunSpec {
    int delayMs;
    int clicks;
};

bool onPath(const std::string& program) {
    return !findProgram(program, std::getenv("PATH")).empty();
}

// The applications' titles and xdotool change with no event of our loop: look every 20 ms.
bool pumpWatching(const std::function<bool()>& pred, Clock::duration deadline) {
    return pumpUntil(pred, deadline, std::chrono::milliseconds(20));
}

// A counting application: its window, and the count its title shows.
class CountingApp {
public:
    CountingApp(std::string name, std::vector<std::string> argv, twtest::XTestClient& x,
                const std::string& display)
        : name_(std::move(name)), x_(x) {
        twtest::ChildOptions options;
        options.captureStdout = false;
        options.captureStderr = false;
        process_ = std::make_unique<twtest::ChildProcess>(
            std::move(argv), std::map<std::string, std::string>{{"DISPLAY", display}}, options);
    }

    const std::string& name() const { return name_; }

    // Waits for the window that shows a count; its centre of the counting area is the target.
    bool waitReady(twtest::ScreenPoint& target) {
        pumpWatching(
            [&] {
                window_ = findCounting(x_.root());
                return window_ != 0;
            },
            60s);
        if (!window_)
            return false;
        // Let the window manager place it and the application draw.
        pumpWatching([] { return false; }, 2s);
        const auto rect = x_.windowGeometry(window_);
        if (!rect)
            return false;
        // The counting area is the left half (the page) or the whole window (the button).
        target = {rect->x + rect->width / 4, rect->y + rect->height / 2};
        return true;
    }

    // The counts the title shows, by name: "clicks" first, then what the application received.
    std::map<std::string, int> tally() {
        std::map<std::string, int> counts;
        const auto title = x_.windowName(window_);
        if (!title || title->rfind("clicks ", 0) != 0)
            return counts;
        std::istringstream in(*title);
        std::string name;
        int value = 0;
        while (in >> name >> value)
            counts[name] = value;
        return counts;
    }

    // The counts once the clicks have reached `expected`, or once nothing in the title has
    // changed for three seconds: Firefox behind a run at 1 ms shows nothing new for more than
    // half a second and then counts on.
    std::map<std::string, int> settledTally(int expected) {
        std::map<std::string, int> last = tally();
        auto changed = Clock::now();
        pumpWatching(
            [&] {
                std::map<std::string, int> now = tally();
                if (!now.empty() && now != last) {
                    last = std::move(now);
                    changed = Clock::now();
                }
                return last["clicks"] >= expected || Clock::now() - changed > 3000ms;
            },
            10s);
        return last;
    }

private:
    Window findCounting(Window root) {
        std::vector<Window> stack = {root};
        twtest::XErrorTrap trap(x_.display());
        while (!stack.empty()) {
            const Window w = stack.back();
            stack.pop_back();
            if (auto name = x_.windowName(w);
                name && name->rfind("clicks ", 0) == 0 && x_.isViewable(w))
                return w;
            Window rootRet = 0, parent = 0;
            Window* children = nullptr;
            unsigned n = 0;
            if (XQueryTree(x_.display(), w, &rootRet, &parent, &children, &n) && children) {
                for (unsigned i = 0; i < n; ++i)
                    stack.push_back(children[i]);
                XFree(children);
            }
        }
        return 0;
    }

    std::string name_;
    twtest::XTestClient& x_;
    std::unique_ptr<twtest::ChildProcess> process_;
    Window window_ = 0;
};

class RealAppBench {
public:
    RealAppBench(Figures& figures, twtest::XTestClient& x, ServerButtons& server)
        : figures_(figures), x_(x), server_(server) {}

    void measure(CountingApp& app, twtest::ScreenPoint target, const RunSpec& run) {
        const std::string section =
            app.name() + " " + std::to_string(run.delayMs) + " ms x " + std::to_string(run.clicks);
        toolRun(app, target, run, section);
        xdotoolRun(app, target, run, section);
    }

private:
    void toolRun(CountingApp& app, twtest::ScreenPoint target, const RunSpec& run,
                 const std::string& section) {
        x_.warpPointer(kRest.x, kRest.y);
        const auto before = start(app);
        Form1->Edit_X->SetText(std::to_string(target.x));
        Form1->Edit_Y->SetText(std::to_string(target.y));
        Form1->SpinEdit1->SetValue(run.delayMs);
        Form1->SpinEdit2->SetValue(run.clicks);
        const auto started = Clock::now();
        Form1->Button1->Click();
        const auto budget = std::chrono::milliseconds(run.delayMs * (run.clicks + 1)) + 20s;
        if (!pumpWatching([] { return !Form1->Timer2->Enabled() && !Form1->Timer3->Enabled(); },
                          budget))
            std::fprintf(stderr, "%s: the run did not end in time\n", section.c_str());
        addRunTime(section, "tapwright", started);
        report(app, run, before, section, "tapwright");
        // Compared once the pointer can have come back: the run is over.
        pumpWatching([&] { return x_.pointer() == kRest; }, 2s);
        figures_.add(section, "pointer back at rest", "tapwright", x_.pointer() == kRest ? 1 : 0,
                     "");
    }

    void xdotoolRun(CountingApp& app, twtest::ScreenPoint target, const RunSpec& run,
                    const std::string& section) {
        x_.warpPointer(kRest.x, kRest.y);
        const auto before = start(app);
        const auto started = Clock::now();
        try {
            twtest::ChildProcess xdotool({"xdotool", "mousemove", std::to_string(target.x),
                                          std::to_string(target.y), "click", "--repeat",
                                          std::to_string(run.clicks), "--delay",
                                          std::to_string(run.delayMs), "1"});
            const auto budget = std::chrono::milliseconds(run.delayMs * 2 * run.clicks) + 20s;
            if (!pumpWatching([&] { return !xdotool.running(); }, budget))
                std::fprintf(stderr, "%s: xdotool did not end in time\n", section.c_str());
            addRunTime(section, "xdotool", started);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "xdotool not run (%s); install the xdotool package\n", e.what());
            return;
        }
        report(app, run, before, section, "xdotool");
        // xdotool does not move back; the rest is put back by hand for the next run.
        x_.warpPointer(kRest.x, kRest.y);
    }

    // From the start to the end of the clicks, as the clicker saw it (the tool's last move back
    // included); watched every 20 ms.
    void addRunTime(const std::string& section, const char* subject, Clock::time_point started) {
        figures_.add(section, "run time", subject,
                     std::chrono::duration<double, std::milli>(Clock::now() - started).count(),
                     "ms");
    }

    std::map<std::string, int> start(CountingApp& app) {
        server_.take();
        return app.tally();
    }

    // The clicks the application counted; then each thing it received, and the presses and
    // releases the server took, so that a lost click shows where it went.
    void report(CountingApp& app, const RunSpec& run, std::map<std::string, int> before,
                const std::string& section, const char* subject) {
        std::map<std::string, int> after = app.settledTally(before["clicks"] + run.clicks);
        const ServerButtons::Counts server = server_.take();
        figures_.add(section, "clicks counted", subject, after["clicks"] - before["clicks"], "");
        for (const auto& [name, value] : after)
            if (name != "clicks")
                figures_.add(section, "received " + name, subject, value - before[name], "");
        figures_.add(section, "server presses", subject, server.presses, "");
        figures_.add(section, "server releases", subject, server.releases, "");
    }

    Figures& figures_;
    twtest::XTestClient& x_;
    ServerButtons& server_;
};

std::vector<RunSpec> parseRuns(const char* text) {
    std::vector<RunSpec> runs;
    for (const char* p = text; *p;) {
        RunSpec run{};
        int used = 0;
        if (std::sscanf(p, "%d:%d%n", &run.delayMs, &run.clicks, &used) != 2)
            break;
        runs.push_back(run);
        p += used;
        if (*p == ',')
            ++p;
    }
    return runs;
}

} // namespace

int main(int argc, char** argv) {
    Figures figures(argc, argv);
    Parts parts;
    std::vector<RunSpec> runs = {{20, 200}, {5, 500}, {1, 1000}};
    int settleMs = -1;
    bool windowManager = true;
    if (!parseOptions(argc, argv,
                      {{"--only", parts.onlyOption()},
                       {"--settle", [&](const char* ms) { settleMs = std::atoi(ms); }},
                       {"--runs", [&](const char* list) { runs = parseRuns(list); }}},
                      "[--settle MS] [--only firefox|gtk3]... [--runs D:N,...] [--no-wm]",
                      {{"--no-wm", [&] { windowManager = false; }}}))
        return 2;
    if (!onPath("openbox")) {
        std::printf(
            "bench_real_app: openbox is not installed; skipped (apt-get install openbox)\n");
        return 0;
    }

    twtest::XvfbServer server;
    server.setAsDisplay();
    printContext("bench_real_app", server.display());
    twtest::XTestClient x(server.display());
    twtest::ChildOptions quiet;
    quiet.captureStdout = false;
    quiet.captureStderr = false;
    std::optional<twtest::ChildProcess> openbox;
    if (windowManager)
        openbox.emplace(std::vector<std::string>{"openbox"},
                        std::map<std::string, std::string>{{"DISPLAY", server.display()}}, quiet);
    std::printf("  window manager: %s\n", windowManager ? "openbox" : "none");

    InProcessTool tool(argv[0]);
    if (settleMs >= 0)
        Form1->Timer3->SetInterval(static_cast<unsigned>(settleMs));
    std::printf("  settle time %u ms\n", Form1->Timer3->Interval());
    ServerButtons serverButtons(server.display());
    RealAppBench bench(figures, x, serverButtons);

    char dirTemplate[] = "/tmp/bench-real-app-XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        std::fprintf(stderr, "bench_real_app: no temporary folder\n");
        return 1;
    }
    const std::string dir = dirTemplate;
    std::ofstream(dir + "/page.html") << kPage;
    std::ofstream(dir + "/counter.py") << kGtk3App;
    std::ofstream(dir + "/user.js") << "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
                                       "user_pref(\"browser.aboutwelcome.enabled\", false);\n"
                                       "user_pref(\"datareporting.policy.dataSubmissionEnabled\", "
                                       "false);\n"
                                       "user_pref(\"toolkit.telemetry.reportingpolicy.firstRun\", "
                                       "false);\n"
                                       "user_pref(\"browser.startup.homepage_override.mstone\", "
                                       "\"ignore\");\n";

    struct Candidate {
        const char* part;
        const char* program;
        std::vector<std::string> argv;
        const char* install;
    };
    const Candidate candidates[] = {
        {"firefox",
         "firefox-esr",
         {"firefox-esr", "--new-instance", "--profile", dir, "--kiosk",
          "file://" + dir + "/page.html"},
         "apt-get install firefox-esr"},
        {"gtk3",
         "python3",
         {"/usr/bin/python3", dir + "/counter.py"},
         "apt-get install gir1.2-gtk-3.0 python3-gi"},
    };
    for (const Candidate& c : candidates) {
        if (!parts.wanted(c.part))
            continue;
        if (!onPath(c.program)) {
            std::printf("bench_real_app: %s is not installed; skipped (%s)\n", c.part, c.install);
            continue;
        }
        CountingApp target(c.part, c.argv, x, server.display());
        twtest::ScreenPoint at{};
        if (!target.waitReady(at)) {
            std::printf("bench_real_app: %s showed no counting window; skipped (%s)\n", c.part,
                        c.install);
            continue;
        }
        for (const RunSpec& run : runs)
            bench.measure(target, at, run);
    }
    tool.end();
    // The applications have ended with their scope; the page and the browser profile go too.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
