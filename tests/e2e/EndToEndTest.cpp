// EndToEndTest.cpp: the real tapwright under a private Xvfb, used only the way a user uses it.
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include "CaseName.h"
#include "ChildProcess.h"
#include "Recorder.h"
#include "TestXlib.h"
#include "ToolSession.h"
#include "WaitFor.h"
#include "XvfbFixture.h"

namespace twtest {

void PrintTo(const ScreenPoint& p, std::ostream* out) {
    *out << "(" << p.x << ", " << p.y << ")";
}

} // namespace twtest

namespace {

using namespace std::chrono_literals;
// The scene (recorder, target, rest) and the tool driven through its window.
using namespace twe2e;

class EndToEnd : public twtest::XvfbTest {
protected:
    std::unique_ptr<Recorder> startRecorder(const twtest::RecorderOptions& options = {}) {
        auto recorder = std::make_unique<Recorder>(display(), kRecorderX, kRecorderY, kRecorderSize,
                                                   kRecorderSize, options);
        EXPECT_TRUE(recorder->waitReady()) << recorder->describe();
        return recorder;
    }

    // Target, delay and repeat count typed in as a user would.
    static void fillRun(ToolSession& tool, const std::string& x, const std::string& y,
                        const std::string& delay, const std::string& count) {
        tool.fill(twe2e::kEditX, x);
        tool.fill(twe2e::kEditY, y);
        tool.fill(twe2e::kDelaySpin, delay);
        tool.fill(twe2e::kCountSpin, count);
    }

    // The countdown is empty again: the run has ended and Start reads "Start (F2)" once more.
    static bool waitCountdownEmpty(ToolSession& tool, const std::vector<char>& emptyCountdown) {
        return twtest::waitFor([&] { return tool.countdownPixels() == emptyCountdown; }, 10s, 5ms);
    }

    // The pointer waits on the target for a moment after the last click, then comes back.
    void expectPointerBackAtRest() {
        EXPECT_TRUE(twtest::waitFor([&] { return x().pointer() == kRest; }))
            << "the pointer stayed at " << ::testing::PrintToString(x().pointer());
    }

    // Checks that the recorder's button events make whole clicks of button 1 at the target, press
    // then release, and returns how many.
    static std::size_t clicksAtTarget(Recorder& recorder) {
        std::vector<Event> buttons;
        for (const Event& e : recorder.events())
            if (e.type == Event::ButtonDown || e.type == Event::ButtonUp)
                buttons.push_back(e);
        EXPECT_EQ(buttons.size() % 2, 0u) << "a press without its release";
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const Event& e = buttons[i];
            EXPECT_EQ(e.type, i % 2 == 0 ? Event::ButtonDown : Event::ButtonUp) << e.line;
            EXPECT_EQ(e.button_or_keycode, 1u) << e.line;
            EXPECT_EQ((ScreenPoint{e.xRoot, e.yRoot}), kTarget) << e.line;
        }
        return buttons.size() / 2;
    }
};

// The numbers of an ARGB image list: width, height, then width * height pixels, repeated.
struct IconImage {
    int width = 0, height = 0;
    bool someTransparent = false, someOpaque = false;
};

std::vector<IconImage> readNetWmIcon(Display* display, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<IconImage> images;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20,
                           False, XA_CARDINAL, &type, &format, &count, &after, &data) != Success ||
        !data)
        return images;
    // Xlib hands format-32 data over as longs, whatever their size.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; format == 32 && i + 2 <= count;) {
        IconImage image{static_cast<int>(values[i]), static_cast<int>(values[i + 1])};
        i += 2;
        const unsigned long pixels = static_cast<unsigned long>(image.width) * image.height;
        if (pixels > count - i)
            break;
        for (unsigned long p = 0; p < pixels; ++p) {
            const unsigned long alpha = (values[i + p] >> 24) & 0xff;
            image.someTransparent |= alpha == 0;
            image.someOpaque |= alpha == 0xff;
        }
        i += pixels;
        images.push_back(image);
    }
    XFree(data);
    return images;
}

TEST_F(EndToEnd, WindowIsTitledPlacedSizedWithItsIconAndClosesWithStatusZero) {
    ToolSession tool(x(), display());
    EXPECT_EQ(x().windowName(tool.window()), "Tapwright");
    std::optional<twtest::WindowRect> seen;
    EXPECT_TRUE(twtest::waitFor([&] {
        seen = x().windowGeometry(tool.window());
        return seen == twe2e::kMainWindowRect;
    })) << "geometry "
        << (seen ? seen->x : -1) << "," << (seen ? seen->y : -1) << " " << (seen ? seen->width : -1)
        << "x" << (seen ? seen->height : -1);

    std::set<int> sizes;
    for (const auto& image : readNetWmIcon(x().display(), tool.window())) {
        EXPECT_EQ(image.width, image.height);
        EXPECT_TRUE(image.someTransparent && image.someOpaque)
            << image.width << " px icon lacks a see-through background or an opaque arrow";
        sizes.insert(image.width);
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 32, 48}));

    EXPECT_EQ(tool.close(), 0) << tool.describe();
}

TEST_F(EndToEnd, ClosingDuringAFastRunEndsWithStatusZeroAndNoButtonHeld) {
    auto recorder = startRecorder();
    ToolSession tool(x(), display());
    fillRun(tool, std::to_string(kTarget.x), std::to_string(kTarget.y), "1", "100000");
    tool.clickStartThenRestAt(kRest);
    ASSERT_TRUE(recorder->waitForCount(Event::ButtonDown, 20)) << recorder->describe();

    EXPECT_EQ(tool.close(), 0) << tool.describe();
    // Delivered after every event the tool caused, so the recorder has them all once it prints it.
    x().sendDeleteWindow(recorder->window());
    ASSERT_TRUE(recorder->waitForCount(Event::Delete, 1)) << recorder->describe();
    EXPECT_GE(clicksAtTarget(*recorder), 20u) << recorder->describe();
    EXPECT_EQ(twe2e::pointerButtons(x()), 0u);
}

TEST_F(EndToEnd, TypedSettingsClickAtTheTargetAndThePointerReturnsToRest) {
    auto recorder = startRecorder();
    ToolSession tool(x(), display());
    fillRun(tool, std::to_string(kTarget.x), std::to_string(kTarget.y), "20", "5");
    const auto emptyCountdown = tool.countdownPixels();
    ASSERT_FALSE(emptyCountdown.empty());

    tool.clickStartThenRestAt(kRest);
    ASSERT_TRUE(recorder->waitForCount(Event::ButtonUp, 5)) << recorder->describe();
    ASSERT_TRUE(waitCountdownEmpty(tool, emptyCountdown)) << "the countdown never cleared";
    EXPECT_EQ(clicksAtTarget(*recorder), 5u) << recorder->describe();
    expectPointerBackAtRest();

    // Start again: the button is Start once more and the same settings give the same run.
    recorder->clear();
    tool.clickStartThenRestAt(kRest);
    ASSERT_TRUE(recorder->waitForCount(Event::ButtonUp, 5))
        << "a second Start made no run: " << recorder->describe();
    ASSERT_TRUE(waitCountdownEmpty(tool, emptyCountdown)) << "the countdown never cleared";
    EXPECT_EQ(clicksAtTarget(*recorder), 5u) << recorder->describe();
    expectPointerBackAtRest();

    EXPECT_EQ(tool.close(), 0) << tool.describe();
}

// Ways of answering the error dialog that end the tool.
enum class Dismissal { Escape, CloseButton };

void PrintTo(Dismissal d, std::ostream* out) {
    *out << (d == Dismissal::Escape ? "Escape" : "CloseButton");
}

class ErrorDialogDismissed : public EndToEnd, public ::testing::WithParamInterface<Dismissal> {};

TEST_P(ErrorDialogDismissed, EndsTheToolWithStatusZero) {
    ToolSession tool(x(), display());
    tool.fill(twe2e::kEditX, "12a");
    tool.fill(twe2e::kEditY, "200");
    tool.clickStartThenRestAt(kRest);
    const Window dialog = x().waitForWindow(twe2e::kErrorDialogTitle);
    ASSERT_NE(dialog, 0u) << "no error dialog; " << tool.describe();

    if (GetParam() == Dismissal::Escape) {
        const auto rect = x().windowGeometry(dialog);
        ASSERT_TRUE(rect);
        x().warpPointer(rect->x + rect->width / 2, rect->y + rect->height / 2);
        x().tapKey(XK_Escape);
    } else {
        x().sendDeleteWindow(dialog);
    }
    ASSERT_TRUE(tool.process().waitExit(10s)) << tool.describe();
    EXPECT_EQ(tool.process().exitStatus(), 0) << tool.describe();
    EXPECT_NE(tool.process().stderrText().find("\"12a\" is an invalid integer"), std::string::npos)
        << tool.describe();
}

INSTANTIATE_TEST_SUITE_P(, ErrorDialogDismissed,
                         ::testing::Values(Dismissal::Escape, Dismissal::CloseButton),
                         [](const auto& info) {
                             return info.param == Dismissal::Escape ? "Escape" : "CloseButton";
                         });

TEST_F(EndToEnd, OkOnTheErrorDialogLeavesAToolThatStartsOnceXIsFixed) {
    auto recorder = startRecorder();
    ToolSession tool(x(), display());
    fillRun(tool, "12a", std::to_string(kTarget.y), "20", "3");
    tool.clickStartThenRestAt(kRest);
    const Window dialog = x().waitForWindow(twe2e::kErrorDialogTitle);
    ASSERT_NE(dialog, 0u) << "no error dialog; " << tool.describe();

    // OK is the default button, so Enter answers OK.
    const auto rect = x().windowGeometry(dialog);
    ASSERT_TRUE(rect);
    x().warpPointer(rect->x + rect->width / 2, rect->y + rect->height / 2);
    x().tapKey(XK_Return);
    ASSERT_TRUE(twtest::waitFor([&] { return !x().isViewable(dialog); }))
        << "the dialog stayed open; " << tool.describe();
    ASSERT_TRUE(tool.process().running()) << tool.describe();

    tool.fill(twe2e::kEditX, std::to_string(kTarget.x));
    tool.clickStartThenRestAt(kRest);
    ASSERT_TRUE(recorder->waitForCount(Event::ButtonUp, 3)) << recorder->describe();
    EXPECT_EQ(clicksAtTarget(*recorder), 3u) << recorder->describe();

    EXPECT_EQ(tool.close(), 0) << tool.describe();
}

TEST_F(EndToEnd, F2PressedInAnotherWindowStartsARunAndReachesThatWindow) {
    ToolSession tool(x(), display());
    fillRun(tool, std::to_string(kTarget.x), std::to_string(kTarget.y), "20", "3");
    const auto emptyCountdown = tool.countdownPixels();
    ASSERT_FALSE(emptyCountdown.empty());
    // Started only now: it takes the keyboard focus, which the typing above needed.
    twtest::RecorderOptions options;
    options.focus = true;
    auto recorder = startRecorder(options);
    const ScreenPoint inRecorder{kRecorderX + 20, kRecorderY + 20};
    x().warpPointer(inRecorder.x, inRecorder.y);

    // The tool reads the keyboard every 100 ms and toggles when a reading first finds F2 down;
    // F2 comes up once the first click shows that a reading has found it.
    x().pressKey(XK_F2);
    const bool keySeen = recorder->waitForCount(Event::KeyDown, 1);
    const bool clicked = recorder->waitForCount(Event::ButtonDown, 1);
    x().releaseKey(XK_F2);
    ASSERT_TRUE(keySeen) << "F2 did not reach the focused window: " << recorder->describe();
    ASSERT_TRUE(clicked) << "F2 started no run: " << recorder->describe();

    // The first click has drawn its count, so an empty countdown means the run is over.
    ASSERT_TRUE(twtest::waitFor([&] {
        return recorder->count(Event::ButtonDown) == recorder->count(Event::ButtonUp) &&
               tool.countdownPixels() == emptyCountdown;
    })) << "the run did not end: "
        << recorder->describe();
    // A reading that comes late can be followed closely by one on time; when that one still finds
    // F2 down it stops the run, as a user holding F2 that long would. So 1 to all 3 clicks.
    const std::size_t clicks = clicksAtTarget(*recorder);
    EXPECT_GE(clicks, 1u);
    EXPECT_LE(clicks, 3u) << recorder->describe();
    const auto keys = recorder->events(Event::KeyDown);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front().keysym, static_cast<unsigned long>(XK_F2)) << keys.front().line;
    EXPECT_TRUE(recorder->waitForCount(Event::KeyUp, 1)) << recorder->describe();
    // The countdown clears before the last click's move back, which waits for the settle time.
    EXPECT_TRUE(twtest::waitFor([&] { return x().pointer() == inRecorder; }))
        << "the pointer stayed at " << ::testing::PrintToString(x().pointer());

    EXPECT_EQ(tool.close(), 0) << tool.describe();
}

// Without a server to talk to, the toolkit refuses to start: a message, a plain exit, nothing more.
struct NoServerCase {
    const char* name;
    std::map<std::string, std::string> env;
    std::vector<std::string> unset;
};

void PrintTo(const NoServerCase& c, std::ostream* out) {
    *out << c.name;
}

class NoServer : public ::testing::TestWithParam<NoServerCase> {};

TEST_P(NoServer, EndsByExitWithNonZeroStatusAndAMessage) {
    twtest::ChildOptions options;
    options.unsetEnv = GetParam().unset;
    twtest::ChildProcess tool({TW_TAPWRIGHT_PATH}, GetParam().env, options);
    ASSERT_TRUE(tool.waitExit(20s)) << "still running";
    // 128 and above is how ChildProcess reports a signal.
    EXPECT_GT(tool.exitStatus(), 0);
    EXPECT_LT(tool.exitStatus(), 128) << "ended by a signal";
    EXPECT_FALSE(tool.stderrText().empty());
    EXPECT_EQ(tool.stdoutText(), "");
}

INSTANTIATE_TEST_SUITE_P(, NoServer,
                         ::testing::Values(NoServerCase{"DisplayNamesNoServer",
                                                        {{"DISPLAY", twtest::unservedDisplay()}},
                                                        {}},
                                           NoServerCase{"DisplayUnset", {}, {"DISPLAY"}}),
                         twtest::CaseNamer());

} // namespace
