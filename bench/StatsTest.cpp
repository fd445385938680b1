// StatsTest.cpp: the figures every benchmark table is made of.
#include "Stats.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "CaseName.h"

namespace {

struct PercentileCase {
    const char* name;
    std::vector<double> values;
    double p;
    double expected;
};

class Percentile : public testing::TestWithParam<PercentileCase> {};

TEST_P(Percentile, IsTheNearestRank) {
    EXPECT_DOUBLE_EQ(percentile(GetParam().values, GetParam().p), GetParam().expected);
}

std::vector<double> oneToHundred() {
    std::vector<double> v;
    for (int i = 100; i >= 1; --i) // unsorted on purpose
        v.push_back(i);
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Percentile,
    testing::Values(PercentileCase{"Empty", {}, 50, 0}, PercentileCase{"One", {7}, 99, 7},
                    PercentileCase{"MedianOfFourIsTheSecond", {4, 1, 3, 2}, 50, 2},
                    PercentileCase{"P99OfHundred", oneToHundred(), 99, 99},
                    PercentileCase{"P100IsTheMax", oneToHundred(), 100, 100},
                    PercentileCase{"P0IsTheMin", oneToHundred(), 0, 1},
                    // Over 199 intervals p99 is the second largest: one stall alone does not
                    // decide it.
                    PercentileCase{"P99OfFewIsNotTheMax",
                                   [] {
                                       std::vector<double> v(199, 1.0);
                                       v[10] = 9;
                                       v[20] = 5;
                                       return v;
                                   }(),
                                   99, 5}),
    twtest::CaseNamer());

// Click times in microseconds from millisecond offsets.
std::vector<uint64_t> at(std::initializer_list<double> ms) {
    std::vector<uint64_t> us;
    for (double m : ms)
        us.push_back(static_cast<uint64_t>(m * 1000));
    return us;
}

TEST(PeriodStats, AnExactRunHasNoDriftAndNoDeviation) {
    const PeriodStats s = periodStats(at({100, 120, 140, 160, 180}), 20);
    EXPECT_EQ(s.clicks, 5u);
    EXPECT_DOUBLE_EQ(s.meanPeriodMs, 20);
    EXPECT_DOUBLE_EQ(s.driftMs, 0);
    EXPECT_DOUBLE_EQ(s.maxDevMs, 0);
    EXPECT_DOUBLE_EQ(s.clicksPerSecond, 50);
}

TEST(PeriodStats, ALateFirstClickCountsInTheWholeRunOnly) {
    // The first click came 2 ms late against the rest: the run is 2 ms short over all, and exact
    // from the second click.
    const PeriodStats s = periodStats(at({0, 22, 42, 62, 82}), 20);
    EXPECT_DOUBLE_EQ(s.driftMs, 2);
    EXPECT_DOUBLE_EQ(s.maxDevMs, 2);
    EXPECT_DOUBLE_EQ(s.driftFromSecondMs, 0);
    EXPECT_DOUBLE_EQ(s.p99DevFromSecondMs, 0);
}

TEST(PeriodStats, EarlyClicksDriftBelowZero) {
    const PeriodStats s = periodStats(at({0, 19, 38}), 20);
    EXPECT_DOUBLE_EQ(s.driftMs, -2);
    EXPECT_DOUBLE_EQ(s.p50DevMs, 1);
    EXPECT_DOUBLE_EQ(s.driftFromSecondMs, -1);
}

TEST(PeriodStats, TooFewClicksGiveCountsAndZeros) {
    for (const auto& times : {at({}), at({5}), at({5, 25})}) {
        const PeriodStats s = periodStats(times, 20);
        EXPECT_EQ(s.clicks, times.size());
        EXPECT_DOUBLE_EQ(s.driftFromSecondMs, 0);
        EXPECT_DOUBLE_EQ(s.p99DevFromSecondMs, 0);
        if (times.size() < 2) {
            EXPECT_DOUBLE_EQ(s.clicksPerSecond, 0);
        }
    }
}

TEST(PeriodStats, ALongRunIsTakenInOnePass) {
    // 100 000 clicks at 1 ms, as the soak makes them.
    std::vector<uint64_t> times(100000);
    for (std::size_t i = 0; i < times.size(); ++i)
        times[i] = i * 1000;
    const PeriodStats s = periodStats(times, 1);
    EXPECT_EQ(s.clicks, 100000u);
    EXPECT_NEAR(s.clicksPerSecond, 1000, 1e-6);
    EXPECT_NEAR(s.driftFromSecondMs, 0, 1e-6);
}

} // namespace

namespace {

// Clicks every 20 ms whose events usually take 0.5 ms from the first one to the press sent,
// and whose press arrives 0.1 ms after it is sent.
struct ClickSeries {
    std::vector<uint64_t> arrived, started, pressSent;
    explicit ClickSeries(int clicks) {
        for (int i = 0; i < clicks; ++i) {
            started.push_back(1000000 + uint64_t(i) * 20000);
            pressSent.push_back(started.back() + 500);
            arrived.push_back(pressSent.back() + 100);
        }
    }
    // The tick of click i came lateUs late; everything after it in the click moves with it.
    void lateTick(std::size_t i, uint64_t lateUs) {
        started[i] += lateUs;
        pressSent[i] += lateUs;
        arrived[i] += lateUs;
    }
    // The events of click i took slowUs longer.
    void slowEvents(std::size_t i, uint64_t slowUs) {
        pressSent[i] += slowUs;
        arrived[i] += slowUs;
    }
    LateClicks split() const { return lateClicks(arrived, started, pressSent, 20, 1); }
};

TEST(LateClicks, AnEvenRunHasNone) {
    const LateClicks s = ClickSeries(50).split();
    EXPECT_EQ(s.late, 0u);
    EXPECT_DOUBLE_EQ(s.p50EventsMs, 0.5);
    EXPECT_DOUBLE_EQ(s.p99EventsMs, 0.5);
}

TEST(LateClicks, TellALateTickFromSlowEvents) {
    ClickSeries run(50);
    run.lateTick(10, 3000);
    run.slowEvents(20, 4000);
    run.slowEvents(30, 4000);
    run.slowEvents(40, 800); // under the threshold: not late
    const LateClicks s = run.split();
    EXPECT_EQ(s.late, 3u);
    EXPECT_EQ(s.lateInEvents, 2u);
    EXPECT_DOUBLE_EQ(s.p50EventsMs, 0.5);
    EXPECT_DOUBLE_EQ(s.p99EventsMs, 4.5);
}

TEST(LateClicks, LatenessIsAgainstTheRunsUsualOffset) {
    // A first press that came early shifts no other click into lateness.
    ClickSeries run(20);
    run.arrived[0] -= 2000;
    EXPECT_EQ(run.split().late, 0u);
}

TEST(LateClicks, SeriesOfUnequalLengthUseTheShortest) {
    ClickSeries run(10);
    run.pressSent.resize(4);
    EXPECT_DOUBLE_EQ(run.split().p99EventsMs, 0.5);
    EXPECT_EQ(lateClicks({}, {}, {}, 20, 1).late, 0u);
}

} // namespace
