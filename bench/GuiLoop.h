// GuiLoop.h: running the tool's GUI loop in a benchmark until a condition holds.
#pragma once

#include <chrono>
#include <functional>

// Runs the GUI loop until pred holds or the deadline passes. The loop sleeps in its own poll, so
// the timers fire as they would in the tool; a wake-up every wakeEvery lets the deadline, and a
// condition that no event of the loop signals (another process's window, say), be noticed.
bool pumpUntil(const std::function<bool()>& pred, std::chrono::steady_clock::duration deadline,
               std::chrono::milliseconds wakeEvery = std::chrono::milliseconds(100));
