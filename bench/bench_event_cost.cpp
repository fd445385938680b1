// bench_event_cost: the cost of one synthetic event against the floor of a kept connection.
//
// Every benchmark ends each iteration with the server having handled the request: the tool's
// backend waits for a reply before it disconnects, XCloseDisplay syncs before closing, and the
// kept connection calls XSync after every request. The difference is then the price of
// connecting, the setup handshake and the close, which is what one event per connection costs.
// One click is four such events. Beside the tool's own backend (xcb) runs the same event over
// an Xlib connection of its own, open, XTest request, flush and close, as the tool sent before.
// Each also counts the X server's CPU time per event. A connection opened and closed with no
// request at all shows how much of an event is the connection itself, on either side. With
// --cookie the server takes only the cookie of an authority file, as a display manager's server
// does, and every connection has that file to go by.
//
//   bench_event_cost [--figures PATH] [--cookie] [Google Benchmark flags]
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <xcb/xcb.h>

#include "AuthorityFiles.h"
#include "Figures.h"
#include "HeadlessServices.h"
#include "ProcFs.h"
#include "ScopedEnv.h"
#include "TestXlib.h"
#include "XMouseInput.h"
#include "XvfbServer.h"

namespace {

pid_t serverPid = 0;

// The X server's CPU time so far, nanosecond resolution: /proc/<pid>/schedstat of its main
// thread, where Xvfb does all its work.
double serverCpuUs() {
    return twtest::mainThreadCpuSeconds(serverPid) * 1e6;
}

// Times the loop as Google Benchmark does and adds the server's CPU per event.
template <class SendOne> void measure(benchmark::State& state, SendOne sendOne) {
    const double serverFrom = serverCpuUs();
    int i = 0;
    for (auto _ : state) {
        sendOne(i % 1000, i % 700);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    if (state.iterations() > 0)
        state.counters["server_us"] =
            (serverCpuUs() - serverFrom) / static_cast<double>(state.iterations());
}

void oneEventPerConnection(benchmark::State& state) {
    HeadlessServices services;
    setInputServices(&services);
    const auto mouse = NewXMouseInput();
    measure(state, [&](int x, int y) { mouse->MovePointer({}, x, y); });
    setInputServices(nullptr);
}

void connectionAlone(benchmark::State& state) {
    measure(state, [](int, int) { xcb_disconnect(xcb_connect(nullptr, nullptr)); });
}

void oneEventPerXlibConnection(benchmark::State& state) {
    measure(state, [&](int x, int y) {
        if (Display* display = XOpenDisplay(nullptr)) {
            XTestFakeMotionEvent(display, 0, x, y, 0);
            XFlush(display);
            XCloseDisplay(display);
        }
    });
}

void keptConnectionFloor(benchmark::State& state) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("cannot open the display");
        return;
    }
    measure(state, [&](int x, int y) {
        XTestFakeMotionEvent(display, 0, x, y, 0);
        XFlush(display);
        XSync(display, False);
    });
    XCloseDisplay(display);
}

BENCHMARK(oneEventPerConnection)->Unit(benchmark::kMicrosecond);
BENCHMARK(connectionAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(oneEventPerXlibConnection)->Unit(benchmark::kMicrosecond);
BENCHMARK(keptConnectionFloor)->Unit(benchmark::kMicrosecond);

// A run that did not finish: Google Benchmark 1.8 renamed Run::error_occurred to Run::skipped
// (Debian 12 has 1.7, Debian 13 1.9), so the field is asked for by name.
template <class BenchmarkRun> bool stoppedEarly(const BenchmarkRun& run) {
    if constexpr (requires { run.skipped; })
        return run.skipped != decltype(run.skipped){};
    else
        return run.error_occurred;
}

// Prints as usual and keeps each benchmark's time per iteration; with repetitions, the median.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!stoppedEarly(run) && run.run_type == Run::RT_Iteration) {
                samples_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
                if (const auto server = run.counters.find("server_us");
                    server != run.counters.end())
                    samples_[run.run_name.function_name + " server"].push_back(server->second);
            }
    }
    // Microseconds per iteration; with " server" after the name, the server's CPU per event.
    // 0 when the benchmark did not run.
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

// Takes `flag` out of argv; whether it was there.
bool takeFlag(int& argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) != 0)
            continue;
        std::copy(argv + i + 1, argv + argc + 1, argv + i);
        --argc;
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    Figures figures(argc, argv);
    const bool cookie = takeFlag(argc, argv, "--cookie");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    twtest::AuthorityFiles authority;
    const std::string secret = twtest::AuthorityFiles::randomCookie();
    std::vector<std::string> serverArgs;
    if (cookie) {
        // The server takes every cookie of its file, whatever display the entry names.
        const std::string serverFile = authority.write("server", 0, secret);
        if (serverFile.empty()) {
            std::fprintf(stderr, "bench_event_cost: cannot write an authority file\n");
            return 1;
        }
        serverArgs = {"-auth", serverFile};
    }
    twtest::XvfbServer server("1024x768x24", serverArgs);
    server.setAsDisplay();
    serverPid = server.pid();
    std::optional<std::string> clientFile;
    if (cookie)
        clientFile = authority.write("clients", server.displayNumber(), secret);
    const twtest::ScopedEnv clientAuthority("XAUTHORITY", clientFile);
    benchmark::AddCustomContext("X server", "private Xvfb " + server.display());
    benchmark::AddCustomContext("authorization",
                                cookie ? "MIT-MAGIC-COOKIE-1 from an authority file" : "none");
    benchmark::AddCustomContext("build type", TAPWRIGHT_BUILD_TYPE);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double one = reporter.median("oneEventPerConnection");
    const double xlib = reporter.median("oneEventPerXlibConnection");
    const double floor = reporter.median("keptConnectionFloor");
    const double alone = reporter.median("connectionAlone");
    const std::string group = cookie ? "one event, cookie" : "one event";
    if (one > 0)
        figures.add(group, "own connection", "tapwright", one, "us");
    if (alone > 0)
        figures.add(group, "connection alone, no request", "tapwright", alone, "us");
    if (xlib > 0)
        figures.add(group, "own Xlib connection (before)", "tapwright", xlib, "us");
    if (floor > 0)
        figures.add(group, "kept connection (floor)", "tapwright", floor, "us");
    if (one > 0 && floor > 0)
        figures.add(group, "own / kept", "tapwright", one / floor, "x");
    if (one > 0)
        figures.add(group, "click rate floor (4 events)", "tapwright", 1e6 / (4 * one), "1/s");
    const std::pair<const char*, const char*> serverFigures[] = {
        {"oneEventPerConnection", "X server CPU, own connection"},
        {"connectionAlone", "X server CPU, connection alone"},
        {"oneEventPerXlibConnection", "X server CPU, own Xlib conn."},
        {"keptConnectionFloor", "X server CPU, kept connection"},
    };
    for (const auto& [benchmarkName, figure] : serverFigures)
        if (const double us = reporter.median(std::string(benchmarkName) + " server"); us > 0)
            figures.add(group, figure, "tapwright", us, "us");
    benchmark::Shutdown();
    return 0;
}
