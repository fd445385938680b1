// XInputTest.cpp: TXMouseInput and TXKeyInput against a private Xvfb, seen by a real X window.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Before any X11 header: its event names are Xlib macros.
#include "Recorder.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include "FdCount.h"
#include "WaitFor.h"
#include "XTestClient.h"
#include "XvfbFixture.h"

#include "FakeControl.h"
#include "HeadlessServices.h"
#include "SyntheticInput.h"
#include "VirtualKeys.h"
#include "XKeyInput.h"
#include "XMouseInput.h"

namespace {

using namespace std::chrono_literals;
using twtest::Event;
using twtest::Recorder;
using twtest::RecorderOptions;
using Lines = std::vector<std::string>;

std::string hex(unsigned long value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

// The recorder's input as lines, focus changes left out.
Lines describeInput(const std::vector<Event>& events) {
    Lines lines;
    for (const Event& e : events) {
        switch (e.type) {
        case Event::ButtonDown:
        case Event::ButtonUp:
            lines.push_back(
                std::string(e.type == Event::ButtonDown ? "button down " : "button up ") +
                std::to_string(e.button_or_keycode) + " at " + std::to_string(e.xRoot) + "," +
                std::to_string(e.yRoot));
            break;
        case Event::KeyDown:
        case Event::KeyUp:
            lines.push_back(std::string(e.type == Event::KeyDown ? "key down " : "key up ") +
                            hex(e.keysym));
            break;
        default:
            break;
        }
    }
    return lines;
}

// The X11 objects as the tool uses them, with headless services so that no GTK is involved.
class XInputTest : public twtest::XvfbTest {
protected:
    void SetUp() override {
        XvfbTest::SetUp();
        services.pointer = [this] {
            const twtest::ScreenPoint p = x().pointer();
            return TPoint{p.x, p.y};
        };
        setInputServices(&services);
        GlobalKeyInput = NewXKeyInput();
        mouse = NewXMouseInput();
    }
    void TearDown() override {
        mouse.reset();
        GlobalKeyInput.reset();
        setInputServices(nullptr);
        XvfbTest::TearDown();
    }

    std::unique_ptr<Recorder> startRecorder(bool focus) {
        RecorderOptions options;
        options.focus = focus;
        auto recorder = std::make_unique<Recorder>(display(), 100, 100, 400, 300, options);
        EXPECT_TRUE(recorder->waitReady()) << recorder->describe();
        return recorder;
    }

    bool pointerAt(int x0, int y0) {
        return twtest::waitFor([&] { return x().pointer() == twtest::ScreenPoint{x0, y0}; });
    }

    HeadlessServices services;
    std::unique_ptr<TMouseInput> mouse;
};

TEST_F(XInputTest, EachButtonArrivesAsItsXButtonWhereTheMotionPutThePointer) {
    auto recorder = startRecorder(false);
    mouse->MovePointer({}, 150, 170);
    mouse->ClickButton(mbLeft, {});
    mouse->ClickButton(mbRight, {}, 160, 180);
    mouse->ClickButton(mbMiddle, {}, 170, 190);
    mouse->ClickButton(mbExtra1, {}, 180, 200);
    mouse->ClickButton(mbExtra2, {}, 190, 210);

    ASSERT_TRUE(recorder->waitForCount(Event::ButtonUp, 5)) << recorder->describe();
    EXPECT_EQ(
        describeInput(recorder->events()),
        (Lines{"button down 1 at 150,170", "button up 1 at 150,170", "button down 3 at 160,180",
               "button up 3 at 160,180", "button down 2 at 170,190", "button up 2 at 170,190",
               "button down 4 at 180,200", "button up 4 at 180,200", "button down 5 at 190,210",
               "button up 5 at 190,210"}))
        << recorder->describe();
    EXPECT_EQ(recorder->events(Event::ButtonDown).at(0).x, 50);
    EXPECT_EQ(recorder->events(Event::ButtonDown).at(0).y, 70);
}

TEST_F(XInputTest, ThePointerEndsWhereTheMotionPutIt) {
    mouse->MovePointer({}, 321, 123);
    EXPECT_TRUE(pointerAt(321, 123)) << "pointer at " << x().pointer().x << "," << x().pointer().y;

    mouse->MovePointer({}, 700, 500, 45);
    EXPECT_TRUE(pointerAt(700, 500));

    mouse->MovePointerBy({}, -200, 40, 0);
    EXPECT_TRUE(pointerAt(500, 540));

    const FakeControl control({0, 0});
    mouse->PressButton(mbLeft, {}, control, 40, 30);
    mouse->ReleaseButton(mbLeft, {});
    EXPECT_TRUE(pointerAt(40, 30));
}

TEST_F(XInputTest, CtrlAndShiftAreHeldAroundThePressInOrder) {
    auto recorder = startRecorder(true);
    mouse->PressButton(mbLeft, {ssCtrl, ssShift}, 200, 200);
    mouse->ReleaseButton(mbLeft, {});

    ASSERT_TRUE(recorder->waitForCount(Event::ButtonUp, 1)) << recorder->describe();
    EXPECT_EQ(describeInput(recorder->events()),
              (Lines{"key down " + hex(XK_Control_L), "key down " + hex(XK_Shift_L),
                     "button down 1 at 200,200", "key up " + hex(XK_Shift_L),
                     "key up " + hex(XK_Control_L), "button up 1 at 200,200"}))
        << recorder->describe();
    const Event press = recorder->events(Event::ButtonDown).at(0);
    EXPECT_EQ(press.state & (ShiftMask | ControlMask), unsigned{ShiftMask | ControlMask});
    EXPECT_EQ(recorder->events(Event::ButtonUp).at(0).state & (ShiftMask | ControlMask), 0u);
}

TEST_F(XInputTest, AltReachesNothing) {
    auto recorder = startRecorder(true);
    mouse->ClickButton(mbLeft, {ssAlt}, 200, 200);
    // A key with a row afterwards: once it has arrived, everything sent before it has too.
    GlobalKeyInput->TapKey(VK_A);

    ASSERT_TRUE(recorder->waitForCount(Event::KeyUp, 1)) << recorder->describe();
    EXPECT_EQ(describeInput(recorder->events()),
              (Lines{"button down 1 at 200,200", "button up 1 at 200,200", "key down 0x61",
                     "key up 0x61"}))
        << recorder->describe();
    EXPECT_EQ(recorder->events(Event::ButtonDown).at(0).state & Mod1Mask, 0u);
}

TEST_F(XInputTest, TappedKeysArriveAsF11F2AndLowercaseA) {
    auto recorder = startRecorder(true);
    GlobalKeyInput->TapKey(VK_MENU);
    GlobalKeyInput->TapKey(122);
    GlobalKeyInput->TapKey(19);
    GlobalKeyInput->TapKey(113);
    GlobalKeyInput->TapKey(0x141);
    GlobalKeyInput->TapKey(65);

    ASSERT_TRUE(recorder->waitForCount(Event::KeyUp, 3)) << recorder->describe();
    EXPECT_EQ(describeInput(recorder->events()),
              (Lines{"key down " + hex(XK_F11), "key up " + hex(XK_F11), "key down " + hex(XK_F2),
                     "key up " + hex(XK_F2), "key down " + hex(XK_a), "key up " + hex(XK_a)}))
        << recorder->describe();
    const Event a = recorder->events(Event::KeyDown).at(2);
    EXPECT_EQ(a.button_or_keycode, x().keycodeFor(XK_a));
    EXPECT_EQ(a.state & ShiftMask, 0u);
}

// A key request with keycode 0 would be a protocol error, and Xlib's default handler would end
// this process.
TEST_F(XInputTest, AKeysymNoKeyCarriesSendsNothing) {
    auto recorder = startRecorder(true);
    ASSERT_GE(x().setKeyboardMappingWithout(XK_F2), 1);
    GlobalKeyInput->TapKey(VK_F2);
    GlobalKeyInput->TapKey(VK_A);

    ASSERT_TRUE(recorder->waitForCount(Event::KeyUp, 1)) << recorder->describe();
    EXPECT_EQ(describeInput(recorder->events()), (Lines{"key down 0x61", "key up 0x61"}))
        << recorder->describe();
}

TEST_F(XInputTest, TenThousandEventsLeaveNoConnectionOrDescriptorBehind) {
    // One event first, so whatever Xlib sets up once per process is counted in the baseline.
    mouse->MovePointer({}, 1, 1);
    const int fdsBefore = twtest::openFdCount();
    const int clientsBefore = x().clientCount();

    for (int i = 0; i < 2000; ++i) {
        mouse->MovePointer({}, i % 1000, i % 700);
        mouse->PressButton(mbLeft, {});
        mouse->ReleaseButton(mbLeft, {});
        GlobalKeyInput->PressKey(VK_SHIFT);
        GlobalKeyInput->ReleaseKey(VK_SHIFT);
    }

    EXPECT_EQ(twtest::openFdCount(), fdsBefore);
    EXPECT_TRUE(twtest::waitFor([&] { return x().clientCount() == clientsBefore; }))
        << "clients: " << x().clientCount() << ", before: " << clientsBefore;
    EXPECT_EQ(services.processings, 10000 + 1);
}

// A display number that nothing serves: no socket and no lock file for it.
std::string unservedDisplay() {
    for (int n = 4000;; ++n) {
        struct stat st {};
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (stat(socket.c_str(), &st) != 0 && stat(lock.c_str(), &st) != 0)
            return ":" + std::to_string(n);
    }
}

class NoServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("DISPLAY"))
            oldDisplay_ = old;
        setenv("DISPLAY", unservedDisplay().c_str(), 1);
        setInputServices(&services);
        GlobalKeyInput = NewXKeyInput();
    }
    void TearDown() override {
        GlobalKeyInput.reset();
        setInputServices(nullptr);
        if (oldDisplay_)
            setenv("DISPLAY", oldDisplay_->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

    HeadlessServices services;

private:
    std::optional<std::string> oldDisplay_;
};

TEST_F(NoServerTest, EveryOperationReturnsAndTheProcessGoesOn) {
    auto mouse = NewXMouseInput();
    const FakeControl control({10, 10});
    const TShiftState all{ssShift, ssAlt, ssCtrl};
    mouse->MovePointer(all, 1, 2);
    mouse->PressButton(mbLeft, all);
    mouse->ReleaseButton(mbRight, all);
    mouse->PressButton(mbMiddle, all, 1, 2);
    mouse->PressButton(mbExtra1, all, control, 1, 2);
    mouse->ReleaseButton(mbExtra2, all, 1, 2);
    mouse->ReleaseButton(mbLeft, all, control, 1, 2);
    mouse->ClickButton(mbLeft, all);
    mouse->ClickButton(mbLeft, all, 1, 2);
    mouse->ClickButton(mbLeft, all, control, 1, 2);
    mouse->DoubleClickButton(mbLeft, all);
    mouse->DoubleClickButton(mbLeft, all, 1, 2);
    mouse->DoubleClickButton(mbLeft, all, control, 1, 2);
    mouse->MovePointer(all, 5, 5, 25);
    mouse->MovePointer(all, control, 5, 5, 0);
    mouse->MovePointerBy(all, 5, 5, 0);
    GlobalKeyInput->TapKeys("AZ09 \r\b");
    GlobalKeyInput->HoldModifiers(all);
    GlobalKeyInput->ReleaseModifiers(all);
    // Still here, and the operations ran their event processing to the end.
    EXPECT_GT(services.processings, 0);
}

} // namespace
