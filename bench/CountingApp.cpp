// CountingApp.cpp: the counting page and buttons, and reading their counts.
#include "CountingApp.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "GuiLoop.h"
#include "TApplication.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long an application may take to count the mark after a run, each time it is sent: a
// browser behind a run at 1 ms on a busy machine can take seconds.
constexpr auto kMarkWait = 20s;
constexpr int kMarkAttempts = 3;

// Besides the clicks on the target, the page counts every press and release of the left button
// it receives, and the releases that arrive away from the target: a lost click shows where it
// went. Right presses are the benchmark's marks (see CountingApp::tallyAfterMark), with no menu.
constexpr const char* kPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>clicks 0</title>
<style>html, body { margin: 0; height: 100%; }
#target { position: absolute; left: 0; top: 0; width: 50%; height: 100%; background: #9c9; }</style>
</head><body><div id="target"></div><script>
const target = document.getElementById("target");
const seen = { clicks: 0, down: 0, up: 0, away: 0, marks: 0 };
const show = () => {
  document.title =
    `clicks ${seen.clicks} down ${seen.down} up ${seen.up} away ${seen.away} marks ${seen.marks}`;
};
document.addEventListener("contextmenu", (e) => e.preventDefault());
document.addEventListener("mousedown", (e) => {
  if (e.button === 2) ++seen.marks;
  else if (e.button === 0) ++seen.down;
  show();
});
document.addEventListener("mouseup", (e) => {
  if (e.button !== 0) return;
  ++seen.up;
  if (e.target !== target) ++seen.away;
  show();
});
target.addEventListener("click", () => { ++seen.clicks; show(); });
</script></body></html>
)";

// The button counts its clicks, and also the left presses it receives (single, and the double
// and triple presses GDK makes of quick ones) and the releases; right presses are marks. With
// --no-animations it runs as with the desktop's animations turned off: no state change of the
// button is faded in over the frames that follow it.
constexpr const char* kGtk3App = R"(import sys
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk
if "--no-animations" in sys.argv:
    Gtk.Settings.get_default().set_property("gtk-enable-animations", False)
window = Gtk.Window(title="clicks 0")
window.set_default_size(360, 600)
window.move(0, 0)
button = Gtk.Button(label="count")
seen = {"clicks": 0, "press": 0, "release": 0, "double": 0, "triple": 0, "marks": 0}
kinds = {Gdk.EventType.BUTTON_PRESS: "press", Gdk.EventType.DOUBLE_BUTTON_PRESS: "double",
         Gdk.EventType.TRIPLE_BUTTON_PRESS: "triple", Gdk.EventType.BUTTON_RELEASE: "release"}
def show():
    window.set_title("clicks %(clicks)d press %(press)d release %(release)d "
                     "double %(double)d triple %(triple)d marks %(marks)d" % seen)
def counted(_):
    seen["clicks"] += 1
    show()
def received(_, event):
    if event.button == 3:
        if event.type == Gdk.EventType.BUTTON_PRESS:
            seen["marks"] += 1
    elif event.button == 1:
        seen[kinds[event.type]] += 1
    show()
    return False
button.connect("clicked", counted)
button.connect("button-press-event", received)
button.connect("button-release-event", received)
halves = Gtk.Box(homogeneous=True)
halves.pack_start(button, True, True, 0)
halves.pack_start(Gtk.Label(label="rest"), True, True, 0)
window.add(halves)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
)";

// The same for Qt 5: clicks, the left presses (single and double) and releases the button
// got, and right presses as marks.
constexpr const char* kQt5App = R"(import sys
from PyQt5.QtCore import QEvent, QObject, Qt
from PyQt5.QtWidgets import QApplication, QHBoxLayout, QLabel, QPushButton, QSizePolicy, QWidget
app = QApplication(sys.argv)
window = QWidget()
window.setWindowTitle("clicks 0")
window.resize(360, 600)
window.move(0, 0)
button = QPushButton("count")
button.setSizePolicy(QSizePolicy.Expanding, QSizePolicy.Expanding)
halves = QHBoxLayout(window)
halves.setContentsMargins(0, 0, 0, 0)
halves.setSpacing(0)
halves.addWidget(button, 1)
halves.addWidget(QLabel("rest"), 1)
seen = {"clicks": 0, "press": 0, "release": 0, "double": 0, "marks": 0}
def show():
    window.setWindowTitle("clicks %(clicks)d press %(press)d release %(release)d "
                          "double %(double)d marks %(marks)d" % seen)
class Received(QObject):
    kinds = {QEvent.MouseButtonPress: "press", QEvent.MouseButtonDblClick: "double",
             QEvent.MouseButtonRelease: "release"}
    def eventFilter(self, _, event):
        kind = self.kinds.get(event.type())
        if not kind:
            return False
        if event.button() == Qt.RightButton:
            if kind == "press":
                seen["marks"] += 1
        elif event.button() == Qt.LeftButton:
            seen[kind] += 1
        show()
        return False
received = Received()
button.installEventFilter(received)
def counted():
    seen["clicks"] += 1
    show()
button.clicked.connect(counted)
window.show()
sys.exit(app.exec_())
)";

constexpr const char* kFirefoxPrefs =
    "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
    "user_pref(\"browser.aboutwelcome.enabled\", false);\n"
    "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
    "user_pref(\"toolkit.telemetry.reportingpolicy.firstRun\", false);\n"
    "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n";

} // namespace

void writeAppFiles(const std::string& dir) {
    std::ofstream(dir + "/page.html") << kPage;
    std::ofstream(dir + "/gtk3.py") << kGtk3App;
    std::ofstream(dir + "/qt5.py") << kQt5App;
    std::ofstream(dir + "/user.js") << kFirefoxPrefs;
}

std::vector<AppLaunch> countingApps(const std::string& dir) {
    const std::string page = "file://" + dir + "/page.html";
    std::vector<std::string> chromium = {"chromium",
                                         "--user-data-dir=" + dir + "/chromium",
                                         "--no-first-run",
                                         "--no-default-browser-check",
                                         "--password-store=basic",
                                         "--disable-gpu",
                                         "--kiosk",
                                         page};
    // Its sandbox refuses to run as root.
    if (geteuid() == 0)
        chromium.insert(chromium.begin() + 1, "--no-sandbox");
    // The system's Python: the GObject and Qt bindings are Debian packages.
    return {
        {"firefox",
         "firefox-esr",
         {"firefox-esr", "--new-instance", "--profile", dir, "--kiosk", page},
         "firefox-esr"},
        {"chromium", "chromium", chromium, "chromium"},
        {"gtk3",
         "/usr/bin/python3",
         {"/usr/bin/python3", dir + "/gtk3.py"},
         "gir1.2-gtk-3.0 python3-gi"},
        {"gtk3-no-animations",
         "/usr/bin/python3",
         {"/usr/bin/python3", dir + "/gtk3.py", "--no-animations"},
         "gir1.2-gtk-3.0 python3-gi"},
        {"qt5", "/usr/bin/python3", {"/usr/bin/python3", dir + "/qt5.py"}, "python3-pyqt5"},
    };
}

bool pumpWatching(const std::function<bool()>& pred, Clock::duration deadline) {
    // A signal asks the tool to end (SIGTERM from bench_real_app's time limit, say): whatever
    // is awaited, the wait stops, and so does the desktop's process after its run.
    return pumpUntil([&] { return pred() || stopAsked(); }, deadline, 20ms) && !stopAsked();
}

bool stopAsked() {
    return Application && Application->Terminated();
}

CountingApp::CountingApp(const AppLaunch& launch, twtest::XTestClient& x,
                         const std::map<std::string, std::string>& env)
    : name_(launch.name), x_(x) {
    twtest::ChildOptions options;
    options.captureStdout = false;
    options.captureStderr = false;
    process_ = std::make_unique<twtest::ChildProcess>(launch.argv, env, options);
}

bool CountingApp::waitReady() {
    // An application that cannot start (a module missing, say) ends at once.
    pumpWatching(
        [&] {
            window_ = findCounting(x_.root());
            return window_ != 0 || !process_->running();
        },
        60s);
    if (!window_)
        return false;
    // Let the window manager place it and the application draw.
    pumpWatching([] { return false; }, 2s);
    const auto rect = x_.windowGeometry(window_);
    if (!rect)
        return false;
    target_ = {rect->x + rect->width / 4, rect->y + rect->height / 2};
    rest_ = {rect->x + rect->width * 3 / 4, rect->y + rect->height / 2};
    return true;
}

std::map<std::string, int> CountingApp::tally() {
    std::map<std::string, int> counts;
    const auto title = x_.windowName(window_);
    if (!title || title->rfind("clicks ", 0) != 0)
        return counts;
    // Browsers add their own name after the page's title; reading stops there.
    std::istringstream in(*title);
    std::string name;
    int value = 0;
    while (in >> name >> value)
        counts[name] = value;
    return counts;
}

std::map<std::string, int> CountingApp::tallyAfterMark() {
    const int marksBefore = tally()["marks"];
    Display* d = x_.display();
    const auto buttonsUp = [&] {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned mask = 0;
        XQueryPointer(d, x_.root(), &root, &child, &rootX, &rootY, &x, &y, &mask);
        return (mask & (Button1Mask | Button3Mask)) == 0;
    };
    const auto marked = [&] { return tally()["marks"] > marksBefore; };
    // A press sent while a window manager's grab still holds a release back is dropped, so the
    // mark waits for the buttons to be up, and goes again if it is not seen.
    for (int attempt = 0; attempt < kMarkAttempts && !marked(); ++attempt) {
        pumpWatching(buttonsUp, 5s);
        const twtest::ScreenPoint back = x_.pointer();
        x_.warpPointer(target_.x, target_.y);
        x_.click(3);
        x_.warpPointer(back.x, back.y);
        pumpWatching(marked, kMarkWait);
    }
    if (!marked())
        std::fprintf(stderr, "%s counted no mark in %d s: the counts may be short\n", name_.c_str(),
                     int(kMarkAttempts * kMarkWait.count()));
    return tally();
}

Window CountingApp::findCounting(Window root) {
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
