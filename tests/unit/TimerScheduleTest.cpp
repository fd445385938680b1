// TimerScheduleTest.cpp: due times of the periodic timer against a made-up clock.
#include "TimerSchedule.h"

#include <algorithm>
#include <vector>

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

// A 1 ms timer that makes up ticks up to 3 ms late. Each row: when the tick due at 10 ms is
// dispatched, and the due time it leaves for the next.
TEST(TimerSchedule, TicksMissedByLessThanTheCatchUpFollowAtOnceOlderOnesAreSkipped) {
    struct Case {
        int64_t dispatchedUs;
        int64_t nextUs;
    };
    for (const Case c : {Case{10'000, 11'000},  // on time
                         Case{11'500, 11'000},  // 11 missed by 0.5 ms: due now
                         Case{13'999, 11'000},  // missed by just under the catch-up
                         Case{14'000, 15'000},  // by the whole catch-up: skipped to the grid
                         Case{50'300, 51'000}}) // after a long pause
    {
        TimerSchedule s(9'000, 1'000, 3'000);
        EXPECT_EQ(s.advance(c.dispatchedUs), c.nextUs) << "dispatched at " << c.dispatchedUs;
    }
}

TEST(TimerSchedule, CatchingUpEndsOnTheGrid) {
    TimerSchedule s(0, 1'000, 20'000);
    // The tick due at 1 ms takes 5.2 ms: the ticks due at 2 to 6 ms follow it one after
    // another, 10 us each, and the one due at 7 ms comes at 7 ms.
    s.advance(1'000);
    std::vector<int64_t> dispatched;
    for (int64_t now = 6'200; dispatched.size() < 6; now += 10) {
        now = std::max(now, s.due());
        dispatched.push_back(now);
        s.advance(now);
    }
    EXPECT_EQ(dispatched, (std::vector<int64_t>{6'200, 6'210, 6'220, 6'230, 6'240, 7'000}));
}

TEST(TimerSchedule, EarlyDispatchCountsAsTheDueTick) {
    TimerSchedule s(0, 10'000);
    EXPECT_EQ(s.advance(9'999), 20'000);
}

} // namespace
