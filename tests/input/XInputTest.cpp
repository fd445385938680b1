// XInputTest.cpp: TXMouseInput and TXKeyInput against a private Xvfb, seen by a real X window.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Before any X11 header: its event names are Xlib macros.
#include <X11/X.h>
#include <X11/keysym.h>

#include "CaseName.h"
#include "ChildProcess.h"
#include "FakeControl.h"
#include "HeadlessServices.h"
#include "ProcFs.h"
#include "Recorder.h"
#include "ScopedEnv.h"
#include "SyntheticInput.h"
#include "VirtualKeys.h"
#include "WaitFor.h"
#include "XKeyInput.h"
#include "XMouseInput.h"
#include "XTestClient.h"
#include "XvfbFixture.h"
#include "XvfbServer.h"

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

TEST_F(XInputTest, CreateSyntheticInputMakesTwoGlobalsThatReachTheServer) {
    auto recorder = startRecorder(true);
    GlobalKeyInput.reset();
    CreateSyntheticInput();
    GlobalMouseInput->ClickButton(mbLeft, {}, 200, 210);
    GlobalKeyInput->TapKey(VK_A);
    ReleaseSyntheticInput();
    EXPECT_EQ(GlobalMouseInput, nullptr);
    EXPECT_EQ(GlobalKeyInput, nullptr);

    ASSERT_TRUE(recorder->waitForCount(Event::KeyUp, 1)) << recorder->describe();
    EXPECT_EQ(describeInput(recorder->events()),
              (Lines{"button down 1 at 200,210", "button up 1 at 200,210", "key down 0x61",
                     "key up 0x61"}))
        << recorder->describe();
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

// Another client's move, then ours: the motion tells where that move had put the pointer, as the
// server saw it when it took ours.
TEST_F(XInputTest, AMotionTellsWhereThePointerWasWhenTheServerTookIt) {
    EXPECT_EQ(mouse->PointerBeforeLastMotion(), std::nullopt);
    x().warpPointer(250, 260);
    ASSERT_TRUE(pointerAt(250, 260));
    ASSERT_TRUE(mouse->MovePointer({}, 321, 123));
    EXPECT_EQ(mouse->PointerBeforeLastMotion(), (TPoint{250, 260}));
    ASSERT_TRUE(mouse->MovePointer({}, 40, 30));
    EXPECT_EQ(mouse->PointerBeforeLastMotion(), (TPoint{321, 123}));
}

struct FarCase {
    const char* name;
    int32_t x, y;
    twtest::ScreenPoint edge;
};

class FarCoordinateTest : public XInputTest, public testing::WithParamInterface<FarCase> {};

// Beyond the request's 16 bits a coordinate is held at the nearer end, so the pointer stops at
// the screen's edge on that side instead of wrapping onto some spot inside it.
TEST_P(FarCoordinateTest, StopsAtTheNearerScreenEdge) {
    const FarCase& c = GetParam();
    mouse->MovePointer({}, 500, 400);
    ASSERT_TRUE(pointerAt(500, 400));
    mouse->MovePointer({}, c.x, c.y);
    EXPECT_TRUE(pointerAt(c.edge.x, c.edge.y))
        << "pointer at " << x().pointer().x << "," << x().pointer().y;
}

INSTANTIATE_TEST_SUITE_P(, FarCoordinateTest,
                         testing::Values(FarCase{"JustBeyondTheRange", 32768, 300, {1023, 300}},
                                         FarCase{"WouldWrapOntoTheScreen", 66286, 300, {1023, 300}},
                                         FarCase{"FarBelowTheRange", -64786, 300, {0, 300}},
                                         FarCase{"BothFarOut", INT32_MIN, INT32_MAX, {0, 767}}),
                         twtest::CaseNamer());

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

// A key request with keycode 0 is a protocol error: nothing goes out for a keysym without a key.
TEST_F(XInputTest, AKeysymNoKeyCarriesSendsNothing) {
    auto recorder = startRecorder(true);
    ASSERT_GE(x().setKeyboardMappingWithout(XK_F2), 1);
    GlobalKeyInput->TapKey(VK_F2);
    GlobalKeyInput->TapKey(VK_A);

    ASSERT_TRUE(recorder->waitForCount(Event::KeyUp, 1)) << recorder->describe();
    EXPECT_EQ(describeInput(recorder->events()), (Lines{"key down 0x61", "key up 0x61"}))
        << recorder->describe();
}

// Keycode lookup against Xlib's XKeysymToKeycode, for every keysym of the key table, on the
// server's own mapping; on one where keysyms sit in a second column of a lower keycode than the
// one that carries them first (the scan goes column by column, not keycode by keycode); and on
// one whose Z key carries the uppercase letter alone, of which Xlib on an XKEYBOARD server takes
// no lowercase z. The core protocol cannot plant that key: the server turns a lone Z into z, Z.
enum class Mapping { Server, SecondColumnLower, OneLevelUppercase };

class KeycodeLookupTest : public XInputTest, public ::testing::WithParamInterface<Mapping> {
protected:
    // Puts `second` in the second column of the key that carries `first`, and checks it is there.
    void plantSecond(KeySym first, KeySym second) {
        const KeyCode keycode = x().keycodeFor(first);
        ASSERT_NE(keycode, 0);
        KeySym row[] = {first, second};
        XChangeKeyboardMapping(x().display(), keycode, 2, row, 1);
        x().sync();
        int perKeycode = 0;
        KeySym* now = XGetKeyboardMapping(x().display(), keycode, 1, &perKeycode);
        ASSERT_NE(now, nullptr);
        const KeySym planted = perKeycode >= 2 ? now[1] : NoSymbol;
        XFree(now);
        ASSERT_EQ(planted, second);
        ASSERT_LT(keycode, x().keycodeFor(second));
    }

    // The Z key of one level with Z alone, through the server's keymap in xkbcomp's language.
    void plantOneLevelZ() {
        twtest::ChildProcess dump({"xkbcomp", "-xkb", display(), "-"});
        ASSERT_TRUE(dump.waitExit());
        ASSERT_EQ(dump.exitStatus(), 0) << dump.stderrText();
        std::string keymap = dump.stdoutText();
        const size_t from = keymap.find("key <AB01> {");
        const size_t to = keymap.find("};", from);
        ASSERT_NE(to, std::string::npos) << keymap;
        keymap.replace(from, to + 2 - from,
                       R"(key <AB01> { type= "ONE_LEVEL", symbols[Group1]= [ Z ] };)");
        char path[] = "/tmp/tw-keymap-XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, keymap.data(), keymap.size()), ssize_t(keymap.size()));
        close(fd);
        twtest::ChildProcess load({"xkbcomp", path, display()});
        const bool loaded = load.waitExit();
        unlink(path);
        ASSERT_TRUE(loaded);
        ASSERT_EQ(load.exitStatus(), 0) << load.stderrText();
        ASSERT_EQ(x().keycodeFor(XK_z), 0);
        ASSERT_NE(x().keycodeFor(XK_Z), 0);
    }
};

INSTANTIATE_TEST_SUITE_P(Mappings, KeycodeLookupTest,
                         ::testing::Values(Mapping::Server, Mapping::SecondColumnLower,
                                           Mapping::OneLevelUppercase),
                         [](const auto& info) {
                             switch (info.param) {
                             case Mapping::Server:
                                 return "Server";
                             case Mapping::SecondColumnLower:
                                 return "SecondColumnLower";
                             case Mapping::OneLevelUppercase:
                                 break;
                             }
                             return "OneLevelUppercase";
                         });

TEST_P(KeycodeLookupTest, EveryKeyArrivesOnTheKeycodeXKeysymToKeycodeGives) {
    if (GetParam() == Mapping::SecondColumnLower) {
        // F1, Escape and Return lie below F2, Home and a in the server's mapping.
        ASSERT_NO_FATAL_FAILURE(plantSecond(XK_F1, XK_F2));
        ASSERT_NO_FATAL_FAILURE(plantSecond(XK_Escape, XK_Home));
        ASSERT_NO_FATAL_FAILURE(plantSecond(XK_Return, XK_a));
    }
    if (GetParam() == Mapping::OneLevelUppercase) {
        ASSERT_NO_FATAL_FAILURE(plantOneLevelZ());
    }
    auto recorder = startRecorder(true);
    // A connection opened after the change, so Xlib's answers come from the mapping in force.
    Display* xlib = XOpenDisplay(display().c_str());
    ASSERT_NE(xlib, nullptr);
    Lines expected;
    std::vector<uint32_t> sentKeysyms;
    for (unsigned code = 0; code < 256; ++code) {
        const uint32_t keysym = KeysymForVirtualKey(static_cast<uint16_t>(code));
        if (keysym == NoKeysym)
            continue;
        GlobalKeyInput->TapKey(static_cast<uint16_t>(code));
        if (const KeyCode keycode = XKeysymToKeycode(xlib, keysym)) {
            expected.push_back(hex(keysym) + " on " + std::to_string(keycode));
            sentKeysyms.push_back(keysym);
        }
    }
    XCloseDisplay(xlib);
    // The sentinel comes from another client after the last send has returned, so once it is
    // in, everything the sends produced is too.
    const KeyCode sentinel = x().keycodeFor(XK_Escape);
    x().pressKeycode(sentinel);
    x().releaseKeycode(sentinel);
    expected.push_back("sentinel on " + std::to_string(sentinel));

    ASSERT_TRUE(recorder->waitForCount(Event::KeyUp, expected.size())) << recorder->describe();
    Lines seen;
    const std::vector<Event> downs = recorder->events(Event::KeyDown);
    for (size_t i = 0; i < downs.size(); ++i)
        seen.push_back((i < sentKeysyms.size() ? hex(sentKeysyms[i]) : "sentinel") + " on " +
                       std::to_string(downs[i].button_or_keycode));
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(recorder->count(Event::KeyUp), expected.size());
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

// The tool's click, as fast as it goes: every event's connection closes right after its request,
// and the server drops what a client that has gone still had queued unless the send waited for it.
TEST_F(XInputTest, AThousandClicksAllArriveAtTheTarget) {
    constexpr std::size_t kClicks = 1000;
    const twtest::ScreenPoint target{250, 260};
    auto recorder = startRecorder(false);
    for (std::size_t i = 0; i < kClicks; ++i) {
        mouse->MovePointer({}, target.x, target.y);
        mouse->PressButton(mbLeft, {});
        mouse->ReleaseButton(mbLeft, {});
        // Off the recorder, so a press that lost its motion lands elsewhere.
        mouse->MovePointer({}, 900, 700);
    }
    // The sentinel comes from another client after the last send has returned.
    x().warpPointer(target.x, target.y);
    x().click(2);

    ASSERT_TRUE(recorder->waitForCount(Event::ButtonUp, kClicks + 1, 60s))
        << recorder->count(Event::ButtonDown) << " presses and " << recorder->count(Event::ButtonUp)
        << " releases of " << kClicks + 1;
    const Lines seen = describeInput(recorder->events());
    const std::string down = "button down 1 at 250,260";
    const std::string up = "button up 1 at 250,260";
    ASSERT_EQ(seen.size(), 2 * kClicks + 2);
    for (std::size_t i = 0; i < kClicks; ++i) {
        ASSERT_EQ(seen[2 * i], down) << "click " << i;
        ASSERT_EQ(seen[2 * i + 1], up) << "click " << i;
    }
}

// The sends themselves, to see what they report.
class ReportingXMouseInput : public TXMouseInput {
public:
    using TXMouseInput::SendButtonPress;
    using TXMouseInput::SendButtonRelease;
    using TXMouseInput::SendPointerMotion;
};

TEST_F(XInputTest, EachSendReportsThatItsRequestReachedTheServer) {
    ReportingXMouseInput sends;
    EXPECT_TRUE(sends.SendPointerMotion(300, 310));
    EXPECT_TRUE(sends.SendButtonPress(mbRight));
    EXPECT_TRUE(sends.SendButtonRelease(mbRight));
    EXPECT_TRUE(pointerAt(300, 310));
}

enum class Unreachable { NoServer, ServerWithoutXTest };

// A display that takes no synthetic event: nothing serves it, or its server lacks XTEST.
class NoInjectionTest : public ::testing::TestWithParam<Unreachable> {
protected:
    void SetUp() override {
        if (GetParam() == Unreachable::NoServer) {
            display_.emplace("DISPLAY", twtest::unservedDisplay());
        } else {
            server_ = std::make_unique<twtest::XvfbServer>(
                "1024x768x24", std::vector<std::string>{"-extension", "XTEST"});
            server_->setAsDisplay();
        }
        setInputServices(&services);
        GlobalKeyInput = NewXKeyInput();
    }
    void TearDown() override {
        GlobalKeyInput.reset();
        setInputServices(nullptr);
        server_.reset();
    }

    // Headless, with a clock that moves 1 ms per event processing.
    struct CountingServices : HeadlessServices {
        uint32_t tickCount() override { return static_cast<uint32_t>(processings); }
    } services;

private:
    std::unique_ptr<twtest::XvfbServer> server_;
    // Put back when the test ends, as setAsDisplay's is not: the next case sets its own.
    std::optional<twtest::ScopedEnv> display_;
};

INSTANTIATE_TEST_SUITE_P(Displays, NoInjectionTest,
                         ::testing::Values(Unreachable::NoServer, Unreachable::ServerWithoutXTest),
                         [](const auto& info) {
                             return info.param == Unreachable::NoServer ? "NoServer"
                                                                        : "ServerWithoutXTest";
                         });

TEST_P(NoInjectionTest, EverySendReportsNothingSentAndLeavesNoDescriptor) {
    ReportingXMouseInput sends;
    // One round first, so whatever is set up once per process is counted in the baseline.
    EXPECT_FALSE(sends.SendPointerMotion(1, 2));
    const int fdsBefore = twtest::openFdCount();
    for (int i = 0; i < 100; ++i) {
        ASSERT_FALSE(sends.SendPointerMotion(1, 2));
        ASSERT_FALSE(sends.SendButtonPress(mbLeft));
        ASSERT_FALSE(sends.SendButtonRelease(mbLeft));
        GlobalKeyInput->TapKey(VK_A);
    }
    EXPECT_EQ(twtest::openFdCount(), fdsBefore);
}

// With all three modifiers held, each hold and each release of them is three key events, one
// event processing each; a motion, press or release on its own adds one more (not inside a
// press or release at a point). The clock moves 1 ms per processing, so a wait of n ms is n.
TEST_P(NoInjectionTest, EveryOperationReturnsAfterAllItsEventProcessing) {
    auto mouse = NewXMouseInput();
    const FakeControl control({10, 10});
    const TShiftState all{ssShift, ssAlt, ssCtrl};
    const struct {
        const char* operation;
        std::function<void()> run;
        long processings;
    } kOperations[] = {
        {"MovePointer", [&] { mouse->MovePointer(all, 1, 2); }, 7},
        {"PressButton", [&] { mouse->PressButton(mbLeft, all); }, 7},
        {"ReleaseButton", [&] { mouse->ReleaseButton(mbRight, all); }, 7},
        {"PressButton at a point", [&] { mouse->PressButton(mbMiddle, all, 1, 2); }, 6},
        {"PressButton on a control", [&] { mouse->PressButton(mbExtra1, all, control, 1, 2); }, 6},
        {"ReleaseButton at a point", [&] { mouse->ReleaseButton(mbExtra2, all, 1, 2); }, 14},
        {"ReleaseButton on a control", [&] { mouse->ReleaseButton(mbLeft, all, control, 1, 2); },
         14},
        {"ClickButton", [&] { mouse->ClickButton(mbLeft, all); }, 14},
        {"ClickButton at a point", [&] { mouse->ClickButton(mbLeft, all, 1, 2); }, 21},
        {"ClickButton on a control", [&] { mouse->ClickButton(mbLeft, all, control, 1, 2); }, 21},
        {"DoubleClickButton", [&] { mouse->DoubleClickButton(mbLeft, all); }, 28},
        {"DoubleClickButton at a point", [&] { mouse->DoubleClickButton(mbLeft, all, 1, 2); }, 35},
        {"DoubleClickButton on a control",
         [&] { mouse->DoubleClickButton(mbLeft, all, control, 1, 2); }, 35},
        // Waits 20 and 5 before its two steps, then the motion to the end once more.
        {"stepped MovePointer", [&] { mouse->MovePointer(all, 5, 5, 25); }, 20 + 7 + 5 + 7 + 7},
        {"MovePointer on a control", [&] { mouse->MovePointer(all, control, 5, 5, 0); }, 7},
        {"MovePointerBy", [&] { mouse->MovePointerBy(all, 5, 5, 0); }, 7},
        {"TapKeys", [&] { GlobalKeyInput->TapKeys("AZ09 \r\b"); }, 14},
        {"HoldModifiers", [&] { GlobalKeyInput->HoldModifiers(all); }, 3},
        {"ReleaseModifiers", [&] { GlobalKeyInput->ReleaseModifiers(all); }, 3},
    };
    for (const auto& op : kOperations) {
        SCOPED_TRACE(op.operation);
        services.processings = 0;
        op.run();
        EXPECT_EQ(services.processings, op.processings);
    }
}

} // namespace
