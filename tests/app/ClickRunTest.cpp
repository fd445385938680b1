// ClickRunTest.cpp: the click run driven through Form1's controls, watched by a recorder window.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtk/gtk.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "CaseName.h"
#include "ChildProcess.h"
#include "DialogAnswerer.h"
#include "InputServices.h"
#include "MainWindowFixture.h"
#include "Platform.h"
#include "Recorder.h"
#include "SyntheticInput.h"
#include "SysUtils.h"
#include "TApplication.h"
#include "TTimer.h"
#include "Unit1.h"
#include "WaitFor.h"
#include "XMouseInput.h"

namespace {

using twtest::PrintTo;
using namespace std::chrono_literals;
using twtest::Event;
using twtest::ScreenPoint;

// Where the test's own marker click on the recorder goes.
constexpr ScreenPoint kMarker{290, 390};

// The four passes of event processing of one click, in their order; the last one comes from the
// move back, one settle time after the release, when no other click comes first.
enum ClickPoint { kAfterMoveToTarget = 1, kAfterPress, kAfterRelease, kAfterMoveBack };

// The window layer's services, plus steps of the test run at chosen passes of event processing:
// where a user's click or a hotkey poll would be handled in the middle of a click.
class SteppedServices final : public InputServices {
public:
    SteppedServices() { setInputServices(this); }
    ~SteppedServices() override { setInputServices(nullptr); }

    // Passes are counted from the last reset; every click makes four while each tick finds the
    // last click at rest (see ClickRun::ticksOnlyAtRest). A click that finds the pointer still on
    // the target makes no motion.
    void reset() {
        passes_ = 0;
        steps_.clear();
    }
    void at(int click, ClickPoint point, std::function<void()> step) {
        atPass((click - 1) * 4 + point, std::move(step));
    }
    void atPass(int pass, std::function<void()> step) { steps_[pass] = std::move(step); }

    void processMessages() override {
        if (auto it = steps_.find(++passes_); it != steps_.end()) {
            const std::function<void()> step = std::move(it->second);
            steps_.erase(it);
            step();
        }
        Application->ProcessMessages();
    }
    TPoint cursorPos() override { return GetCursorPos(); }
    TPoint clientToScreen(const TControl& control, TPoint point) override {
        return control.ClientToScreen(point);
    }
    uint32_t tickCount() override { return GetTickCount(); }

private:
    int passes_ = 0;
    std::map<int, std::function<void()>> steps_;
};

std::string invalidIntegerText(const std::string& text) {
    return "\"" + text +
           "\" is an invalid integer.\n\nPress OK to ignore and risk data corruption.\n"
           "Press Cancel to kill the program.";
}

// "(x,y)", appended piece by piece: GCC 12 warns, wrongly, about the copy in "(" + string.
std::string pointText(int x, int y) {
    std::string text = "(";
    text += std::to_string(x);
    text += ',';
    text += std::to_string(y);
    text += ')';
    return text;
}

std::string clicksAt(int x, int y, int count) {
    const std::string at = pointText(x, y);
    std::string clicks;
    for (int i = 0; i < count; ++i)
        clicks.append("down").append(at).append(" up").append(at).append(" ");
    return clicks;
}

// The recorder covers the targets; the pointer rests at kHome, outside it.
class ClickRun : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(startRecorder(recorderOptions())) << recorder->describe();
        x.warpPointer(kHome.x, kHome.y);
    }

    void TearDown() override {
        if (recorder) {
            EXPECT_EQ(dialogs.count(), reportsExpected)
                << "error dialogs: " << testing::PrintToString(dialogs.texts());
        }
        MainWindowFixture::TearDown();
    }

    // How the recorder behaves: as a plain window unless a test asks for a slow application.
    virtual twtest::RecorderOptions recorderOptions() const { return {}; }

    // What a user watching the window and the pointer saw change, one entry per change.
    struct Watched {
        std::vector<std::string> countdown;
        std::vector<std::string> button;
        std::vector<ScreenPoint> pointer;
    } seen;

    void noteSeen() {
        note(seen.countdown, countdown());
        note(seen.button, shownText(Form1->Button1));
        note(seen.pointer, x.pointer());
    }

    // Runs the event loop until done() holds, noting between passes what the user would see.
    bool pumpWatching(const std::function<bool()>& done, std::chrono::milliseconds deadline = 10s) {
        return gui.pumpUntil(
            [&] {
                noteSeen();
                return done();
            },
            deadline);
    }

    bool pumpUntilIdle() {
        return pumpWatching([&] { return idle(); });
    }

    // Lets time pass (n ticks of a 10 ms timer), noting what the user would see.
    void letTicksPass(int n) {
        ASSERT_TRUE(gui.letTicksPass(n, [&] { noteSeen(); }));
    }

    // From now on a tick of the run that comes before the last click is at rest (its move back
    // made) is dropped, as if it had come later. On a busy machine the end of the settle time and
    // the next tick fall due in one pass of the loop, and the tick goes first: that click then
    // starts on the target, makes one pass less, and steps planned by click land in another one.
    void ticksOnlyAtRest() {
        auto tick = std::move(Form1->Timer2->OnTimer);
        Form1->Timer2->OnTimer = [tick](TObject* sender) {
            if (Click.atRest())
                tick(sender);
        };
    }

    // The countdown showed `shown` (blank, each run's counts, blank), where a count may be
    // missing unless it is the first of its run: a count that the next one replaces within a
    // frame is never drawn, and on a busy machine a late tick can be followed closely by one on
    // time, at any delay.
    void expectCountdownShown(const std::vector<std::string>& shown) {
        std::size_t matched = 0;
        bool fits = true;
        for (std::size_t i = 0; i < shown.size() && fits; ++i) {
            if (matched < seen.countdown.size() && seen.countdown[matched] == shown[i])
                ++matched;
            else
                fits = i > 0 && !shown[i].empty() && !shown[i - 1].empty();
        }
        EXPECT_TRUE(fits && matched == seen.countdown.size())
            << "the countdown showed " << testing::PrintToString(seen.countdown);
    }

    // Waits until the pointer is home again: after a run it stays on the target for the settle
    // time, or longer while the application holds the release back.
    bool pointerBackHome() {
        return pumpWatching([&] { return x.pointer() == kHome; });
    }

    // The pointer was seen at home and on the targets only, and is home now.
    void expectPointerHomeOrAt(std::initializer_list<ScreenPoint> targets) {
        EXPECT_TRUE(pointerBackHome())
            << "the pointer stayed at " << x.pointer().x << "," << x.pointer().y;
        for (const ScreenPoint& p : seen.pointer)
            EXPECT_TRUE(p == kHome || std::find(targets.begin(), targets.end(), p) != targets.end())
                << "the pointer went to " << p.x << "," << p.y;
    }

    // Every event that reached the recorder so far; then forgets them. The test's own marker
    // click comes after everything sent before it, so once the recorder shows it, it has shown
    // every click of the tool. Call it while idle.
    std::vector<Event> recorded() {
        const ScreenPoint back = x.pointer();
        x.warpPointer(kMarker.x, kMarker.y);
        x.click(3);
        x.warpPointer(back.x, back.y);
        const bool marked = twtest::waitFor([&] {
            for (const Event& e : recorder->events(Event::ButtonUp))
                if (e.button_or_keycode == 3)
                    return true;
            return false;
        });
        EXPECT_TRUE(marked) << recorder->describe();
        std::vector<Event> events = recorder->events();
        recorder->clear();
        return events;
    }

    std::string leftClicks() { return leftClicksIn(recorded()); }

    // Xvfb's RandR sets the screen's size (it has no other modes; xrandr then complains about
    // its one output and exits with 1). The size is set once xrandr has ended.
    void resizeScreen(const char* size) {
        twtest::ChildOptions quiet;
        quiet.captureStderr = false;
        twtest::ChildProcess xrandr({"xrandr", "--fb", size}, {{"DISPLAY", gui.server().display()}},
                                    quiet);
        ASSERT_TRUE(xrandr.waitExit(10s)) << "xrandr did not end";
    }

    // The left-button presses and releases among events, in root coordinates.
    static std::string leftClicksIn(const std::vector<Event>& events) {
        std::string clicks;
        for (const Event& e : events) {
            if ((e.type != Event::ButtonDown && e.type != Event::ButtonUp) ||
                e.button_or_keycode != 1)
                continue;
            clicks += e.type == Event::ButtonDown ? "down" : "up";
            clicks += pointText(e.xRoot, e.yRoot);
            clicks += ' ';
        }
        return clicks;
    }

    SteppedServices stepped;
    // Every error dialog is answered with OK, so an unexpected one fails a test instead of
    // hanging it.
    std::size_t reportsExpected = 0;
    std::function<void()> whileDialogOpen;
    DialogAnswerer dialogs{GTK_RESPONSE_OK, [this] {
                               if (whileDialogOpen)
                                   whileDialogOpen();
                           }};

private:
    template <class T> static void note(std::vector<T>& changes, const T& now) {
        if (changes.empty() || !(changes.back() == now))
            changes.push_back(now);
    }
};

TEST_F(ClickRun, ClicksAtTheTargetCountingDownThenReturnsToStart) {
    enter("100", "200", 50, 3);
    Form1->Button1->Click();
    EXPECT_TRUE(running());
    EXPECT_EQ(countdown(), "") << "the start itself shows no count";
    ASSERT_TRUE(pumpUntilIdle());
    expectCountdownShown({"", "3", "2", "1", ""});
    EXPECT_EQ(seen.button, (std::vector<std::string>{"Stop (F2)", "Start (F2)"}));
    expectPointerHomeOrAt({{100, 200}});
    EXPECT_EQ(leftClicks(), clicksAt(100, 200, 3));
}

// A repaint between press and release would hold the release back: the count a click sets shows
// once its release has gone out.
TEST_F(ClickRun, TheCountdownOfAClickShowsOnceItsReleaseHasGoneOut) {
    std::vector<std::string> shown;
    for (const ClickPoint point : {kAfterMoveToTarget, kAfterPress, kAfterRelease})
        stepped.at(2, point, [&] { shown.push_back(countdown()); });
    // Every click from home, so that its steps are the ones counted.
    ticksOnlyAtRest();
    enter("100", "200", 60, 3);
    Form1->Button1->Click();
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "3", "2"}));
    expectCountdownShown({"", "3", "2", "1", ""});
}

// A loop kept busy past several ticks (the machine, or a long handler of the window's own): the
// run makes them all up afterwards, half a delay apart rather than in a burst. The gap is a lower
// bound, which a slow machine only widens.
TEST_F(ClickRun, ClicksMadeUpAfterABusyLoopComeHalfADelayApart) {
    constexpr int kDelayMs = 20;
    constexpr int kCount = 6;
    enter("100", "200", kDelayMs, kCount);
    Form1->Button1->Click();
    // Every tick of the run falls due while the loop does not run.
    std::this_thread::sleep_for(std::chrono::milliseconds(kDelayMs * (kCount + 1)));
    ASSERT_TRUE(pumpUntilIdle());
    std::vector<unsigned long> pressesAt;
    for (const Event& e : recorded())
        if (e.type == Event::ButtonDown && e.button_or_keycode == 1)
            pressesAt.push_back(e.serverTime);
    ASSERT_EQ(pressesAt.size(), std::size_t{kCount}) << "every click of the run is made";
    for (std::size_t i = 1; i < pressesAt.size(); ++i)
        // The server's clock counts whole milliseconds.
        EXPECT_GE(pressesAt[i] - pressesAt[i - 1], unsigned{kDelayMs / 2 - 1}) << "click " << i + 1;
}

TEST_F(ClickRun, PointerComesBackToWhereTheTickFoundIt) {
    constexpr ScreenPoint kMovedBetweenClicks{700, 620};
    ScreenPoint afterFirstClick;
    // A hotkey poll inside the click samples the pointer at the target: that does not change
    // where the click returns to.
    stepped.at(1, kAfterMoveToTarget, [] { Form1->Timer1Timer(Form1); });
    stepped.at(1, kAfterMoveBack, [&] {
        afterFirstClick = x.pointer();
        // Before the next tick: that one finds the pointer here.
        x.warpPointer(kMovedBetweenClicks.x, kMovedBetweenClicks.y);
    });
    ticksOnlyAtRest();
    enter("100", "200", 60, 2);
    Form1->Button1->Click();
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(afterFirstClick, kHome);
    EXPECT_TRUE(pumpWatching([&] { return x.pointer() == kMovedBetweenClicks; }));
    EXPECT_EQ(leftClicks(), clicksAt(100, 200, 2));
}

TEST_F(ClickRun, RepeatCountZeroEndsOnTheFirstTickWithoutAClick) {
    enter("100", "200", 20, 0);
    Form1->Button1->Click();
    EXPECT_TRUE(running());
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(seen.countdown, std::vector<std::string>{""});
    EXPECT_EQ(leftClicks(), "");
}

TEST_F(ClickRun, DelayZeroRunsWithoutATickUntilStopped) {
    enter("100", "200", 0, 3);
    Form1->Button1->Click();
    letTicksPass(10);
    EXPECT_TRUE(running());
    EXPECT_EQ(seen.countdown, std::vector<std::string>{""});
    Form1->Button1->Click();
    EXPECT_TRUE(idle());
    letTicksPass(3);
    EXPECT_EQ(leftClicks(), "");
}

// Texts in X and Y that Start does not take as they are, and the one a report names (the first
// refused one).
struct FieldsCase {
    const char* name;
    const char* x;
    const char* y;
    const char* named = nullptr;
};

class EmptyXOrY : public ClickRun, public testing::WithParamInterface<FieldsCase> {};

TEST_P(EmptyXOrY, MakesStartDoNothingAtAll) {
    const FieldsCase& c = GetParam();
    enter(c.x, c.y, 20, 7);
    const int32_t clicksLeft = ClicksLeft, targetX = TargetX, targetY = TargetY;
    Form1->Button1->Click();
    EXPECT_TRUE(idle());
    EXPECT_EQ(ClicksLeft, clicksLeft);
    EXPECT_EQ(TargetX, targetX);
    EXPECT_EQ(TargetY, targetY);
    letTicksPass(5);
    EXPECT_EQ(seen.button, std::vector<std::string>{"Start (F2)"});
    EXPECT_EQ(seen.countdown, std::vector<std::string>{""});
    EXPECT_EQ(leftClicks(), "");
}

INSTANTIATE_TEST_SUITE_P(ClickRun, EmptyXOrY,
                         testing::Values(FieldsCase{"EmptyX", "", "200"},
                                         FieldsCase{"EmptyY", "100", ""},
                                         FieldsCase{"BothEmpty", "", ""}),
                         twtest::CaseNamer());

class RefusedText : public ClickRun, public testing::WithParamInterface<FieldsCase> {};

TEST_P(RefusedText, IsReportedTheToolStaysIdleAndACorrectionStartsAtOnce) {
    const FieldsCase& c = GetParam();
    reportsExpected = 1;
    enter(c.x, c.y, 10, 8);
    Form1->Button1->Click();
    ASSERT_TRUE(dialogs.shown()) << "no error report";
    EXPECT_EQ(dialogs.text(), invalidIntegerText(c.named));
    EXPECT_TRUE(idle());
    // The count is read before the texts; nothing uses it before the next start.
    EXPECT_EQ(ClicksLeft, 8);

    enter("100", "200", 10, 1);
    Form1->Button1->Click();
    EXPECT_TRUE(running()) << "the corrected start did not start";
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(leftClicks(), clicksAt(100, 200, 1));
}

// Blanks are not empty, so they reach the conversion; X is converted before Y.
INSTANTIATE_TEST_SUITE_P(ClickRun, RefusedText,
                         testing::Values(FieldsCase{"LettersInX", "abc", "200", "abc"},
                                         FieldsCase{"BlanksInX", "   ", "200", "   "},
                                         FieldsCase{"TrailingBlankInX", "12 ", "200", "12 "},
                                         FieldsCase{"LettersInY", "100", "def", "def"},
                                         FieldsCase{"LettersInBoth", "abc", "def", "abc"}),
                         twtest::CaseNamer());

struct AcceptedXCase {
    const char* name;
    const char* text;
    int rootX;
};

class AcceptedFormOfX : public ClickRun, public testing::WithParamInterface<AcceptedXCase> {};

TEST_P(AcceptedFormOfX, ReachesThePointerMotion) {
    const AcceptedXCase& c = GetParam();
    enter(c.text, "200", 10, 1);
    Form1->Button1->Click();
    EXPECT_TRUE(running());
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(leftClicks(), clicksAt(c.rootX, 200, 1));
}

// -5 is passed on as it is; the server keeps the pointer on the screen.
INSTANTIATE_TEST_SUITE_P(
    ClickRun, AcceptedFormOfX,
    testing::Values(AcceptedXCase{"Dollar", "$64", 100}, AcceptedXCase{"ZeroX", "0x64", 100},
                    AcceptedXCase{"X", "x64", 100}, AcceptedXCase{"Ampersand", "&144", 100},
                    AcceptedXCase{"LeadingBlank", " 12", 12}, AcceptedXCase{"Negative", "-5", 0}),
    twtest::CaseNamer());

struct StopCase {
    const char* name;
    ClickPoint point;
};

class StopDuringAClick : public ClickRun, public testing::WithParamInterface<StopCase> {};

// Stopped at one of the four passes of the second click.
TEST_P(StopDuringAClick, LetsItFinishAndNothingFollows) {
    bool stoppedAtOnce = false;
    stepped.at(2, GetParam().point, [&] {
        Form1->Button1->Click();
        stoppedAtOnce = idle();
    });
    ticksOnlyAtRest();
    enter("100", "200", 60, 5);
    Form1->Button1->Click();
    ASSERT_TRUE(pumpWatching([&] { return idle(); }));
    EXPECT_TRUE(stoppedAtOnce) << "Stop did not show at once";
    // Three of the old run's periods pass.
    letTicksPass(18);
    EXPECT_TRUE(idle());
    EXPECT_FALSE(leftButtonDown(x));
    expectPointerHomeOrAt({{100, 200}});
    EXPECT_EQ(leftClicks(), clicksAt(100, 200, 2));
}

INSTANTIATE_TEST_SUITE_P(ClickRun, StopDuringAClick,
                         testing::Values(StopCase{"AfterMoveToTarget", kAfterMoveToTarget},
                                         StopCase{"AfterPress", kAfterPress},
                                         StopCase{"AfterRelease", kAfterRelease},
                                         StopCase{"AfterMoveBack", kAfterMoveBack}),
                         twtest::CaseNamer());

TEST_F(ClickRun, StopAndStartInsideOneTickBeginsAFullRunAtTheNewTarget) {
    stepped.at(2, kAfterPress, [&] {
        Form1->Button1->Click();
        enter("150", "250", 60, 2);
        Form1->Button1->Click();
    });
    ticksOnlyAtRest();
    enter("100", "200", 60, 3);
    Form1->Button1->Click();
    ASSERT_TRUE(pumpUntilIdle());
    // The interrupted tick's "2" is cleared by the stop within the same pass, so it is never
    // seen; the new run counts its own two.
    expectCountdownShown({"", "3", "", "2", "1", ""});
    expectPointerHomeOrAt({{100, 200}, {150, 250}});
    EXPECT_EQ(leftClicks(), clicksAt(100, 200, 2) + clicksAt(150, 250, 2));
}

TEST_F(ClickRun, EditsDuringARunChangeNothingUntilTheNextStart) {
    enter("100", "200", 20, 3);
    Form1->Button1->Click();
    bool edited = false;
    ASSERT_TRUE(pumpWatching([&] {
        if (!edited && countdown() == "3") {
            enter("150", "250", 1, 1);
            edited = true;
        }
        return idle();
    }));
    expectCountdownShown({"", "3", "2", "1", ""});
    EXPECT_EQ(Form1->Timer2->Interval(), 20u) << "the run took the new delay";
    EXPECT_EQ(leftClicks(), clicksAt(100, 200, 3));

    Form1->Button1->Click();
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(leftClicks(), clicksAt(150, 250, 1));
}

struct TypedCase {
    const char* name;
    TSpinEdit* TForm1::*spin;
    int before;
    const char* typed;
    int taken;
};

class TypedButUnconfirmedSpinValue : public ClickRun,
                                     public testing::WithParamInterface<TypedCase> {};

TEST_P(TypedButUnconfirmedSpinValue, CountsAtStart) {
    const TypedCase& c = GetParam();
    TSpinEdit* spin = Form1->*c.spin;
    enter("100", "200", 50, 100);
    spin->SetValue(c.before);
    // As typed: the text changes, but neither Enter nor a change of focus confirms it.
    gtk_entry_set_text(GTK_ENTRY(spin->Handle()), c.typed);
    ASSERT_EQ(shownText(spin), c.typed);
    Form1->Button1->Click();
    ASSERT_TRUE(running());
    EXPECT_EQ(shownText(spin), IntToStr(c.taken)) << "what the box shows once Start read it";
    if (spin == Form1->SpinEdit2) {
        // A count taken as 0 would end the run on its first tick without a countdown.
        ASSERT_TRUE(pumpWatching([&] { return !countdown().empty() || idle(); }));
        EXPECT_EQ(countdown(), IntToStr(c.taken));
    } else {
        EXPECT_EQ(Form1->Timer2->Interval(), static_cast<unsigned>(c.taken));
    }
    if (running())
        Form1->Button1->Click();
    ASSERT_TRUE(idle());
}

// Out of range is clamped; text that is no number leaves the last value.
INSTANTIATE_TEST_SUITE_P(
    ClickRun, TypedButUnconfirmedSpinValue,
    testing::Values(TypedCase{"RepeatCount", &TForm1::SpinEdit2, 100, "2", 2},
                    TypedCase{"RepeatCountOutOfRange", &TForm1::SpinEdit2, 100, "2000000000",
                              1000000000},
                    TypedCase{"RepeatCountNoNumber", &TForm1::SpinEdit2, 4, "-", 4},
                    TypedCase{"Delay", &TForm1::SpinEdit1, 50, "20", 20},
                    TypedCase{"DelayOutOfRange", &TForm1::SpinEdit1, 50, "999999", 100000},
                    TypedCase{"DelayEmpty", &TForm1::SpinEdit1, 50, "", 50}),
    twtest::CaseNamer());

TEST_F(ClickRun, ErrorInsideAClickIsReportedOnlyAfterTheClickCompletes) {
    // A stop and a refused start inside the first click, as Button1 or F2 could do there.
    stepped.at(1, kAfterPress, [] {
        Form1->Button1->Click();
        Form1->Edit_X->SetText("abc");
        Form1->Button1->Click();
    });
    reportsExpected = 1;
    bool buttonDownAtReport = true;
    ScreenPoint pointerAtReport;
    std::size_t releasesSeenAtReport = 0;
    whileDialogOpen = [&] {
        buttonDownAtReport = leftButtonDown(x);
        // The move back still comes while the report is open, one settle time after the click.
        gui.pumpUntil([&] { return x.pointer() == kHome; }, 5s);
        pointerAtReport = x.pointer();
        // Only a report that opened in the middle of the click keeps the release away.
        recorder->waitForCount(Event::ButtonUp, 1, 5s);
        releasesSeenAtReport = recorder->count(Event::ButtonUp);
    };
    enter("100", "200", 10, 3);
    Form1->Button1->Click();
    ASSERT_TRUE(pumpWatching([&] { return dialogs.shown(); })) << "no error report";
    EXPECT_EQ(dialogs.text(), invalidIntegerText("abc"));
    EXPECT_FALSE(buttonDownAtReport) << "the report opened with the left button held down";
    EXPECT_EQ(releasesSeenAtReport, 1u);
    EXPECT_EQ(pointerAtReport, kHome);
    EXPECT_TRUE(idle());
    letTicksPass(5);
    EXPECT_EQ(leftClicks(), clicksAt(100, 200, 1));
}

TEST_F(ClickRun, AUserMoveWhileThePointerWaitsOnTheTargetIsWhereItGoesBack) {
    constexpr ScreenPoint kMoved{650, 620};
    // The next click comes before the settle time is up, so the pointer is still on the target
    // when the user takes the mouse away.
    stepped.at(1, kAfterRelease, [&] { x.warpPointer(kMoved.x, kMoved.y); });
    enter("100", "200", 2, 3);
    Form1->Button1->Click();
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_TRUE(pumpWatching([&] { return x.pointer() == kMoved; }))
        << "the pointer went to " << x.pointer().x << "," << x.pointer().y;
    EXPECT_EQ(leftClicks(), clicksAt(100, 200, 3));
}

TEST_F(ClickRun, AMoveBackDueInTheMiddleOfAClickWaitsForItsEnd) {
    // A slow pass of event processing in the second click, after its press: the first click's
    // move back falls due inside it. The pointer is still on the target, so the second click
    // makes no motion: its press is the fourth pass.
    stepped.atPass(4, [] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(SettleMs + 5);
        while (std::chrono::steady_clock::now() < end) {
        }
    });
    enter("100", "200", 5, 3);
    Form1->Button1->Click();
    ASSERT_TRUE(pumpUntilIdle());
    expectPointerHomeOrAt({{100, 200}});
    EXPECT_EQ(leftClicks(), clicksAt(100, 200, 3));
}

struct EndCase {
    const char* name;
    bool endProcess;
};

class EndOfARun : public ClickRun, public testing::WithParamInterface<EndCase> {};

// A stop, or the end of the process, while the first click's move back waits out the settle time.
TEST_P(EndOfARun, StillPutsThePointerBack) {
    enter("100", "200", 200, 5);
    Form1->Button1->Click();
    ASSERT_TRUE(gui.pumpUntil([] { return Form1->Timer3->Enabled(); }));
    ASSERT_EQ(x.pointer(), (ScreenPoint{100, 200}));
    if (GetParam().endProcess) {
        Application->EndProcess();
        Form1 = nullptr;
        EXPECT_EQ(x.pointer(), kHome);
        return;
    }
    Form1->Button1->Click();
    EXPECT_TRUE(idle());
    EXPECT_TRUE(pointerBackHome());
    letTicksPass(25);
    EXPECT_EQ(leftClicks(), clicksAt(100, 200, 1));
}

// The end of the process leaves no application for a later test in the same process.
INSTANTIATE_TEST_SUITE_P(ClickRun, EndOfARun,
                         testing::Values(EndCase{"Stop", false}, EndCase{"EndOfTheProcess", true}),
                         twtest::CaseNamer());

// The X mouse, whose motions fail while failMotions is set, as they do while the server refuses
// connections.
class FlakyMotionMouse final : public TXMouseInput {
public:
    bool failMotions = false;
    int refused = 0;

protected:
    bool SendPointerMotion(int32_t X, int32_t Y) override {
        if (failMotions) {
            ++refused;
            return false;
        }
        return TXMouseInput::SendPointerMotion(X, Y);
    }
};

TEST_F(ClickRun, AMoveBackGoesHomeWhileTheServerRefusesNewConnections) {
    auto flaky = std::make_unique<FlakyMotionMouse>();
    FlakyMotionMouse& mouse = *flaky;
    GlobalMouseInput = std::move(flaky);
    // The last click's move back: no later click would bring the pointer home.
    stepped.at(1, kAfterRelease, [&] { mouse.failMotions = true; });
    enter("100", "200", 30, 1);
    Form1->Button1->Click();
    ASSERT_TRUE(pumpUntilIdle());
    expectPointerHomeOrAt({{100, 200}});
    EXPECT_EQ(leftClicks(), clicksAt(100, 200, 1));
}

// The server clamps the pointer into the screen: there it is still where the click put it, and the
// place to go back to stays the user's.
TEST_F(ClickRun, ATargetOffTheScreenLeavesThePointerHomeAfterTheRun) {
    enter("5000", "200", 2, 5);
    Form1->Button1->Click();
    ASSERT_TRUE(pumpUntilIdle());
    expectPointerHomeOrAt({{1023, 200}});
}

TEST_F(ClickRun, AScreenThatShrinksUnderTheRunLeavesThePointerHomeAfterIt) {
    constexpr int kCount = 150;
#if defined(__SANITIZE_ADDRESS__)
    // GDK 2 leaks a monitor array each time it takes in a new screen size (from
    // g_array_sized_new inside libgdk, which the fast unwinder cannot see past g_realloc); what
    // our code allocates meanwhile is watched by every other click test.
    const __lsan::ScopedDisabler gdkResizeLeaks;
#endif
    // Off the recorder, where the shrunk screen pushes the pointer up to its new edge; home
    // stays on it.
    enter("700", "700", 2, kCount);
    Form1->Button1->Click();
    ASSERT_TRUE(pumpWatching([] { return ClicksLeft < kCount - 10; }));
    resizeScreen("800x650");
    ASSERT_TRUE(pumpWatching([] { return ClicksLeft < kCount - 40; }));
    EXPECT_EQ(x.pointer(), (twtest::ScreenPoint{700, 649}));
    resizeScreen("1024x768");
    ASSERT_TRUE(pumpUntilIdle());
    expectPointerHomeOrAt({{700, 700}, {700, 649}});
}

struct GrowCase {
    const char* name;
    int delay;
};

class AScreenThatGrows : public ClickRun, public testing::WithParamInterface<GrowCase> {
protected:
    void TearDown() override {
        resizeScreen("1024x768");
        ClickRun::TearDown();
    }
};

// The target lies below the screen's bottom edge, where the clicks land, until the screen grows
// under the run: from then on every click lands on the target.
TEST_P(AScreenThatGrows, BringsTheNextClickToTheTarget) {
#if defined(__SANITIZE_ADDRESS__)
    const __lsan::ScopedDisabler gdkResizeLeaks; // as in the shrinking-screen test
#endif
    constexpr ScreenPoint kRest{700, 250};
    constexpr int kCount = 60;
    resizeScreen("1024x300");
    x.warpPointer(kRest.x, kRest.y);
    enter("100", "350", GetParam().delay, kCount);
    Form1->Button1->Click();
    ASSERT_TRUE(pumpWatching([] { return ClicksLeft < kCount - 5; }));
    // Between two ticks: no click is under way while the screen grows.
    resizeScreen("1024x768");
    const int afterGrowth = ClicksLeft;
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_TRUE(pumpWatching([&] { return x.pointer() == kRest; }))
        << "the pointer stayed at " << x.pointer().x << "," << x.pointer().y;
    EXPECT_EQ(leftClicks(),
              clicksAt(100, 299, kCount - afterGrowth) + clicksAt(100, 350, afterGrowth));
}

INSTANTIATE_TEST_SUITE_P(ClickRun, AScreenThatGrows,
                         testing::Values(GrowCase{"Delay1", 1}, GrowCase{"Delay5", 5},
                                         GrowCase{"Delay20", 20}),
                         twtest::CaseNamer());

// How the user's hand reaches the server: as another client's XTest motion, or its warp.
enum class Hand { XTest, Warp };

struct UserMoveCase {
    const char* name;
    // The pass of the first click at which the user moves; 0: while the pointer waits on the
    // target after a click.
    int pass;
    int delay;
    Hand hand;
};

class AUserMoveDuringAClick : public ClickRun, public testing::WithParamInterface<UserMoveCase> {
protected:
    static constexpr ScreenPoint kMoved{650, 620};

    void userMoves() {
        if (GetParam().hand == Hand::XTest) {
            x.warpPointer(kMoved.x, kMoved.y);
            return;
        }
        XWarpPointer(x.display(), None, x.root(), 0, 0, 0, 0, kMoved.x, kMoved.y);
        x.sync();
    }
};

// The move is kept: the pointer never goes back to where the run began, and each later click
// returns to where the user put it.
TEST_P(AUserMoveDuringAClick, IsNotUndone) {
    const UserMoveCase& c = GetParam();
    constexpr int kCount = 4;
    std::size_t seenBeforeMove = 0;
    bool moved = false;
    const auto move = [&] {
        seenBeforeMove = seen.pointer.size();
        userMoves();
        moved = true;
    };
    if (c.pass > 0)
        stepped.atPass(c.pass, move);
    enter("100", "200", c.delay, kCount);
    Form1->Button1->Click();
    ASSERT_TRUE(pumpWatching([&] {
        if (!moved && c.pass == 0 && ClicksLeft < kCount && Form1->Timer3->Enabled() &&
            x.pointer() == ScreenPoint{100, 200})
            move();
        return idle();
    }));
    ASSERT_TRUE(moved);
    EXPECT_TRUE(pumpWatching([&] { return x.pointer() == kMoved && Click.atRest(); }))
        << "the pointer stayed at " << x.pointer().x << "," << x.pointer().y;
    for (std::size_t i = seenBeforeMove; i < seen.pointer.size(); ++i)
        EXPECT_FALSE(seen.pointer[i] == kHome) << "the move was undone";
    // Later clicks still land on the target.
    const std::string clicks = leftClicks();
    const std::string later = clicksAt(100, 200, kCount - 1);
    EXPECT_TRUE(clicks.ends_with(later)) << clicks;
}

INSTANTIATE_TEST_SUITE_P(
    ClickRun, AUserMoveDuringAClick,
    testing::Values(UserMoveCase{"AfterTheMoveToTheTargetDelay20", kAfterMoveToTarget, 20,
                                 Hand::XTest},
                    UserMoveCase{"AfterThePressDelay20", kAfterPress, 20, Hand::Warp},
                    UserMoveCase{"AfterTheReleaseDelay5", kAfterRelease, 5, Hand::Warp},
                    UserMoveCase{"AfterTheReleaseDelay200", kAfterRelease, 200, Hand::XTest},
                    UserMoveCase{"OnTheTargetDelay1", 0, 1, Hand::Warp},
                    UserMoveCase{"OnTheTargetDelay5", 0, 5, Hand::XTest},
                    UserMoveCase{"OnTheTargetDelay20", 0, 20, Hand::Warp},
                    UserMoveCase{"OnTheTargetDelay200", 0, 200, Hand::XTest}),
    twtest::CaseNamer());

// Applications that are slow to take a click, as a browser or a window manager under load is.
struct SlowTarget {
    const char* name;
    int clickLagMs;
    int holdPressMs;
    int delay;
    int count;
};

class ClickRunAgainstASlowTarget : public ClickRun, public testing::WithParamInterface<SlowTarget> {
protected:
    twtest::RecorderOptions recorderOptions() const override {
        twtest::RecorderOptions options;
        options.clickLagMs = GetParam().clickLagMs;
        options.holdPressMs = GetParam().holdPressMs;
        return options;
    }
};

TEST_P(ClickRunAgainstASlowTarget, CountsEveryClickAndThePointerEndsWhereTheUserLeftIt) {
    const SlowTarget& c = GetParam();
    enter("100", "200", c.delay, c.count);
    Form1->Button1->Click();
    ASSERT_TRUE(pumpUntilIdle());
    expectPointerHomeOrAt({{100, 200}});
    const std::vector<Event> events = recorded();
    // A press sent while a held one still freezes the pointer is dropped by the server itself.
    EXPECT_EQ(leftClicksIn(events), clicksAt(100, 200, c.count));
    const auto counted = std::count_if(events.begin(), events.end(), [](const Event& e) {
        return e.type == Event::Click && e.button_or_keycode == 1;
    });
    if (c.clickLagMs >= 0) {
        EXPECT_EQ(counted, c.count) << "clicks the application took";
    }
}

INSTANTIATE_TEST_SUITE_P(, ClickRunAgainstASlowTarget,
                         testing::Values(SlowTarget{"LateReleaseDelay20", 2, -1, 20, 10},
                                         SlowTarget{"LateReleaseDelay5", 2, -1, 5, 20},
                                         SlowTarget{"HeldPressDelay20", -1, 60, 20, 5},
                                         SlowTarget{"HeldPressDelay5", -1, 40, 5, 30},
                                         SlowTarget{"HeldPressDelay1", -1, 40, 1, 30}),
                         twtest::CaseNamer());

} // namespace
