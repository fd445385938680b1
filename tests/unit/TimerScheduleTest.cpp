// TimerScheduleTest.cpp: due times of the periodic timer against a made-up clock.
#include "TimerSchedule.h"

#include <gtest/gtest.h>

namespace {

TEST(TimerSchedule, FirstTickIsOnePeriodAfterTheStart) {
    TimerSchedule s(1'000'000, 20'000);
    EXPECT_EQ(s.due(), 1'020'000);
}

TEST(TimerSchedule, LatenessDoesNotAccumulate) {
    TimerSchedule s(0, 20'000);
    // Each tick is dispatched 700 us late and takes time; the next stays on the grid.
    int64_t due = s.due();
    for (int k = 1; k <= 1000; ++k) {
        ASSERT_EQ(due, k * 20'000);
        due = s.advance(due + 700);
    }
}

TEST(TimerSchedule, MissedDeadlinesAreSkippedNotBurst) {
    TimerSchedule s(0, 10'000);
    // Dispatched at 35 ms for the tick due at 10 ms: 20 and 30 are gone, the next is 40.
    EXPECT_EQ(s.advance(35'000), 40'000);
    // Exactly on a grid point: that one is the tick being dispatched, the next follows.
    EXPECT_EQ(s.advance(40'000), 50'000);
}

TEST(TimerSchedule, EarlyDispatchCountsAsTheDueTick) {
    TimerSchedule s(0, 10'000);
    EXPECT_EQ(s.advance(9'999), 20'000);
}

} // namespace
