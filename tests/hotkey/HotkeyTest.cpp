// HotkeyTest.cpp: F11 and F2 pressed on the X server's keyboard, as the tool's poll sees them.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <glib.h>
#include <gtk/gtk.h>

#include "CaseName.h"
#include "DialogAnswerer.h"
#include "GlibSource.h"
#include "MainWindowFixture.h"
#include "ScopedEnv.h"
#include "TestXlib.h"
#include "Unit1.h"
#include "XvfbServer.h"

namespace {

using twtest::Event;
using twtest::PrintTo;
using twtest::ScreenPoint;
using Fields = std::pair<std::string, std::string>;

// Inside the recorder's window: where the pointer rests, and where the run clicks.
constexpr ScreenPoint kRest{123, 45};
constexpr ScreenPoint kMoved{210, 180};
constexpr ScreenPoint kAway{60, 200};
constexpr ScreenPoint kTarget{150, 100};

Fields fieldsOf(ScreenPoint p) {
    return {std::to_string(p.x), std::to_string(p.y)};
}

// The recorder takes the keyboard focus, so the keys the tool only reads go to it.
twtest::RecorderOptions focused() {
    twtest::RecorderOptions options;
    options.focus = true;
    return options;
}

class Hotkeys : public MainWindowFixture {};

TEST_F(Hotkeys, F11FillsTheFieldsWhileAnotherWindowHasTheFocusAndThatWindowGetsTheKeyToo) {
    ASSERT_TRUE(startRecorder(focused())) << recorder->describe();
    x.warpPointer(kRest.x, kRest.y);
    const unsigned f11 = x.keycodeFor(XK_F11);
    pressKeycode(f11);
    EXPECT_TRUE(gui.pumpUntil([&] { return fields() == fieldsOf(kRest); }))
        << "fields: " << fields().first << ", " << fields().second;
    releaseKeycode(f11);
    ASSERT_TRUE(recorder->waitForCount(Event::KeyUp, 1)) << recorder->describe();
    const auto downs = recorder->events(Event::KeyDown);
    const auto ups = recorder->events(Event::KeyUp);
    ASSERT_FALSE(downs.empty()) << recorder->describe();
    EXPECT_EQ(downs.front().button_or_keycode, f11);
    EXPECT_EQ(ups.back().button_or_keycode, f11);
}

TEST_F(Hotkeys, F11HeldFollowsThePointerAndReleasedTheFieldsKeepTheLastPosition) {
    x.warpPointer(kRest.x, kRest.y);
    press(XK_F11);
    ASSERT_TRUE(gui.pumpUntil([&] { return fields() == fieldsOf(kRest); }));
    x.warpPointer(kMoved.x, kMoved.y);
    ASSERT_TRUE(gui.pumpUntil([&] { return fields() == fieldsOf(kMoved); }))
        << "fields: " << fields().first << ", " << fields().second;
    release(XK_F11);
    x.warpPointer(kAway.x, kAway.y);
    ASSERT_TRUE(waitPolls(3));
    EXPECT_EQ(fields(), fieldsOf(kMoved));
}

// F2 down ('D') or up ('U') at each of an exact number of polls; modifiers held with it change
// nothing.
struct F2Case {
    const char* name;
    std::vector<KeySym> modifiers; // pressed before the first poll, held to the end
    std::string f2AtPoll;
    std::vector<bool> runningAfterPoll;
};

class F2Polls : public MainWindowFixture, public testing::WithParamInterface<F2Case> {};

TEST_P(F2Polls, OnlyAPollThatFindsTheKeyNewlyDownTogglesTheRun) {
    const F2Case& c = GetParam();
    ASSERT_TRUE(startRecorder(focused())) << recorder->describe();
    x.warpPointer(kRest.x, kRest.y);
    setFields(std::to_string(kTarget.x), std::to_string(kTarget.y));
    setRun(5, 2);
    stopPolling();
    for (KeySym key : c.modifiers)
        press(key);
    std::vector<bool> seen;
    for (const char f2 : c.f2AtPoll) {
        if (f2 == 'D')
            press(XK_F2);
        else
            release(XK_F2);
        pollOnce();
        seen.push_back(running());
        EXPECT_TRUE(running() || idle()) << visibleState();
    }
    EXPECT_EQ(seen, c.runningAfterPoll);
    release(XK_F2);
    for (KeySym key : c.modifiers)
        release(key);
    if (idle())
        return;
    // The run that the keys left on clicks its count at the target, then ends.
    ASSERT_TRUE(gui.pumpUntil([&] { return idle(); })) << recorder->describe();
    ASSERT_TRUE(gui.pumpUntil([&] { return recorder->count(Event::ButtonUp) >= 2; }))
        << recorder->describe();
    EXPECT_EQ(pressesSeen(), (std::vector<std::string>{at(kTarget), at(kTarget)}));
}

INSTANTIATE_TEST_SUITE_P(
    Hotkeys, F2Polls,
    testing::Values(F2Case{"OnePoll", {}, "D", {true}},
                    F2Case{"HeldThreePolls", {}, "DDD", {true, true, true}},
                    F2Case{"PressedAgain", {}, "DUD", {true, true, false}},
                    F2Case{"PressedThreeTimes", {}, "DUDUD", {true, true, false, false, true}},
                    F2Case{"ShiftF2Held", {XK_Shift_L}, "DDD", {true, true, true}},
                    F2Case{"ControlF2Held", {XK_Control_L}, "DD", {true, true}}),
    twtest::CaseNamer());

// A tap held across two or three of the live poll's ticks. Counted in polls, not timed: on a busy
// machine a hold of a given time may span fewer polls, or none.
class F2Held : public MainWindowFixture, public testing::WithParamInterface<int> {};

TEST_P(F2Held, TogglesTheRunOnce) {
    setFields(std::to_string(kTarget.x), std::to_string(kTarget.y));
    // No click comes within the test: only the toggles are watched.
    setRun(100000, 5);
    std::vector<bool> runningAfterPoll;
    auto poll = std::move(Form1->Timer1->OnTimer);
    Form1->Timer1->OnTimer = [&, poll](TObject* sender) {
        poll(sender);
        runningAfterPoll.push_back(running());
    };
    press(XK_F2);
    ASSERT_TRUE(waitPolls(GetParam()));
    release(XK_F2);
    // The first poll after the release has seen the key up, the second shows it stays so.
    ASSERT_TRUE(waitPolls(2));
    int toggles = 0;
    bool before = false;
    for (const bool state : runningAfterPoll) {
        toggles += state != before;
        before = state;
    }
    EXPECT_EQ(toggles, 1) << "running after each poll: "
                          << testing::PrintToString(runningAfterPoll);
    EXPECT_TRUE(running());
    Form1->Button1->Click();
}

INSTANTIATE_TEST_SUITE_P(Hotkeys, F2Held, testing::Values(2, 3),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Polls";
                         });

TEST_F(Hotkeys, F11AndF2TogetherFromRestStartTheRunAtThePointer) {
    ASSERT_TRUE(startRecorder(focused())) << recorder->describe();
    x.warpPointer(kRest.x, kRest.y);
    setRun(5, 1);
    stopPolling();
    press(XK_F11);
    press(XK_F2);
    pollOnce();
    EXPECT_EQ(fields(), fieldsOf(kRest));
    EXPECT_TRUE(running());
    release(XK_F2);
    release(XK_F11);
    ASSERT_TRUE(gui.pumpUntil([&] { return idle() && recorder->count(Event::ButtonUp) >= 1; }))
        << recorder->describe();
    EXPECT_EQ(pressesSeen(), std::vector<std::string>{at(kRest)});
}

TEST_F(Hotkeys, F11DuringARunChangesTheFieldsButNotTheRunsTarget) {
    ASSERT_TRUE(startRecorder(focused())) << recorder->describe();
    x.warpPointer(kRest.x, kRest.y);
    setFields(std::to_string(kTarget.x), std::to_string(kTarget.y));
    // A delay that does not divide the poll's 100 ms: both timers keep exact schedules, so with
    // 20 ms every poll could fall inside a click, where the pointer is at the target.
    setRun(23, 1000);
    Form1->Button1->Click();
    ASSERT_TRUE(running());
    ASSERT_TRUE(gui.pumpUntil([&] { return recorder->count(Event::ButtonDown) >= 1; }))
        << recorder->describe();
    press(XK_F11);
    // Between clicks, once the settle time is up, the pointer is back at rest, so a poll there
    // reads that position.
    ASSERT_TRUE(gui.pumpUntil([&] { return fields() == fieldsOf(kRest); }))
        << "fields: " << fields().first << ", " << fields().second;
    recorder->clear();
    ASSERT_TRUE(gui.pumpUntil([&] { return recorder->count(Event::ButtonDown) >= 3; }))
        << recorder->describe();
    release(XK_F11);
    EXPECT_THAT(pressesSeen(), testing::Each(at(kTarget)));
    Form1->Button1->Click();
    EXPECT_TRUE(idle());
}

class F2WithEmptyField : public MainWindowFixture, public testing::WithParamInterface<Fields> {};

TEST_P(F2WithEmptyField, DoesNothingAcrossSeveralPolls) {
    DialogAnswerer dialogs(GTK_RESPONSE_OK);
    setFields(GetParam().first, GetParam().second);
    const VisibleState before = visibleState();
    press(XK_F2);
    ASSERT_TRUE(waitPolls(3));
    release(XK_F2);
    EXPECT_EQ(visibleState(), before);
    EXPECT_THAT(dialogs.texts(), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Hotkeys, F2WithEmptyField,
                         testing::Values(Fields{"", "100"}, Fields{"150", ""}, Fields{"", ""}),
                         [](const testing::TestParamInfo<Fields>& info) {
                             return std::string(info.param.first.empty() ? "NoX" : "X") +
                                    (info.param.second.empty() ? "NoY" : "Y");
                         });

gboolean countPeriod(gpointer periods) {
    ++*static_cast<int*>(periods);
    return G_SOURCE_CONTINUE;
}

// A refused X text reported while F2 is down: by the poll that saw F2, or by a click on the button
// with F2 pressed while the report is open. A poll during the report would fail a second time,
// and a second error while one is shown ends the tool.
enum class RaisedBy { F2Poll, ButtonClick };

class RefusedXText : public MainWindowFixture, public testing::WithParamInterface<RaisedBy> {};

TEST_P(RefusedXText, IsReportedOnceAndPollingGoesOnAfterOk) {
    setFields("abc", "100");
    int pollsWhileOpen = -1;
    DialogAnswerer dialogs(GTK_RESPONSE_OK, [&] {
        if (GetParam() == RaisedBy::ButtonClick)
            press(XK_F2);
        // Three of Timer1's periods pass with F2 down and the report open.
        const int before = polls;
        int periods = 0;
        GlibSource clock = GlibSource::timeout(100, &countPeriod, &periods);
        while (periods < 3)
            g_main_context_iteration(nullptr, TRUE);
        clock.reset();
        pollsWhileOpen = polls - before;
        release(XK_F2);
    });
    if (GetParam() == RaisedBy::F2Poll) {
        press(XK_F2);
    } else {
        const TPoint button = Form1->Button1->ClientToScreen({20, 20});
        x.warpPointer(button.X, button.Y);
        x.click();
    }
    ASSERT_TRUE(gui.pumpUntil([&] { return dialogs.shown(); })) << "no error report";
    EXPECT_THAT(dialogs.text(), testing::StartsWith("\"abc\" is an invalid integer"));
    EXPECT_EQ(pollsWhileOpen, 0);

    ASSERT_TRUE(waitPolls(3));
    EXPECT_THAT(dialogs.texts(), testing::SizeIs(1)) << "reported more than once";
    EXPECT_TRUE(idle()) << visibleState();
    x.warpPointer(kRest.x, kRest.y);
    press(XK_F11);
    EXPECT_TRUE(gui.pumpUntil([&] { return fields() == fieldsOf(kRest); }));
}

INSTANTIATE_TEST_SUITE_P(Hotkeys, RefusedXText,
                         testing::Values(RaisedBy::F2Poll, RaisedBy::ButtonClick),
                         [](const testing::TestParamInfo<RaisedBy>& info) {
                             return std::string(info.param == RaisedBy::F2Poll ? "ByF2Poll"
                                                                               : "ByButtonClick");
                         });

// The server's whole keyboard map, put back when the test ends.
class KeyboardMapBackup {
public:
    explicit KeyboardMapBackup(Display* display) : display_(display) {
        XDisplayKeycodes(display_, &min_, &max_);
        map_ =
            XGetKeyboardMapping(display_, static_cast<KeyCode>(min_), max_ - min_ + 1, &perCode_);
    }
    KeyboardMapBackup(const KeyboardMapBackup&) = delete;
    KeyboardMapBackup& operator=(const KeyboardMapBackup&) = delete;
    ~KeyboardMapBackup() {
        if (!map_)
            return;
        XChangeKeyboardMapping(display_, min_, perCode_, map_, max_ - min_ + 1);
        XSync(display_, False);
        XFree(map_);
    }

private:
    Display* display_;
    int min_ = 0, max_ = 0, perCode_ = 0;
    KeySym* map_ = nullptr;
};

// No key carries F11 when the tool looks its keys up; the physical key is still pressed.
class HotkeysWithoutF11 : public MainWindowFixture {
protected:
    void SetUp() override {
        f11_ = x.keycodeFor(XK_F11);
        ASSERT_NE(f11_, 0u);
        backup_ = std::make_unique<KeyboardMapBackup>(x.display());
        ASSERT_GT(x.setKeyboardMappingWithout(XK_F11), 0);
        MainWindowFixture::SetUp();
    }
    void TearDown() override {
        MainWindowFixture::TearDown();
        backup_.reset();
    }

    unsigned f11_ = 0;

private:
    std::unique_ptr<KeyboardMapBackup> backup_;
};

TEST_F(HotkeysWithoutF11, F11NeverActsAndF2StillStartsTheRun) {
    ASSERT_TRUE(startRecorder(focused())) << recorder->describe();
    x.warpPointer(kRest.x, kRest.y);
    setFields(std::to_string(kTarget.x), std::to_string(kTarget.y));
    setRun(5, 1);
    stopPolling();
    pressKeycode(f11_);
    press(XK_F2);
    pollOnce();
    EXPECT_EQ(fields(), fieldsOf(kTarget));
    EXPECT_TRUE(running());
    release(XK_F2);
    ASSERT_TRUE(gui.pumpUntil([&] { return idle() && recorder->count(Event::ButtonUp) >= 1; }))
        << recorder->describe();
    EXPECT_EQ(pressesSeen(), std::vector<std::string>{at(kTarget)});
}

class HotkeysWithoutConnection : public MainWindowFixture {
protected:
    void createForm() override {
        // No server listens there, so the hotkey connection of FormCreate fails.
        twtest::ScopedEnv display("DISPLAY", twtest::unservedDisplay());
        MainWindowFixture::createForm();
    }
};

TEST_F(HotkeysWithoutConnection, BothKeysAreInertAndTheButtonStillStartsTheRun) {
    ASSERT_EQ(HotkeyDisplay, nullptr);
    ASSERT_TRUE(startRecorder(focused())) << recorder->describe();
    x.warpPointer(kRest.x, kRest.y);
    setFields(std::to_string(kTarget.x), std::to_string(kTarget.y));
    setRun(5, 2);
    const VisibleState before = visibleState();
    press(XK_F11);
    press(XK_F2);
    ASSERT_TRUE(waitPolls(3));
    EXPECT_EQ(visibleState(), before);
    release(XK_F2);
    release(XK_F11);
    Form1->Button1->Click();
    EXPECT_TRUE(running());
    ASSERT_TRUE(gui.pumpUntil([&] { return idle() && recorder->count(Event::ButtonUp) >= 2; }))
        << recorder->describe();
    EXPECT_EQ(pressesSeen(), (std::vector<std::string>{at(kTarget), at(kTarget)}));
}

} // namespace
