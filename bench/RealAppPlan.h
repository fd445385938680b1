// RealAppPlan.h: what a real-application run is asked to do, and the figures made of its times.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RunSpec {
    int delayMs = 0;
    int clicks = 0;
    friend bool operator==(const RunSpec&, const RunSpec&) = default;
};

// "D:N,D:N,...", each delay and count at least 1; nothing when the text is anything else.
std::optional<std::vector<RunSpec>> parseRuns(std::string_view text);

// The run's time over its schedule of N clicks, one every D: 1 is on time, 1.5 took half again
// as long. The schedule counts the first delay, as the clickers wait it before their first click.
double scheduleRatio(double runMs, const RunSpec& run);

// Clicks the application counted, per second of the run; 0 for a run that took no time.
double countedPerSecond(int counted, double runMs);

// The arguments (argv[1..]) that run one desktop of several in a process of its own: every
// option but those that choose desktops ("--desktop NAME", "--no-wm"), then "--desktop <name>".
std::vector<std::string> oneDesktopArgs(const std::vector<std::string>& args,
                                        const std::string& desktop);
