// CountingApp.h: a real application that counts the clicks on its target and shows the count in
// its title.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "XTestClient.h"

// What starts one of the applications, and what it needs installed.
struct AppLaunch {
    std::string name;
    std::string program;
    std::vector<std::string> argv;
    std::string install;
};

// firefox (a page in firefox-esr), chromium (the same page), gtk3 (a GTK 3 button, Python and
// GObject introspection), gtk3-no-animations (the same with GTK's animations off) and qt5 (a
// Qt 5 button, PyQt5), with their files in dir.
std::vector<AppLaunch> countingApps(const std::string& dir);
// The page, the two programs and Firefox's profile.
void writeAppFiles(const std::string& dir);

// Runs the GUI loop until pred holds or the deadline passes, looking every 20 ms: titles and
// other processes change with no event of the loop.
bool pumpWatching(const std::function<bool()>& pred, std::chrono::steady_clock::duration deadline);
// Whether a signal has asked the in-process tool to end.
bool stopAsked();

// Each application's window counts in its left half, and nothing in its right half, where the
// pointer rests: a click counts only where its release reached the target.
class CountingApp {
public:
    CountingApp(const AppLaunch& launch, twtest::XTestClient& x,
                const std::map<std::string, std::string>& env);

    const std::string& name() const { return name_; }
    twtest::ScreenPoint target() const { return target_; }
    twtest::ScreenPoint rest() const { return rest_; }

    // Waits for the window that shows a count, placed and drawn; false when none came.
    bool waitReady();

    // The counts the title shows, by name: "clicks" first, then what the application received,
    // and "marks".
    std::map<std::string, int> tally();
    // The counts once the application has taken everything sent before: a right click (the
    // mark) from our own connection on the target, which the application counts after every
    // event the server sent it before. A browser behind a run at 1 ms can show nothing new for
    // seconds and then count on, so no stillness of the count tells that.
    std::map<std::string, int> tallyAfterMark();

private:
    Window findCounting(Window root);

    std::string name_;
    twtest::XTestClient& x_;
    std::unique_ptr<twtest::ChildProcess> process_;
    Window window_ = 0;
    twtest::ScreenPoint target_, rest_;
};
