// bench_event_cost.cpp: the cost of one synthetic event against the floor of a kept connection.
//
// Both benchmarks end each iteration with the server having handled the request: XCloseDisplay
// waits for the server (it syncs before closing), so the kept connection calls XSync after
// every request too. The difference is then the price of connecting, the setup handshake and
// the close, which is what one event per connection costs. One click is four such events.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "XvfbServer.h"

#include "HeadlessServices.h"
#include "XMouseInput.h"

namespace {

void oneEventPerConnection(benchmark::State& state) {
    HeadlessServices services;
    setInputServices(&services);
    const auto mouse = NewXMouseInput();
    int i = 0;
    for (auto _ : state) {
        mouse->MovePointer({}, i % 1000, i % 700);
        ++i;
    }
    setInputServices(nullptr);
    state.SetItemsProcessed(state.iterations());
}

void keptConnectionFloor(benchmark::State& state) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("cannot open the display");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        XTestFakeMotionEvent(display, 0, i % 1000, i % 700, 0);
        XFlush(display);
        XSync(display, False);
        ++i;
    }
    XCloseDisplay(display);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(oneEventPerConnection)->Unit(benchmark::kMicrosecond);
BENCHMARK(keptConnectionFloor)->Unit(benchmark::kMicrosecond);

// Prints as usual and keeps each benchmark's time per iteration for the ratio: the median when
// the run was repeated, else the one run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                microseconds[name] = run.GetAdjustedRealTime();
                medians_.insert(name);
            } else if (run.run_type == Run::RT_Iteration && !medians_.contains(name)) {
                microseconds[name] = run.GetAdjustedRealTime();
            }
        }
    }
    std::map<std::string, double> microseconds;

private:
    std::set<std::string> medians_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    twtest::XvfbServer server;
    server.setAsDisplay();
    benchmark::AddCustomContext("X server", "private Xvfb " + server.display());
    benchmark::AddCustomContext("build type", TAPWRIGHT_BUILD_TYPE);

    RatioReporter reporter(isatty(STDOUT_FILENO) ? RatioReporter::OO_ColorTabular
                                                 : RatioReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto one = reporter.microseconds.find("oneEventPerConnection");
    const auto floor = reporter.microseconds.find("keptConnectionFloor");
    if (one != reporter.microseconds.end() && floor != reporter.microseconds.end() &&
        floor->second > 0)
        std::printf("one event: %.1f us, kept-connection floor: %.1f us, ratio %.1f; "
                    "one click (four events) at least %.2f ms\n",
                    one->second, floor->second, one->second / floor->second,
                    4 * one->second / 1000.0);
    benchmark::Shutdown();
    return 0;
}
