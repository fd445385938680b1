// ClickCycleTest.cpp: the click's steps and its way home, against a made-up server and clock.
#include "ClickCycle.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CaseName.h"

namespace {

using twtest::PrintTo;

using Wake = ClickDevices::Wake;

constexpr TPoint kHome{40, 50};
constexpr TPoint kTarget{100, 200};

// "(x,y)", appended piece by piece: GCC 12 warns, wrongly, about the copy in "(" + string.
std::string text(TPoint p) {
    std::string s = "(";
    s += std::to_string(p.X);
    s += ',';
    s += std::to_string(p.Y);
    s += ')';
    return s;
}

// A server as the click sees it: it keeps the pointer on its screen, can refuse sends, and can
// hold a release back as a window manager's synchronous grab does.
class FakeServer final : public ClickDevices, public ClickCount {
public:
    TPoint pointer = kHome;
    TPoint screen{1024, 768};
    bool buttonDown = false;
    // The next releases stay held in the server until letThrough().
    bool holdReleases = false;
    bool moveFails = false;
    bool pressFails = false;
    bool releaseFails = false;
    uint32_t now = 1000;
    Wake wake = Wake::Never;
    // The milliseconds of a wakeIn, while that is the wake asked for.
    uint32_t wakeInMs = 0;
    // When the last release and the last move back were sent.
    uint32_t releasedAtMs = 0;
    uint32_t backAtMs = 0;
    int clicksLeft = 100;
    std::vector<std::string> sent;
    // Each runs once inside the next such send's event processing, as another timer's handler
    // or the user's hand would.
    std::function<void()> duringMove;
    std::function<void()> duringPress;
    std::function<void()> duringRelease;
    // Runs once just after the next reading: what it does reaches the server after the query.
    std::function<void()> afterReading;

    void letThrough() { buttonDown = false; }
    // The screen changes size; the server pushes the pointer in at the new edges.
    void resize(TPoint size) {
        screen = size;
        pointer = onScreen(pointer);
    }

    PointerReading readPointer() override {
        const PointerReading reading{pointer, buttonDown};
        runOnce(afterReading);
        return reading;
    }
    TPoint screenSize() override { return screen; }
    uint32_t nowMs() override { return now; }
    bool movePointer(TPoint to, TPoint& from) override {
        if (moveFails)
            return false;
        from = pointer;
        pointer = onScreen(to);
        sent.push_back("move" + text(to));
        runOnce(duringMove);
        return true;
    }
    bool movePointerIfAt(TPoint from, TPoint to) override {
        if (moveFails)
            return false;
        if (pointer == from)
            pointer = onScreen(to);
        backAtMs = now;
        sent.push_back("back" + text(to));
        return true;
    }
    bool pressLeft() override {
        if (pressFails)
            return false;
        buttonDown = true;
        sent.emplace_back("press");
        runOnce(duringPress);
        return true;
    }
    bool releaseLeft() override {
        if (releaseFails)
            return false;
        buttonDown = holdReleases;
        releasedAtMs = now;
        sent.emplace_back("release");
        runOnce(duringRelease);
        return true;
    }
    void setWake(Wake when) override {
        wake = when;
        wakeInMs = 0;
    }
    void wakeIn(uint32_t ms) override {
        wake = Wake::Never;
        wakeInMs = ms;
    }
    bool take() override {
        if (clicksLeft <= 0)
            return false;
        --clicksLeft;
        return true;
    }
    void giveBack() override { ++clicksLeft; }

    std::string takeSent() {
        std::string all;
        for (const std::string& s : sent)
            all += s + " ";
        sent.clear();
        return all;
    }

private:
    static void runOnce(std::function<void()>& step) {
        if (step)
            std::exchange(step, nullptr)();
    }
    TPoint onScreen(TPoint p) const {
        return {std::clamp(p.X, 0, screen.X - 1), std::clamp(p.Y, 0, screen.Y - 1)};
    }
};

class ClickCycleTest : public testing::Test {
protected:
    FakeServer server;
    ClickCycle click{server, server};

    void SetUp() override { click.begin(kTarget); }

    // The timer that the cycle asked for, after its time has passed.
    void wakeAfter(uint32_t ms) {
        server.now += ms;
        click.wake();
    }
    // Settle periods pass until the cycle asks for no more.
    void settle() {
        for (int i = 0; i < 100 && server.wake != Wake::Never; ++i)
            wakeAfter(ClickCycle::kSettleMs);
        EXPECT_EQ(server.wake, Wake::Never);
    }
    void expectHome() {
        EXPECT_EQ(server.pointer, kHome) << "the pointer stayed at " << text(server.pointer);
        EXPECT_FALSE(server.buttonDown);
        EXPECT_TRUE(click.atRest());
    }
};

TEST_F(ClickCycleTest, ClicksOnTheTargetAndGoesHomeOneSettleTimeLater) {
    click.due();
    EXPECT_EQ(server.takeSent(), "move(100,200) press release ");
    EXPECT_EQ(server.clicksLeft, 99);
    EXPECT_EQ(server.wake, Wake::Settle);
    EXPECT_EQ(server.pointer, kTarget);
    wakeAfter(ClickCycle::kSettleMs);
    EXPECT_EQ(server.takeSent(), "back(40,50) ");
    EXPECT_EQ(server.wake, Wake::Never);
    expectHome();
}

TEST_F(ClickCycleTest, ClicksFasterThanTheSettleTimeStayOnTheTargetAndGoHomeOnce) {
    for (int i = 0; i < 3; ++i) {
        server.now += 1;
        click.due();
    }
    EXPECT_EQ(server.takeSent(), "move(100,200) press release press release press release ");
    settle();
    EXPECT_EQ(server.takeSent(), "back(40,50) ");
    expectHome();
}

// Ticks that come together (a timer making up those it missed while the loop was busy): at a
// fast run's delay each click follows the last at once, at a slower one half a delay after it,
// so that a run behind its schedule catches up at twice its rate at most, never in a burst.
TEST_F(ClickCycleTest, ClicksThatFellDueTogetherComeAtMostTwiceTheRunsRate) {
    struct Case {
        uint32_t delayMs;
        std::vector<uint32_t> pressesAtMs;
    };
    for (const Case& c : {Case{1, {0, 0, 0, 0}}, Case{2, {0, 1, 2, 3}}, Case{5, {0, 2, 4, 6}},
                          Case{20, {0, 10, 20, 30}}, Case{201, {0, 100, 200, 300}}}) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delayMs);
        FakeServer fake;
        ClickCycle cycle{fake, fake};
        cycle.begin(kTarget, c.delayMs);
        const uint32_t start = fake.now;
        std::vector<uint32_t> pressesAt;
        const auto note = [&] {
            if (fake.takeSent().find("press") != std::string::npos)
                pressesAt.push_back(fake.now - start);
        };
        for (size_t i = 0; i < c.pressesAtMs.size(); ++i) {
            cycle.due();
            note();
        }
        // The loop's next passes, and each wake the cycle asks for once its time has come.
        for (int i = 0; i < 20 && pressesAt.size() < c.pressesAtMs.size(); ++i) {
            fake.now += fake.wakeInMs;
            cycle.wake();
            note();
        }
        EXPECT_EQ(pressesAt, c.pressesAtMs);
    }
}

TEST_F(ClickCycleTest, AUserWhoMovesTheMouseBetweenClicksGetsThePointerBackThere) {
    constexpr TPoint kMoved{600, 500};
    click.due();
    // Before the settle time is up: the pointer leaves the target by the user's hand.
    server.pointer = kMoved;
    server.now += 2;
    click.due();
    settle();
    EXPECT_EQ(server.pointer, kMoved);
    EXPECT_EQ(click.savedPoint(), kMoved);
}

struct PlaceCase {
    const char* name;
    TPoint target;
    TPoint landing;
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.name;
}

class ClampedTarget : public ClickCycleTest, public testing::WithParamInterface<PlaceCase> {};

// The server puts the pointer on the screen's edge; finding it there is not a move of the user's.
// Each click sends its motion again, for a screen that may have grown meanwhile.
TEST_P(ClampedTarget, IsNotTakenForTheUsersPlace) {
    const PlaceCase& c = GetParam();
    click.begin(c.target);
    click.due();
    ASSERT_EQ(server.pointer, c.landing);
    EXPECT_EQ(click.placedPoint(), c.landing);
    server.now += 2;
    click.due();
    std::string expected;
    for (int i = 0; i < 2; ++i)
        expected.append("move").append(text(c.target)).append(" press release ");
    EXPECT_EQ(server.takeSent(), expected);
    settle();
    expectHome();
}

INSTANTIATE_TEST_SUITE_P(, ClampedTarget,
                         testing::Values(PlaceCase{"BeyondTheRightEdge", {5000, 300}, {1023, 300}},
                                         PlaceCase{"AboveTheTop", {300, -20}, {300, 0}},
                                         PlaceCase{"BeyondACorner", {-5, 9000}, {0, 767}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClickCycleTest, AScreenThatShrinksUnderThePointerIsNotTakenForTheUser) {
    click.begin({750, 650});
    click.due();
    server.resize({800, 600});
    ASSERT_EQ(server.pointer, (TPoint{750, 599}));
    server.now += 2;
    click.due();
    // It grows back, and the pointer stays where the small screen put it.
    server.resize({1024, 768});
    server.now += 2;
    click.due();
    settle();
    expectHome();
}

// Where the user's hand moves the pointer during the first click.
enum class UserStep {
    // After the due tick's reading, before the motion to the target reaches the server.
    BeforeMoveToTarget,
    AfterMoveToTarget,
    AfterPress,
    AfterRelease,
    DuringTheSettle,
    AfterTheWakesReading
};

struct UserMoveCase {
    const char* name;
    UserStep step;
};

class AUserMove : public ClickCycleTest, public testing::WithParamInterface<UserMoveCase> {};

// Wherever in the click the move comes, from just after the due tick's reading to after the
// reading that decides the way home, the pointer stays where the user put it, and the next click
// goes back there.
TEST_P(AUserMove, IsNeverUndone) {
    constexpr TPoint kMoved{600, 500};
    const auto userMoves = [&] { server.pointer = kMoved; };
    switch (GetParam().step) {
    case UserStep::BeforeMoveToTarget:
        server.afterReading = userMoves;
        break;
    case UserStep::AfterMoveToTarget:
        server.duringMove = userMoves;
        break;
    case UserStep::AfterPress:
        server.duringPress = userMoves;
        break;
    case UserStep::AfterRelease:
        server.duringRelease = userMoves;
        break;
    case UserStep::DuringTheSettle:
    case UserStep::AfterTheWakesReading:
        break;
    }
    click.due();
    if (GetParam().step == UserStep::DuringTheSettle)
        userMoves();
    if (GetParam().step == UserStep::AfterTheWakesReading)
        server.afterReading = userMoves;
    settle();
    EXPECT_EQ(server.pointer, kMoved) << "the pointer went to " << text(server.pointer);
    EXPECT_TRUE(click.atRest());
    server.takeSent();
    server.now += 50;
    click.due();
    settle();
    EXPECT_EQ(server.takeSent(), "move(100,200) press release back(600,500) ");
    EXPECT_EQ(server.pointer, kMoved);
}

INSTANTIATE_TEST_SUITE_P(
    , AUserMove,
    testing::Values(UserMoveCase{"BeforeTheMoveToTheTarget", UserStep::BeforeMoveToTarget},
                    UserMoveCase{"AfterTheMoveToTheTarget", UserStep::AfterMoveToTarget},
                    UserMoveCase{"AfterThePress", UserStep::AfterPress},
                    UserMoveCase{"AfterTheRelease", UserStep::AfterRelease},
                    UserMoveCase{"DuringTheSettleTime", UserStep::DuringTheSettle},
                    UserMoveCase{"AfterTheWakesReading", UserStep::AfterTheWakesReading}),
    twtest::CaseNamer());

struct GrowCase {
    const char* name;
    // From one click to the next: below the settle time the pointer stays on the target.
    uint32_t gapMs;
};

class AScreenThatGrows : public ClickCycleTest, public testing::WithParamInterface<GrowCase> {};

// The target lies beyond the edge until the screen grows; the next click reaches it, and the
// pointer still goes home.
TEST_P(AScreenThatGrows, BringsTheNextClickToTheTarget) {
    constexpr TPoint kBeyond{1500, 300};
    const bool homeBetween = GetParam().gapMs >= ClickCycle::kSettleMs;
    const auto nextClick = [&] {
        server.now += GetParam().gapMs;
        click.due();
    };
    click.begin(kBeyond);
    click.due();
    ASSERT_EQ(server.pointer, (TPoint{1023, 300}));
    if (homeBetween)
        settle();
    server.resize({2048, 768});
    server.takeSent();
    nextClick();
    EXPECT_EQ(server.takeSent(), "move(1500,300) press release ");
    EXPECT_EQ(server.pointer, kBeyond);
    // The click was made while the screen was still taken as it was.
    if (homeBetween) {
        settle();
        EXPECT_EQ(server.takeSent(), "back(40,50) ");
    }
    nextClick();
    EXPECT_EQ(server.pointer, kBeyond);
    settle();
    expectHome();
}

INSTANTIATE_TEST_SUITE_P(, AScreenThatGrows,
                         testing::Values(GrowCase{"ClicksFasterThanTheSettleTime", 2},
                                         GrowCase{"HomeBetweenClicks", 20}),
                         twtest::CaseNamer());

TEST_F(ClickCycleTest, AMoveBackThatFailsIsTriedAgainEachSettleTimeUntilItGoesThrough) {
    click.due();
    server.takeSent();
    server.moveFails = true;
    for (int i = 0; i < 5; ++i) {
        wakeAfter(ClickCycle::kSettleMs);
        EXPECT_EQ(server.wake, Wake::Settle) << "no further try after " << i + 1;
    }
    EXPECT_EQ(server.pointer, kTarget);
    // A click in between still knows the user's place.
    server.moveFails = false;
    server.pressFails = true;
    click.due();
    server.pressFails = false;
    settle();
    expectHome();
}

struct LastTryCase {
    const char* name;
    void (ClickCycle::*end)();
};

void PrintTo(const LastTryCase& c, std::ostream* out) {
    *out << c.name;
}

class AtTheEnd : public ClickCycleTest, public testing::WithParamInterface<LastTryCase> {};

// The end of a run, or of the process, tries a failed move back at once, once more.
TEST_P(AtTheEnd, AFailedMoveBackIsTriedOnceMore) {
    click.due();
    server.moveFails = true;
    wakeAfter(ClickCycle::kSettleMs);
    ASSERT_EQ(server.pointer, kTarget);
    server.moveFails = false;
    (click.*GetParam().end)();
    expectHome();
}

INSTANTIATE_TEST_SUITE_P(, AtTheEnd,
                         testing::Values(LastTryCase{"OfTheRun", &ClickCycle::endRun},
                                         LastTryCase{"OfTheProcess", &ClickCycle::finish}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClickCycleTest, TheEndOfARunLeavesASuccessfulClickItsSettleTime) {
    click.due();
    click.endRun();
    EXPECT_EQ(server.pointer, kTarget);
    settle();
    expectHome();
}

// A run that ends (its count runs out, the timer's next tick ends it, or the user stops it)
// while a tick that fell due inside the last click's sends is owed: that click is not made,
// and the last one made keeps the pointer on the target for its settle time all the same.
TEST_F(ClickCycleTest, AClickOwedAtTheEndOfARunLeavesTheLastItsSettleTime) {
    struct Case {
        const char* name;
        uint32_t delayMs;
        int clicksLeft;
        void (ClickCycle::*end)();
    };
    // Owed at once at 1 ms, and half a delay after the last press at 5 and 20 ms.
    for (const Case& c :
         {Case{"CountRunsOutAtOnce", 1, 1, nullptr}, Case{"CountRunsOutAfterAGap", 20, 1, nullptr},
          Case{"EndedAtOnce", 1, 1, &ClickCycle::endRun},
          Case{"StoppedAtOnce", 1, 100, &ClickCycle::stop},
          Case{"StoppedWithinAGap", 5, 100, &ClickCycle::stop}}) {
        SCOPED_TRACE(c.name);
        FakeServer fake;
        ClickCycle cycle{fake, fake};
        cycle.begin(kTarget, c.delayMs);
        fake.clicksLeft = c.clicksLeft;
        fake.duringRelease = [&] { cycle.due(); };
        cycle.due();
        if (c.end)
            (cycle.*c.end)();
        // The wakes asked for, each when it comes; a poll comes within the millisecond.
        for (int i = 0; i < 100 && !cycle.atRest(); ++i) {
            if (fake.wakeInMs > 0)
                fake.now += std::exchange(fake.wakeInMs, 0);
            else if (fake.wake == Wake::Settle)
                fake.now += ClickCycle::kSettleMs;
            else if (fake.wake != Wake::Never)
                fake.now += 1;
            else
                break;
            cycle.wake();
        }
        EXPECT_EQ(fake.takeSent(), "move(100,200) press release back(40,50) ");
        EXPECT_GE(fake.backAtMs - fake.releasedAtMs, ClickCycle::kSettleMs);
        EXPECT_TRUE(cycle.atRest());
    }
}

TEST_F(ClickCycleTest, APressThatFailsMakesNoClickAndTheNextDueTriesAgain) {
    server.pressFails = true;
    click.due();
    EXPECT_EQ(server.takeSent(), "move(100,200) ");
    EXPECT_EQ(server.clicksLeft, 100) << "a click that was not made was counted";
    server.pressFails = false;
    server.now += 2;
    click.due();
    EXPECT_EQ(server.takeSent(), "press release ");
    EXPECT_EQ(server.clicksLeft, 99);
    settle();
    expectHome();
}

TEST_F(ClickCycleTest, AMoveToTheTargetThatFailsMakesNoPressAndNoClick) {
    server.moveFails = true;
    click.due();
    EXPECT_EQ(server.takeSent(), "");
    EXPECT_EQ(server.clicksLeft, 100);
    EXPECT_TRUE(click.atRest());
}

TEST_F(ClickCycleTest, AFailedPressGivesItsCountBackOnlyToItsOwnRun) {
    // Inside the failing press, the user stops and starts a new run of 5.
    class RestartingServer final : public ClickDevices {
    public:
        RestartingServer(FakeServer& server, ClickCycle*& click) : server_(server), click_(click) {}
        PointerReading readPointer() override { return server_.readPointer(); }
        TPoint screenSize() override { return server_.screenSize(); }
        uint32_t nowMs() override { return server_.nowMs(); }
        bool movePointer(TPoint to, TPoint& from) override { return server_.movePointer(to, from); }
        bool movePointerIfAt(TPoint from, TPoint to) override {
            return server_.movePointerIfAt(from, to);
        }
        bool pressLeft() override {
            click_->stop();
            server_.clicksLeft = 5;
            click_->begin(kTarget);
            return false;
        }
        bool releaseLeft() override { return server_.releaseLeft(); }
        void setWake(Wake when) override { server_.setWake(when); }
        void wakeIn(uint32_t ms) override { server_.wakeIn(ms); }

    private:
        FakeServer& server_;
        ClickCycle*& click_;
    };
    ClickCycle* self = nullptr;
    RestartingServer restarting(server, self);
    ClickCycle restarted(restarting, server);
    self = &restarted;
    restarted.begin(kTarget);
    restarted.due();
    EXPECT_EQ(server.clicksLeft, 5);
}

TEST_F(ClickCycleTest, AReleaseThatFailsIsSentBeforeAnythingElse) {
    server.releaseFails = true;
    click.due();
    EXPECT_EQ(server.takeSent(), "move(100,200) press ");
    EXPECT_FALSE(click.atRest());
    // Still failing at the settle: no move back with the button down.
    wakeAfter(ClickCycle::kSettleMs);
    EXPECT_EQ(server.takeSent(), "");
    EXPECT_EQ(server.wake, Wake::Settle);
    server.releaseFails = false;
    settle();
    EXPECT_EQ(server.takeSent(), "release back(40,50) ");
    expectHome();
}

TEST_F(ClickCycleTest, AWakeInsideARetriedReleaseDoesNotSendItAgain) {
    server.releaseFails = true;
    click.due();
    server.releaseFails = false;
    server.takeSent();
    server.duringRelease = [&] { click.wake(); };
    server.now += 2;
    click.due();
    EXPECT_EQ(server.takeSent(), "release press release ");
}

TEST_F(ClickCycleTest, AHeldReleaseKeepsTheNextClickUntilItGoesThroughThenClicksAtOnce) {
    server.holdReleases = true;
    click.due();
    server.takeSent();
    server.now += 1;
    click.due();
    EXPECT_EQ(server.takeSent(), "") << "a press sent now would be dropped by the server";
    EXPECT_EQ(server.wake, Wake::Poll);
    EXPECT_EQ(server.clicksLeft, 99);
    wakeAfter(0); // a poll comes within the millisecond
    EXPECT_EQ(server.takeSent(), "");
    EXPECT_EQ(server.wake, Wake::Poll);
    // A further tick while it waits is owed: it follows the held click, also waiting for the
    // button to come up.
    server.now += 1;
    click.due();
    server.letThrough();
    wakeAfter(0); // a poll comes within the millisecond
    EXPECT_EQ(server.takeSent(), "press release ");
    EXPECT_EQ(server.wake, Wake::Soon) << "the owed click looks at once";
    wakeAfter(0);
    EXPECT_EQ(server.takeSent(), "") << "the owed click waits for its release too";
    EXPECT_EQ(server.wake, Wake::Poll);
    server.holdReleases = false;
    server.letThrough();
    wakeAfter(0);
    EXPECT_EQ(server.takeSent(), "press release ");
    EXPECT_EQ(server.clicksLeft, 97);
    EXPECT_EQ(server.wake, Wake::Settle);
    settle();
    expectHome();
}

TEST_F(ClickCycleTest, AClickThatFellDueInsideTheSendsIsMadeAtOnceAfterThem) {
    server.duringRelease = [&] { click.due(); };
    click.due();
    EXPECT_EQ(server.takeSent(), "move(100,200) press release ");
    EXPECT_EQ(server.wake, Wake::Soon);
    wakeAfter(0);
    EXPECT_EQ(server.takeSent(), "press release ");
    EXPECT_EQ(server.clicksLeft, 98);
    settle();
    expectHome();
}

// Ticks that came while a click was held back, and how long the hold lasted after the last of
// them: those within the catch-up follow the held click, older ones are skipped.
struct OwedCase {
    const char* name;
    int ticksWhileHeld;
    uint32_t heldAfterMs;
    int clicksAfter;
};

void PrintTo(const OwedCase& c, std::ostream* out) {
    *out << c.name;
}

class OwedClicks : public ClickCycleTest, public testing::WithParamInterface<OwedCase> {};

TEST_P(OwedClicks, FollowTheHeldClickWhileTheyAreRecent) {
    const OwedCase& c = GetParam();
    server.clicksLeft = 100000;
    server.holdReleases = true;
    click.due();
    server.now += 1;
    click.due(); // held
    for (int i = 0; i < c.ticksWhileHeld; ++i) {
        server.now += 1;
        click.due();
    }
    server.now += c.heldAfterMs;
    server.holdReleases = false;
    server.letThrough();
    server.takeSent();
    int clicks = 0;
    for (int i = 0; i < 3000 && (server.wake == Wake::Poll || server.wake == Wake::Soon); ++i) {
        wakeAfter(0);
        clicks += server.takeSent() == "press release " ? 1 : 0;
    }
    EXPECT_EQ(clicks, 1 + c.clicksAfter) << "the held click and the owed ones";
    settle();
    expectHome();
}

INSTANTIATE_TEST_SUITE_P(
    ClickCycle, OwedClicks,
    testing::Values(OwedCase{"NoneOwed", 0, 1, 0}, OwedCase{"ThreeRecent", 3, 1, 3},
                    // The first of four fell due 3 ms before the last: it alone is too late.
                    OwedCase{"OldestTooLate", 4, ClickCycle::kCatchUpMs - 2, 3},
                    OwedCase{"AllTooLate", 3, ClickCycle::kCatchUpMs + 1, 0},
                    // More than the ring holds: the oldest are too late in any case.
                    OwedCase{"MoreThanKept", 2100, 1, static_cast<int>(ClickCycle::kCatchUpMs)}),
    twtest::CaseNamer());

TEST_F(ClickCycleTest, AStopDropsTheClicksOwed) {
    server.holdReleases = true;
    click.due();
    server.now += 1;
    click.due();
    server.now += 1;
    click.due();
    click.stop();
    server.holdReleases = false;
    server.letThrough();
    server.takeSent();
    settle();
    EXPECT_EQ(server.takeSent(), "back(40,50) ");
    EXPECT_EQ(server.clicksLeft, 99);
    expectHome();
}

TEST_F(ClickCycleTest, AHeldReleaseKeepsThePointerOnTheTargetAndThenGetsOneMoreSettleTime) {
    server.holdReleases = true;
    click.due();
    server.takeSent();
    for (int i = 0; i < 5; ++i)
        wakeAfter(ClickCycle::kSettleMs);
    EXPECT_EQ(server.takeSent(), "") << "a move back now would undo the click";
    server.letThrough();
    wakeAfter(ClickCycle::kSettleMs);
    EXPECT_EQ(server.takeSent(), "");
    wakeAfter(ClickCycle::kSettleMs);
    EXPECT_EQ(server.takeSent(), "back(40,50) ");
}

TEST_F(ClickCycleTest, AButtonDownLongerThanTheLimitIsTheUsersAndTheClicksGoOn) {
    server.holdReleases = true;
    click.due();
    server.takeSent();
    server.holdReleases = false;
    server.now += ClickCycle::kMaxHeldMs;
    click.due();
    EXPECT_EQ(server.takeSent(), "press release ");
}

TEST_F(ClickCycleTest, AStopDropsAClickHeldBack) {
    server.holdReleases = true;
    click.due();
    server.takeSent();
    server.now += 1;
    click.due();
    click.stop();
    server.letThrough();
    settle();
    EXPECT_EQ(server.takeSent(), "back(40,50) ");
    EXPECT_EQ(server.clicksLeft, 99);
}

} // namespace
