// WindowLayerTest.cpp: timers, the error guard and the error report, in-process under Xvfb.
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include "CaseName.h"
#include "DialogAnswerer.h"
#include "FrameHold.h"
#include "GlibSource.h"
#include "Guard.h"
#include "GuiSession.h"
#include "Platform.h"
#include "TApplication.h"
#include "TButton.h"
#include "TForm.h"
#include "TLabel.h"
#include "TTimer.h"
#include "WaitFor.h"
#include "XTestClient.h"
#include "XvfbServer.h"

namespace {

using namespace std::chrono_literals;
using twtest::PrintTo;

class WindowLayer : public testing::Test {
protected:
    GuiSession& gui = GuiSession::get();
};

// Runs pump until a 1 ms timer of its own has ticked n times: proof that n of its periods
// passed, also while an error is reported (its ticks are not held back then).
bool pumpWhileTicks(int n, const std::function<void()>& pump) {
    TTimer witness;
    int ticks = 0;
    witness.OnTimer = [&](TObject*) { ++ticks; };
    witness.TicksWhileReporting = true;
    witness.SetInterval(1);
    witness.SetEnabled(true);
    return twtest::waitFor([&] { return ticks >= n; }, 10s, pump);
}

std::string shownText(const TLabel& label) {
    return gtk_label_get_text(GTK_LABEL(label.Handle()));
}

// A timeout's calls, and what it answers GLib: it ends itself after `runs` calls.
struct Countdown {
    int calls = 0;
    int runs = 1;
    GlibSource* own = nullptr; // reset from inside the call, as a one-shot owner does

    static int call(void* self) noexcept {
        auto* c = static_cast<Countdown*>(self);
        ++c->calls;
        if (c->own)
            c->own->reset();
        return c->calls < c->runs ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }
};

TEST_F(WindowLayer, GlibSourceRunsUntilItEndsOrItsOwnerLetsGo) {
    Countdown ended, cancelled, selfReset, moved, dropped;
    GlibSource endedOwner = GlibSource::timeout(1, &Countdown::call, &ended);
    GlibSource cancelledOwner = GlibSource::timeout(1, &Countdown::call, &cancelled);
    cancelledOwner.reset();
    EXPECT_FALSE(cancelledOwner.pending());
    selfReset.runs = 1000;
    GlibSource selfResetOwner = GlibSource::timeout(1, &Countdown::call, &selfReset);
    selfReset.own = &selfResetOwner;
    GlibSource movedOwner;
    {
        GlibSource first = GlibSource::timeout(1, &Countdown::call, &moved);
        movedOwner = std::move(first);
        // The moved-from owner's state is the point here.
        EXPECT_FALSE(first.pending()); // NOLINT(bugprone-use-after-move)
    }                                  // the moved-from owner goes without taking the source along
    {
        GlibSource held = GlibSource::timeout(1, &Countdown::call, &dropped);
        GlibSource other = GlibSource::timeout(1000, &Countdown::call, &dropped);
        held = std::move(other); // the source held first is destroyed
    }
    EXPECT_TRUE(endedOwner.pending());
    ASSERT_TRUE(gui.pumpUntil([&] { return ended.calls && selfReset.calls && moved.calls; }));
    ASSERT_TRUE(gui.letTicksPass(3));
    EXPECT_EQ(ended.calls, 1);
    EXPECT_FALSE(endedOwner.pending()) << "the source ended by itself";
    endedOwner.reset();
    EXPECT_EQ(cancelled.calls, 0);
    EXPECT_EQ(selfReset.calls, 1) << "reset inside the call did not stop the source";
    EXPECT_EQ(moved.calls, 1);
    EXPECT_EQ(dropped.calls, 0);
}

TEST_F(WindowLayer, IntervalZeroArmsNothingAndDisablingStopsTicks) {
    TTimer idle, clock;
    int idleTicks = 0, clockTicks = 0;
    idle.OnTimer = [&](TObject*) { ++idleTicks; };
    idle.SetInterval(0);
    idle.SetEnabled(true);
    EXPECT_TRUE(idle.Enabled());
    EXPECT_FALSE(idle.armed());

    // A timer that disables itself on its third tick gets no fourth.
    clock.OnTimer = [&](TObject*) {
        if (++clockTicks == 3)
            clock.SetEnabled(false);
    };
    clock.SetInterval(5);
    clock.SetEnabled(true);
    ASSERT_TRUE(gui.pumpUntil([&] { return clockTicks == 3; }));
    EXPECT_FALSE(clock.armed());
    // Let the disabled timer's next three deadlines pass while a third timer ticks.
    TTimer witness;
    int witnessTicks = 0;
    witness.OnTimer = [&](TObject*) { ++witnessTicks; };
    witness.SetInterval(5);
    witness.SetEnabled(true);
    ASSERT_TRUE(gui.pumpUntil([&] { return witnessTicks >= 3; }));
    EXPECT_EQ(clockTicks, 3);
    EXPECT_EQ(idleTicks, 0);
}

TEST_F(WindowLayer, UnchangedValueKeepsTheScheduleAndNewValueRestartsIt) {
    // Two timers armed together; the first would fall behind the second only if it had been
    // re-armed from a later moment.
    TTimer a, b;
    std::vector<char> order;
    a.OnTimer = [&](TObject*) {
        order.push_back('a');
        a.SetEnabled(false);
    };
    b.OnTimer = [&](TObject*) {
        order.push_back('b');
        b.SetEnabled(false);
    };
    a.SetInterval(60);
    b.SetInterval(60);
    a.SetEnabled(true);
    b.SetEnabled(true);
    a.SetEnabled(true);
    a.SetInterval(60);
    ASSERT_TRUE(gui.pumpUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<char>{'a', 'b'}));

    order.clear();
    a.SetEnabled(true);
    b.SetEnabled(true);
    a.SetInterval(61);
    a.SetInterval(60); // a new value each time: a now counts from after b
    ASSERT_TRUE(gui.pumpUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<char>{'b', 'a'}));
}

TEST_F(WindowLayer, StartAtOnceTicksOnTheLoopsNextPassNotAPeriodLater) {
    // A period far beyond the wait: a tick within it is the one due at once, whether the timer
    // was stopped or already counting.
    TTimer stopped, running;
    int stoppedTicks = 0, runningTicks = 0, starts = 0;
    stopped.OnTimer = [&](TObject*) { ++stoppedTicks; };
    stopped.OnStartTimer = [&](TObject*) { ++starts; };
    running.OnTimer = [&](TObject*) { ++runningTicks; };
    for (TTimer* t : {&stopped, &running})
        t->SetInterval(3600 * 1000);
    running.SetEnabled(true);
    stopped.startAtOnce();
    running.startAtOnce();
    EXPECT_EQ(stoppedTicks + runningTicks, 0) << "a tick runs from the loop, never inside the call";
    EXPECT_TRUE(stopped.Enabled());
    EXPECT_EQ(starts, 1);
    ASSERT_TRUE(gui.pumpUntil([&] { return stoppedTicks == 1 && runningTicks == 1; }));
}

// Back from a stop of the process: the ticks that fell due while it was stopped are not made up,
// however generous the timer's catch-up. The next tick is a period after the restart (a lower
// bound, which a slow machine only lengthens), and no start or stop is announced.
TEST_F(WindowLayer, ARestartedTimerCountsAfreshFromNow) {
    constexpr auto kPeriod = std::chrono::milliseconds(50);
    TTimer t;
    int ticks = 0, events = 0;
    t.OnTimer = [&](TObject*) { ++ticks; };
    t.OnStartTimer = t.OnStopTimer = [&](TObject*) { ++events; };
    t.SetInterval(kPeriod.count());
    t.setCatchUpUs(10'000'000);
    t.SetEnabled(true);
    events = 0;
    // Six ticks fall due while the loop does not run, as while the process is stopped.
    std::this_thread::sleep_for(6 * kPeriod);
    t.restart();
    const auto restarted = std::chrono::steady_clock::now();
    ASSERT_TRUE(gui.pumpUntil([&] { return ticks > 0; }));
    EXPECT_GE(std::chrono::steady_clock::now() - restarted, kPeriod - std::chrono::milliseconds(2));
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(events, 0);
}

// The kernel may wake a sleeping process up to its timer slack late (50 µs by default): a
// twentieth of a 1 ms period. A timer of a millisecond or finer has the slack at its least for as
// long as it is armed, and every other timer the process's own.
TEST_F(WindowLayer, ATimerOfAMillisecondOrFinerHasNoSlackWhileArmed) {
    const auto slackNs = [] { return prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0); };
    const long ownNs = slackNs();
    ASSERT_GT(ownNs, 1) << "the process's own slack is the kernel's default";
    struct Case {
        unsigned intervalMs, periodUs;
        bool fine;
    };
    for (const Case c : {Case{1, 0, true}, Case{2, 0, false}, Case{1000, 0, false},
                         Case{1, 50, true}, Case{10, 500, true}}) {
        SCOPED_TRACE(testing::Message() << c.intervalMs << " ms, " << c.periodUs << " us");
        TTimer t;
        t.SetInterval(c.intervalMs);
        t.setPeriodUs(c.periodUs);
        t.SetEnabled(true);
        EXPECT_EQ(slackNs(), c.fine ? 1 : ownNs);
        // Also in a tick that runs past its next due time, as a run that is behind does, when
        // another timer starts meanwhile.
        if (c.fine) {
            long inTick = 0;
            t.OnTimer = [&](TObject*) {
                const int64_t pastNextUs = g_get_monotonic_time() + 3000;
                while (g_get_monotonic_time() < pastNextUs) {
                }
                TTimer other;
                other.SetInterval(1000);
                other.SetEnabled(true);
                inTick = slackNs();
            };
            ASSERT_TRUE(gui.pumpUntil([&] { return inTick != 0; }));
            t.OnTimer = nullptr;
            EXPECT_EQ(inTick, 1);
        }
        t.SetEnabled(false);
        EXPECT_EQ(slackNs(), ownNs);
    }
}

TEST_F(WindowLayer, TickDoesNotStartWhileTheSameTimerTicks) {
    TTimer t;
    int depth = 0, maxDepth = 0, ticks = 0;
    t.OnTimer = [&](TObject*) {
        maxDepth = std::max(maxDepth, ++depth);
        ++ticks;
        // Process events for several periods inside the tick (a nested one only counts).
        if (depth == 1) {
            EXPECT_TRUE(pumpWhileTicks(10, [] { Application->ProcessMessages(); }));
        }
        --depth;
    };
    t.SetInterval(1);
    t.SetEnabled(true);
    ASSERT_TRUE(gui.pumpUntil([&] { return ticks >= 5; }));
    t.SetEnabled(false);
    EXPECT_EQ(maxDepth, 1);
}

TEST_F(WindowLayer, NestedErrorIsReportedAfterTheOuterHandlerFinishes) {
    TForm form;
    auto* button = form.Add<TButton>(&form);
    std::vector<std::string> steps;
    button->OnClick = [&](TObject*) {
        steps.push_back("inner");
        throw std::runtime_error("first");
    };
    DialogAnswerer dialogs(GTK_RESPONSE_OK);
    runGuarded([&] {
        steps.push_back("outer begins");
        button->Click();
        button->Click();
        steps.push_back(dialogs.shown() ? "reported too early" : "outer ends");
    });
    EXPECT_EQ(steps, (std::vector<std::string>{"outer begins", "inner", "inner", "outer ends"}));
    ASSERT_EQ(dialogs.count(), 1u) << testing::PrintToString(dialogs.texts());
    EXPECT_EQ(dialogs.text().substr(0, 7), "first.\n");
}

TEST_F(WindowLayer, OkReturnsWithTimersAsTheyWereAndNoTickDuringTheDialog) {
    TForm form;
    auto* button = form.Add<TButton>(&form);
    auto* timer = form.Add<TTimer>();
    int ticks = 0;
    timer->OnTimer = [&](TObject*) { ++ticks; };
    timer->SetInterval(1);
    timer->SetEnabled(true);
    button->OnClick = [&](TObject*) { throw std::runtime_error("<b>&amp; %s"); };
    int ticksWhileOpen = -1;
    DialogAnswerer dialogs(GTK_RESPONSE_OK, [&] {
        const int before = ticks;
        // Several of the timer's periods pass with the dialog open.
        EXPECT_TRUE(pumpWhileTicks(20, [] { g_main_context_iteration(nullptr, FALSE); }));
        ticksWhileOpen = ticks - before;
    });
    button->Click();
    ASSERT_EQ(dialogs.count(), 1u) << testing::PrintToString(dialogs.texts());
    EXPECT_EQ(ticksWhileOpen, 0);
    EXPECT_EQ(dialogs.title(), "ui_tests");
    EXPECT_EQ(dialogs.text(), "<b>&amp; %s.\n\nPress OK to ignore and risk data corruption.\n"
                              "Press Cancel to kill the program.");
    EXPECT_TRUE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 1u);
    const int after = ticks;
    ASSERT_TRUE(gui.pumpUntil([&] { return ticks > after; }));
}

TEST_F(WindowLayer, LabelEndsOnItsLatestCaptionAndShowsAnEmptyOneAtOnce) {
    TForm form;
    auto* label = form.Add<TLabel>(&form);
    // Faster than a display shows them: the caption follows each at once, the widget may skip
    // some but ends on the last, and nothing older arrives after it.
    for (const char* caption : {"3", "2", "1"}) {
        label->SetCaption(caption);
        EXPECT_EQ(label->Caption(), caption);
    }
    ASSERT_TRUE(gui.pumpUntil([&] { return shownText(*label) == "1"; }));
    ASSERT_TRUE(gui.letTicksPass(3));
    EXPECT_EQ(shownText(*label), "1");

    label->SetCaption("9");
    label->SetCaption("8");
    label->SetCaption("");
    EXPECT_EQ(shownText(*label), "") << "an empty caption waited for the frame";
    ASSERT_TRUE(gui.letTicksPass(3));
    EXPECT_EQ(shownText(*label), "") << "a caption set before it was shown after it";
}

TEST_F(WindowLayer, LabelDestroyedWithACaptionPendingLeavesNothingBehind) {
    {
        TForm form;
        auto* label = form.Add<TLabel>(&form);
        label->SetCaption("2");
        label->SetCaption("1");
    }
    // The pending update belonged to the label; had it stayed, it would run on freed memory.
    ASSERT_TRUE(gui.letTicksPass(3));
}

// The process arguments of a toolkit started in a death test's fresh process.
struct FreshArgs {
    int argc = 1;
    char name[9] = "ui_tests";
    char* args[2] = {name, nullptr};
    char** argv = args;
};

// A shown form with one button, and the test's own connection that moves the pointer. Without a
// window manager the keyboard focus follows the pointer, so the form is active while the pointer
// is in it.
class Hover : public WindowLayer {
protected:
    static constexpr int kAwayX = 900, kAwayY = 700; // outside the form

    void SetUp() override {
        form.SetBounds(200, 150, 160, 90);
        button->SetBounds(30, 25, 104, 40);
        button->SetCaption("Start (F2)");
        button->OnClick = [this](TObject*) { ++clicks; };
        client.warpPointer(kAwayX, kAwayY);
        form.Show();
        ASSERT_TRUE(gui.pumpUntil([&] { return client.waitForWindow("hover", 0ms) != 0; }));
        const TPoint p = button->ClientToScreen({52, 20});
        onButton = {p.X, p.Y};
    }

    GtkStateType state() const { return gtk_widget_get_state(button->Handle()); }
    bool active() const { return gtk_window_is_active(GTK_WINDOW(form.Handle())); }

    // Moves the pointer onto the button and waits until the button and the form show it.
    void restOnButton() {
        client.warpPointer(onButton.x, onButton.y);
        ASSERT_TRUE(gui.pumpUntil([&] { return state() == GTK_STATE_PRELIGHT && active(); }))
            << "state " << state() << ", active " << active();
    }

    // From now on, counts the changes of the button's state and of the form's being active.
    void countChanges() {
        const auto count = +[](GtkWidget*, gpointer, gpointer n) { ++*static_cast<int*>(n); };
        g_signal_connect(button->Handle(), "state-changed", G_CALLBACK(count), &stateChanges);
        g_signal_connect(form.Handle(), "notify::is-active", G_CALLBACK(count), &activeChanges);
    }

    twtest::XTestClient client{gui.server().display()};
    TForm form;
    TButton* button = [this] {
        form.SetCaption("hover");
        return form.Add<TButton>(&form);
    }();
    twtest::ScreenPoint onButton;
    int clicks = 0;
    int stateChanges = 0, activeChanges = 0;
};

TEST_F(Hover, PassingPointerRedrawsNothingAndAPointerThatStaysShows) {
    restOnButton();
    countChanges();
    // A click run's pointer: off Start and back, many times, far faster than a frame.
    constexpr int kPasses = 20;
    for (int i = 0; i < kPasses; ++i) {
        client.warpPointer(kAwayX, kAwayY);
        client.warpPointer(onButton.x, onButton.y);
        gui.settle();
    }
    ASSERT_TRUE(gui.letTicksPass(3));
    // Each pass would change both twice; a stalled machine may let a few through.
    EXPECT_LT(stateChanges, kPasses) << "the hover state was redrawn for passing crossings";
    EXPECT_LT(activeChanges, kPasses) << "the focus was redrawn for passing crossings";
    EXPECT_EQ(state(), GTK_STATE_PRELIGHT);
    EXPECT_TRUE(active());
    EXPECT_EQ(clicks, 0);

    client.warpPointer(kAwayX, kAwayY);
    EXPECT_TRUE(gui.pumpUntil([&] { return state() == GTK_STATE_NORMAL && !active(); }))
        << "a pointer that left did not show: state " << state() << ", active " << active();
    EXPECT_EQ(button->Caption(), "Start (F2)");
}

TEST_F(Hover, CrossingsQueuedBehindAStalledLoopStillPassUnseen) {
    countChanges();
    // The pass proves something only when the loop did not run on past the hold's end while it
    // took the way out: a machine that stalls there makes the pointer truly stay away, so try
    // again then. Once the loop has stopped, it does not matter when the way back is queued.
    bool stillHeld = false;
    for (int attempt = 0; attempt < 50 && !stillHeld; ++attempt) {
        restOnButton();
        stateChanges = activeChanges = 0;
        const int64_t from = g_get_monotonic_time();
        client.warpPointer(kAwayX, kAwayY);
        gui.settle();
        stillHeld = g_get_monotonic_time() - from < kFrameUs;
        client.warpPointer(onButton.x, onButton.y);
        // The way back waits in the queue while the GUI thread is busy for longer than the hold.
        const int64_t until = g_get_monotonic_time() + 20000;
        while (g_get_monotonic_time() < until) {
        }
        gui.settle();
        ASSERT_TRUE(gui.letTicksPass(3));
    }
    ASSERT_TRUE(stillHeld) << "the machine stalled in every attempt";
    EXPECT_EQ(stateChanges, 0);
    EXPECT_EQ(activeChanges, 0);
    EXPECT_EQ(state(), GTK_STATE_PRELIGHT);
}

// What the pointer does, in a sequence sent without the GUI running in between, so the crossing
// is still held back when the button events arrive.
enum class Gesture { Enter, Leave, Press, Release };

struct GestureCase {
    const char* name;
    bool startOnButton;
    std::vector<Gesture> gestures;
    int clicks;
};

class PressAndRelease : public Hover, public testing::WithParamInterface<GestureCase> {
protected:
    void perform(Gesture g) {
        switch (g) {
        case Gesture::Enter:
            client.warpPointer(onButton.x, onButton.y);
            break;
        case Gesture::Leave:
            client.warpPointer(kAwayX, kAwayY);
            break;
        case Gesture::Press:
            client.pressButton(1);
            break;
        case Gesture::Release:
            client.releaseButton(1);
            break;
        }
    }
};

TEST_P(PressAndRelease, SeeThePointerWhereItWasThen) {
    const GestureCase& c = GetParam();
    ASSERT_TRUE(gui.pumpUntil([&] { return state() == GTK_STATE_NORMAL; }));
    if (c.startOnButton) {
        ASSERT_NO_FATAL_FAILURE(restOnButton());
    }
    for (const Gesture g : c.gestures)
        perform(g);
    gui.settle();
    ASSERT_TRUE(gui.letTicksPass(3));
    EXPECT_EQ(clicks, c.clicks);
}

INSTANTIATE_TEST_SUITE_P(
    Hover, PressAndRelease,
    testing::Values(GestureCase{"ClickAtOnceAfterEntering",
                                false,
                                {Gesture::Enter, Gesture::Press, Gesture::Release},
                                1},
                    GestureCase{"PressDragOffRelease",
                                true,
                                {Gesture::Press, Gesture::Leave, Gesture::Release},
                                0},
                    GestureCase{"PressOffAndBackRelease",
                                true,
                                {Gesture::Press, Gesture::Leave, Gesture::Enter, Gesture::Release},
                                1}),
    twtest::CaseNamer());

// Starts the toolkit and ends the process with the cursor blink limit as its status.
[[noreturn]] void exitWithBlinkTimeout(const std::string& display, const char* rcFiles) {
    setenv("DISPLAY", display.c_str(), 1);
    if (rcFiles)
        setenv("GTK2_RC_FILES", rcFiles, 1);
    else
        unsetenv("GTK2_RC_FILES");
    FreshArgs fresh;
    TApplication app(fresh.argc, fresh.argv);
    gint seconds = 0;
    g_object_get(gtk_settings_get_default(), "gtk-cursor-blink-timeout", &seconds, nullptr);
    std::_Exit(seconds);
}

// In a fresh process each: GTK reads its settings once, at start.
TEST(TextCursor, StopsBlinkingAfterTenSecondsUnlessAGtkrcSetsALimit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    twtest::XvfbServer server;
    const std::string rcPath = testing::TempDir() + "tapwright-blink.gtkrc";
    {
        std::ofstream rc(rcPath);
        rc << "gtk-cursor-blink-timeout = 3\n";
    }
    struct Case {
        const char* rcFiles;
        int seconds;
    };
    const Case cases[] = {{nullptr, 10}, {rcPath.c_str(), 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rcFiles ? c.rcFiles : "no gtkrc");
        EXPECT_EXIT(exitWithBlinkTimeout(server.display(), c.rcFiles),
                    testing::ExitedWithCode(c.seconds), "");
    }
}

// Reports an error where no dialog can be shown and ends the process with status 0 when its
// standard output got the message alone; stderr shows what it got.
[[noreturn]] void exitAfterReportWithoutDialog(const std::string& display, bool terminated) {
    setenv("DISPLAY", display.c_str(), 1);
    FreshArgs fresh;
    TApplication app(fresh.argc, fresh.argv);
    if (terminated) {
        app.Initialize();
        app.Terminate();
    }
    std::fflush(stdout);
    std::FILE* capture = std::tmpfile();
    dup2(fileno(capture), STDOUT_FILENO);
    runGuarded([] { throw std::runtime_error("\"12a\" is an invalid integer"); });
    std::fflush(stdout);
    std::fseek(capture, 0, SEEK_SET);
    std::string out;
    for (int c; (c = std::fgetc(capture)) != EOF;)
        out += static_cast<char>(c);
    std::fprintf(stderr, "stdout: [%s]\n", out.c_str());
    std::_Exit(out == "\"12a\" is an invalid integer.\n" ? 0 : 1);
}

// Before Initialize and after Terminate there is no dialog, and so no OK or Cancel to explain;
// the log keeps the message.
TEST(ReportWithoutDialog, WritesTheMessageAloneToStandardOutput) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    twtest::XvfbServer server;
    for (const bool terminated : {false, true}) {
        SCOPED_TRACE(terminated ? "after Terminate" : "before Initialize");
        EXPECT_EXIT(exitAfterReportWithoutDialog(server.display(), terminated),
                    testing::ExitedWithCode(0), "tapwright: \"12a\" is an invalid integer\n");
    }
}

// Ending answers end the process with status 0 after the forms' OnDestroy ran once.
void raiseAndAnswer(int response) {
    GuiSession& gui = GuiSession::get();
    TForm* form = nullptr;
    Application->CreateForm(form);
    form->OnDestroy = [](TObject*) { std::fprintf(stderr, "form destroyed\n"); };
    auto* button = form->Add<TButton>(form);
    button->OnClick = [](TObject*) { throw std::runtime_error("fatal"); };
    form->Show();
    gui.settle();
    const DialogAnswerer dialogs(response);
    button->Click();
}

TEST_F(WindowLayer, CancelCloseAndEscapeEndTheProcessWithStatusZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The close button and Escape both answer with the delete-event response.
    EXPECT_EXIT(raiseAndAnswer(GTK_RESPONSE_CANCEL), testing::ExitedWithCode(0), "form destroyed");
    EXPECT_EXIT(raiseAndAnswer(GTK_RESPONSE_DELETE_EVENT), testing::ExitedWithCode(0),
                "form destroyed");
}

TEST_F(WindowLayer, SecondErrorWhileReportingEndsTheProcessWithoutASecondDialog) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto twoErrors = [] {
        TForm form;
        auto* button = form.Add<TButton>(&form);
        button->OnClick = [](TObject*) { throw std::runtime_error("first"); };
        const DialogAnswerer dialogs(GTK_RESPONSE_OK, [] {
            runGuarded([] { throw std::runtime_error("second"); });
            std::fprintf(stderr, "still running\n");
        });
        button->Click();
    };
    EXPECT_EXIT(twoErrors(), testing::ExitedWithCode(0), "error while reporting an error: second");
}

// The server makes the move only while the pointer is on the spot named: a pointer that another
// client moved away stays where it was put.
TEST_F(WindowLayer, AMoveFromASpotLeavesAPointerThatIsElsewhere) {
    twtest::XTestClient client(gui.server().display());
    const auto after = [&](twtest::ScreenPoint from) {
        client.warpPointer(300, 200);
        warpPointerIfAt({from.x, from.y}, {50, 60});
        return client.pointer();
    };
    EXPECT_EQ(after({300, 200}), (twtest::ScreenPoint{50, 60}));
    EXPECT_EQ(after({298, 200}), (twtest::ScreenPoint{300, 200}));
    EXPECT_EQ(after({300, 150}), (twtest::ScreenPoint{300, 200}));
}
} // namespace
