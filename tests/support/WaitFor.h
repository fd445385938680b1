// WaitFor.h: poll a condition until it holds or a deadline passes.
#pragma once

#include <algorithm>
#include <chrono>
#include <concepts>
#include <thread>

namespace twtest {

using namespace std::chrono_literals;

// Checks pred() every `poll` until it is true (returns true) or `deadline` has passed (returns
// false; pred() is checked once more at the deadline). Deadlines are generous: only a failure
// waits them out.
template <class Pred>
bool waitFor(Pred pred, std::chrono::milliseconds deadline = 10s,
             std::chrono::milliseconds poll = 2ms) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (true) {
        if (pred())
            return true;
        auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return pred();
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(poll, end - now));
    }
}

// As above, but runs pump() between checks (then sleeps `poll`), e.g. for in-process GTK tests:
//   waitFor([&] { return done; }, 5s, [] { while (gtk_events_pending()) gtk_main_iteration(); });
// pump should not block for long: the deadline is only checked between pumps.
template <class Pred, class Pump>
requires std::invocable<Pump&>
bool waitFor(Pred pred, std::chrono::milliseconds deadline, Pump pump,
             std::chrono::milliseconds poll = 1ms) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (true) {
        if (pred())
            return true;
        auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return pred();
        pump();
        if (pred())
            return true;
        now = std::chrono::steady_clock::now();
        if (now >= end)
            return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(poll, end - now));
    }
}

} // namespace twtest
