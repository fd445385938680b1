// WaitFor.h: poll a condition until it holds or a deadline passes.
#pragma once

#include <algorithm>
#include <chrono>
#include <concepts>
#include <thread>
#include <utility>

namespace twtest {

// Checks pred(), then runs pump() and checks again, then sleeps `poll`, until pred() is true
// (returns true) or `deadline` has passed (returns false; pred() is checked once more at the
// deadline). In-process GTK tests pump their main loop, e.g.
//   waitFor([&] { return done; }, 5s, [] { while (gtk_events_pending()) gtk_main_iteration(); });
// pump should not block for long: the deadline is only checked between pumps. Deadlines are
// generous: only a failure waits them out.
template <class Pred, class Pump>
requires std::invocable<Pump&>
bool waitFor(Pred&& pred, std::chrono::milliseconds deadline, Pump&& pump,
             std::chrono::milliseconds poll = std::chrono::milliseconds(1)) {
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

// The same with nothing to pump: for conditions that other processes make true.
template <class Pred>
bool waitFor(Pred pred, std::chrono::milliseconds deadline = std::chrono::seconds(10),
             std::chrono::milliseconds poll = std::chrono::milliseconds(2)) {
    return waitFor(
        std::move(pred), deadline, [] {}, poll);
}

} // namespace twtest
