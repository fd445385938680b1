// RealAppPlanTest.cpp: the run list a user types, and the figures made of a run's time.
#include "RealAppPlan.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CaseName.h"

namespace {

using twtest::PrintTo;

struct RunsCase {
    const char* name;
    const char* text;
    std::optional<std::vector<RunSpec>> expected;
};

class ParseRuns : public testing::TestWithParam<RunsCase> {};

TEST_P(ParseRuns, TakesWholeListsOnly) {
    EXPECT_EQ(parseRuns(GetParam().text), GetParam().expected);
}

// A list that is taken in part would run something other than what was asked, quietly.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseRuns,
    testing::Values(RunsCase{"One", "1:1000", std::vector<RunSpec>{{1, 1000}}},
                    RunsCase{"Three", "20:200,5:500,1:1000",
                             std::vector<RunSpec>{{20, 200}, {5, 500}, {1, 1000}}},
                    RunsCase{"Empty", "", std::nullopt}, RunsCase{"NoCount", "20", std::nullopt},
                    RunsCase{"TrailingComma", "20:200,", std::nullopt},
                    RunsCase{"GarbageAfterARun", "20:200x", std::nullopt},
                    RunsCase{"GarbageAfterTheFirst", "20:200;5:500", std::nullopt},
                    RunsCase{"ZeroDelay", "0:100", std::nullopt},
                    RunsCase{"NegativeCount", "5:-1", std::nullopt},
                    RunsCase{"SpaceInside", "20: 200", std::nullopt}),
    twtest::CaseNamer());

TEST(RunFigures, TheScheduleIsNTimesD) {
    // 200 clicks at 20 ms are due by 4 s; 5 s is a quarter late.
    EXPECT_DOUBLE_EQ(scheduleRatio(4000, {20, 200}), 1.0);
    EXPECT_DOUBLE_EQ(scheduleRatio(5000, {20, 200}), 1.25);
    EXPECT_DOUBLE_EQ(scheduleRatio(2340, {1, 1000}), 2.34);
}

TEST(RunFigures, CountedPerSecondIsOfTheWholeRun) {
    EXPECT_DOUBLE_EQ(countedPerSecond(1000, 2500), 400);
    EXPECT_DOUBLE_EQ(countedPerSecond(723, 1000), 723);
    EXPECT_DOUBLE_EQ(countedPerSecond(5, 0), 0);
}

struct ArgsCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> expected;
};

class OneDesktopArgs : public testing::TestWithParam<ArgsCase> {};

TEST_P(OneDesktopArgs, KeepsEverythingButTheDesktopChoice) {
    EXPECT_EQ(oneDesktopArgs(GetParam().args, "i3"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OneDesktopArgs,
    testing::Values(
        ArgsCase{"Nothing", {}, {"--desktop", "i3"}},
        ArgsCase{"OthersKeptInOrder",
                 {"--only", "gtk3", "--load", "--runs", "1:10"},
                 {"--only", "gtk3", "--load", "--runs", "1:10", "--desktop", "i3"}},
        // The value goes with its option: "openbox" left behind would be taken as an option.
        ArgsCase{"DesktopsAndTheirValuesGo",
                 {"--desktop", "openbox", "--only", "qt5", "--desktop", "fluxbox", "--no-wm"},
                 {"--only", "qt5", "--desktop", "i3"}}),
    twtest::CaseNamer());

} // namespace
