// Desktop.cpp: starting a desktop's programs on a private server, and knowing when it is up.
#include "Desktop.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "ProgramSearch.h"
#include "WaitFor.h"
#include "XTestClient.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kUpDeadline = 20s;

struct Kind {
    std::string name;
    // The programs, each started in turn; what must be installed for them, and the Debian
    // packages that bring it.
    std::vector<std::vector<std::string>> programs;
    std::vector<std::string> needs;
    const char* packages;
    bool windowManager;
    bool compositor;
};

std::vector<Kind> kinds(const std::string& dir) {
    // xfwm4 asks its settings daemon over D-Bus: a session of its own, which ends with it.
    return {
        {"none", {}, {}, "", false, false},
        {"openbox", {{"openbox"}}, {"openbox"}, "openbox", true, false},
        {"openbox-picom",
         {{"openbox"}, {"picom", "--config", "/dev/null", "--backend", "xrender"}},
         {"openbox", "picom"},
         "openbox picom",
         true,
         true},
        {"xfwm4",
         {{"dbus-run-session", "--", "xfwm4", "--compositor=off"}},
         {"xfwm4", "dbus-run-session"},
         "xfwm4 dbus-x11",
         true,
         false},
        {"xfwm4-compositor",
         {{"dbus-run-session", "--", "xfwm4", "--compositor=on", "--vblank=off"}},
         {"xfwm4", "dbus-run-session"},
         "xfwm4 dbus-x11",
         true,
         true},
        {"i3", {{"i3", "-c", dir + "/i3.conf"}}, {"i3"}, "i3-wm", true, false},
        {"fluxbox", {{"fluxbox"}}, {"fluxbox"}, "fluxbox", true, false},
    };
}

// i3 with no configuration of the user's: its defaults (tiling, focus follows the mouse), no bar.
void writeConfigs(const std::string& dir, const std::string& home) {
    std::ofstream(dir + "/i3.conf") << "# i3 config file (v4)\nfont pango:monospace 8\n";
    // fluxbox sets its style's background through a helper that, with no image viewer
    // installed, puts up a message window over the desktop; the overlay keeps the root as it is.
    std::filesystem::create_directories(home + "/.fluxbox");
    std::ofstream(home + "/.fluxbox/overlay") << "background: none\n";
}

bool installed(const std::string& program) {
    return !findProgram(program, std::getenv("PATH")).empty();
}

} // namespace

const std::vector<std::string>& desktopNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Kind& kind : kinds(""))
            out.push_back(kind.name);
        return out;
    }();
    return names;
}

Desktop::Desktop(const std::string& name, const std::string& dir) : name_(name) {
    const std::vector<Kind> all = kinds(dir);
    const auto kind =
        std::find_if(all.begin(), all.end(), [&](const Kind& k) { return k.name == name; });
    if (kind == all.end())
        throw std::runtime_error("no desktop named " + name);
    for (const std::string& program : kind->needs)
        if (!installed(program))
            throw std::runtime_error(program + " is not installed (apt-get install " +
                                     kind->packages + ")");
    const std::string home = dir + "/home-" + name;
    std::filesystem::create_directories(home);
    writeConfigs(dir, home);
    env_ = {{"HOME", home}, {"NO_AT_BRIDGE", "1"}};
    server_ = std::make_unique<twtest::XvfbServer>();
    env_["DISPLAY"] = server_->display();
    for (const auto& argv : kind->programs)
        start(argv);
    // The server goes only once waitUp's connection to it has closed: Xlib ends a process
    // whose connection breaks.
    if (const std::string problem = waitUp(kind->windowManager, kind->compositor);
        !problem.empty()) {
        server_->kill();
        throw std::runtime_error(problem);
    }
}

Desktop::~Desktop() {
    server_->kill();
    for (const auto& program : programs_)
        program->waitExit(3s);
}

void Desktop::start(std::vector<std::string> argv) {
    twtest::ChildOptions options;
    options.captureStdout = false;
    programs_.push_back(std::make_unique<twtest::ChildProcess>(std::move(argv), env_, options));
}

std::string Desktop::waitUp(bool windowManager, bool compositor) {
    twtest::XTestClient x(server_->display());
    Display* d = x.display();
    const Atom wmCheck = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom cmSelection = XInternAtom(d, "_NET_WM_CM_S0", False);
    auto wmUp = [&] {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const bool set = XGetWindowProperty(d, x.root(), wmCheck, 0, 1, False, AnyPropertyType,
                                            &type, &format, &items, &after, &data) == Success &&
                         items > 0;
        if (data)
            XFree(data);
        return set;
    };
    std::string ended;
    const bool up = twtest::waitFor(
        [&] {
            for (const auto& program : programs_)
                if (!program->running())
                    ended = program->argv()[0] + " ended: " + program->stderrText();
            return !ended.empty() || ((!windowManager || wmUp()) &&
                                      (!compositor || XGetSelectionOwner(d, cmSelection) != 0));
        },
        kUpDeadline, [] {}, 50ms);
    if (!ended.empty())
        return ended;
    return up ? "" : "not up within " + std::to_string(kUpDeadline.count()) + " s";
}
