// bench_event_cost: the cost of one synthetic event against the floor of a kept connection.
//
// Both benchmarks end each iteration with the server having handled the request: XCloseDisplay
// waits for the server (it syncs before closing), so the kept connection calls XSync after
// every request too. The difference is then the price of connecting, the setup handshake and
// the close, which is what one event per connection costs. One click is four such events.
//
//   bench_event_cost [--figures PATH] [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "XvfbServer.h"

#include "Figures.h"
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

// Prints as usual and keeps each benchmark's time per iteration; with repetitions, the median.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                samples_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
    }
    // Microseconds per iteration; 0 when the benchmark did not run.
    double median(const std::string& name) const {
        const auto found = samples_.find(name);
        if (found == samples_.end() || found->second.empty())
            return 0;
        std::vector<double> v = found->second;
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> samples_;
};

} // namespace

int main(int argc, char** argv) {
    Figures figures(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    twtest::XvfbServer server;
    server.setAsDisplay();
    benchmark::AddCustomContext("X server", "private Xvfb " + server.display());
    benchmark::AddCustomContext("build type", TAPWRIGHT_BUILD_TYPE);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double one = reporter.median("oneEventPerConnection");
    const double floor = reporter.median("keptConnectionFloor");
    if (one > 0)
        figures.add("one event", "own connection", "tapwright", one, "us");
    if (floor > 0)
        figures.add("one event", "kept connection (floor)", "tapwright", floor, "us");
    if (one > 0 && floor > 0)
        figures.add("one event", "own / kept", "tapwright", one / floor, "x");
    if (one > 0)
        figures.add("one event", "click rate floor (4 events)", "tapwright", 1e6 / (4 * one),
                    "1/s");
    benchmark::Shutdown();
    return 0;
}
