// RealAppPlan.cpp: the run list, the schedule ratio and the arguments of a desktop's process.
#include "RealAppPlan.h"

#include <charconv>

namespace {

// A whole number of at least 1 at the front of text, which is moved past it.
std::optional<int> takePositive(std::string_view& text) {
    int value = 0;
    // from_chars skips no leading space and reports an overflowing number as an error; it does
    // accept a minus sign, which the check for values below 1 turns away.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || value < 1)
        return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

bool takeChar(std::string_view& text, char c) {
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

} // namespace

std::optional<std::vector<RunSpec>> parseRuns(std::string_view text) {
    std::vector<RunSpec> runs;
    // A comma commits to another run: "20:200," goes round again and fails on the empty rest.
    do {
        const auto delay = takePositive(text);
        if (!delay || !takeChar(text, ':'))
            return std::nullopt;
        const auto clicks = takePositive(text);
        if (!clicks)
            return std::nullopt;
        runs.push_back({*delay, *clicks});
    } while (takeChar(text, ','));
    // Whatever is left after the last complete run, such as the x of "20:200x", rejects the whole
    // list.
    if (!text.empty())
        return std::nullopt;
    return runs;
}

double scheduleRatio(double runMs, const RunSpec& run) {
    // Both factors become double before multiplying, so a long schedule cannot overflow int.
    // Neither may be 0, which parseRuns ensures for its runs.
    return runMs / (double(run.clicks) * double(run.delayMs));
}

double countedPerSecond(int counted, double runMs) {
    return runMs > 0 ? double(counted) * 1000.0 / runMs : 0;
}

std::vector<std::string> oneDesktopArgs(const std::vector<std::string>& args,
                                        const std::string& desktop) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--desktop") {
            // Steps over the option's value as well; if --desktop is the last word, the loop
            // simply ends.
            ++i;
            continue;
        }
        if (args[i] != "--no-wm")
            out.push_back(args[i]);
    }
    out.insert(out.end(), {"--desktop", desktop});
    return out;
}
