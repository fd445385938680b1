// MouseInputTest.cpp: the mouse operations' backend calls, modifier holds and event processing.
#include <cctype>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CaseName.h"
#include "RecordingTest.h"

namespace {

constexpr uint32_t kShiftL = 0xFFE1;
constexpr uint32_t kControlL = 0xFFE3;
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

using Lines = std::vector<std::string>;
using Operation = std::function<void(TMouseInput&, const TControl&)>;

struct SequenceCase {
    const char* name;
    // Takes the control even where a row ignores it, so that point and control variants share one
    // signature and one test body.
    Operation op;
    Lines expected;
    // Where the services report the pointer before the operation. It matters to relative and
    // stepped moves, which start from it; the other rows leave it at the origin.
    TPoint pointer{};
    // Milliseconds the fake clock gains per processing. At 1, a 20 ms wait is 20 kProcess lines;
    // at 20 it is a single one.
    uint32_t msPerProcess = 1;
};

void PrintTo(const SequenceCase& c, std::ostream* os) {
    *os << c.name;
}

// Client (10, 20) of this control is screen (310, 420).
const TPoint kControlOrigin{300, 400};

// The trailing kProcess separates otherwise similar operations: a press without a point ends with
// one, a press at a point does not, and a release has one in both forms. Rows with modifiers add a
// processing after each key event, so count the lines when changing an expectation.
const SequenceCase kSequenceCases[] = {
    {"MovePointer plain",
     [](TMouseInput& m, const TControl&) { m.MovePointer({}, 100, 200); },
     {motion(100, 200), kProcess}},
    {"MovePointer keeps extreme coordinates",
     [](TMouseInput& m, const TControl&) { m.MovePointer({}, kMin, kMax); },
     {motion(kMin, kMax), kProcess}},
    {"PressButton Ctrl+Shift: hold Ctrl first, release Shift first",
     [](TMouseInput& m, const TControl&) {
         // Of the two kProcess lines at the end, the first belongs to the Ctrl release and the
         // second to PressButton itself, after the hold is over.
         m.PressButton(mbLeft, {ssCtrl, ssShift});
     },
     {keyDown(kControlL), kProcess, keyDown(kShiftL), kProcess, buttonDown(1), keyUp(kShiftL),
      kProcess, keyUp(kControlL), kProcess, kProcess}},
    {"PressButton Alt sends no key but processes on the way in and out",
     [](TMouseInput& m, const TControl&) { m.PressButton(mbLeft, {ssAlt}); },
     {kProcess, buttonDown(1), kProcess, kProcess}},
    {"ReleaseButton all three: Ctrl Alt Shift in, Shift Ctrl Alt out",
     [](TMouseInput& m, const TControl&) {
         // Three processings end this row: after Ctrl up, for Alt, which sends no key, and for
         // ReleaseButton itself.
         m.ReleaseButton(mbLeft, {ssShift, ssAlt, ssCtrl});
     },
     {keyDown(kControlL), kProcess, kProcess, keyDown(kShiftL), kProcess, buttonUp(1),
      keyUp(kShiftL), kProcess, keyUp(kControlL), kProcess, kProcess, kProcess}},
    {"members beyond Ctrl hold nothing",
     [](TMouseInput& m, const TControl&) {
         // ~7 clears the three low bits, which stand for Shift, Alt and Ctrl, and sets all the
         // others. The log must then match a press with an empty set.
         m.PressButton(mbLeft, TShiftState::fromBits(~uint32_t{7}));
     },
     {buttonDown(1), kProcess}},
    {"PressButton at a point: no event processing",
     [](TMouseInput& m, const TControl&) { m.PressButton(mbLeft, {}, 10, 20); },
     {motion(10, 20), buttonDown(1)}},
    {"PressButton at a point holds once around both requests",
     [](TMouseInput& m, const TControl&) { m.PressButton(mbMiddle, {ssShift}, 10, 20); },
     {keyDown(kShiftL), kProcess, motion(10, 20), buttonDown(2), keyUp(kShiftL), kProcess}},
    {"PressButton on a control",
     [](TMouseInput& m, const TControl& c) { m.PressButton(mbLeft, {}, c, 10, 20); },
     {motion(310, 420), buttonDown(1)}},
    {"ReleaseButton at a point",
     [](TMouseInput& m, const TControl&) { m.ReleaseButton(mbLeft, {}, 10, 20); },
     {motion(10, 20), kProcess, buttonUp(1), kProcess}},
    {"ReleaseButton on a control",
     [](TMouseInput& m, const TControl& c) { m.ReleaseButton(mbRight, {}, c, 10, 20); },
     {motion(310, 420), kProcess, buttonUp(3), kProcess}},
    {"ClickButton",
     [](TMouseInput& m, const TControl&) { m.ClickButton(mbLeft, {}); },
     {buttonDown(1), kProcess, buttonUp(1), kProcess}},
    {"ClickButton at a point",
     [](TMouseInput& m, const TControl&) { m.ClickButton(mbLeft, {}, 10, 20); },
     {motion(10, 20), kProcess, buttonDown(1), kProcess, buttonUp(1), kProcess}},
    {"ClickButton with Shift holds it around each of the three parts",
     [](TMouseInput& m, const TControl&) { m.ClickButton(mbLeft, {ssShift}, 10, 20); },
     {keyDown(kShiftL), kProcess, motion(10, 20), keyUp(kShiftL), kProcess, kProcess,
      keyDown(kShiftL), kProcess, buttonDown(1), keyUp(kShiftL), kProcess, kProcess,
      keyDown(kShiftL), kProcess, buttonUp(1), keyUp(kShiftL), kProcess, kProcess}},
    {"ClickButton on a control",
     [](TMouseInput& m, const TControl& c) { m.ClickButton(mbLeft, {}, c, 10, 20); },
     {motion(310, 420), kProcess, buttonDown(1), kProcess, buttonUp(1), kProcess}},
    {"DoubleClickButton: two clicks, nothing between",
     [](TMouseInput& m, const TControl&) { m.DoubleClickButton(mbLeft, {}); },
     {buttonDown(1), kProcess, buttonUp(1), kProcess, buttonDown(1), kProcess, buttonUp(1),
      kProcess}},
    {"DoubleClickButton at a point",
     [](TMouseInput& m, const TControl&) { m.DoubleClickButton(mbExtra1, {}, 10, 20); },
     {motion(10, 20), kProcess, buttonDown(4), kProcess, buttonUp(4), kProcess, buttonDown(4),
      kProcess, buttonUp(4), kProcess}},
    {"DoubleClickButton on a control",
     [](TMouseInput& m, const TControl& c) { m.DoubleClickButton(mbExtra2, {}, c, 10, 20); },
     {motion(310, 420), kProcess, buttonDown(5), kProcess, buttonUp(5), kProcess, buttonDown(5),
      kProcess, buttonUp(5), kProcess}},
    {"MovePointer with Duration 0 is one motion and no wait",
     [](TMouseInput& m, const TControl&) { m.MovePointer({}, 20, 30, 0); },
     {motion(20, 30), kProcess}},
    {"MovePointer with the most negative Duration is one motion",
     [](TMouseInput& m, const TControl&) { m.MovePointer({}, 20, 30, kMin); },
     {motion(20, 30), kProcess}},
    // With 20 ms per processing, one processing is the whole wait of the single step.
    {"stepped MovePointer holds around each motion, waiting outside the hold",
     [](TMouseInput& m, const TControl&) { m.MovePointer({ssShift}, 10, 10, 20); },
     {kProcess, keyDown(kShiftL), kProcess, motion(10, 10), keyUp(kShiftL), kProcess, kProcess,
      keyDown(kShiftL), kProcess, motion(10, 10), keyUp(kShiftL), kProcess, kProcess},
     {0, 0},
     20},
    {"MovePointer on a control",
     [](TMouseInput& m, const TControl& c) { m.MovePointer({}, c, 10, 20, 0); },
     {motion(310, 420), kProcess}},
    {"MovePointerBy adds to the pointer",
     [](TMouseInput& m, const TControl&) { m.MovePointerBy({}, 5, -7, 0); },
     {motion(105, 93), kProcess},
     {100, 100}},
    {"MovePointerBy wraps each sum at 32 bits",
     [](TMouseInput& m, const TControl&) { m.MovePointerBy({}, 1, -1, 0); },
     {motion(kMin, kMax), kProcess},
     {kMax, kMin}},
};

class MouseSequenceTest : public RecordingTest,
                          public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(MouseSequenceTest, SendsExactlyTheStepsInOrder) {
    const SequenceCase& c = GetParam();
    // Pointer and clock must be in place before the operation, because a stepped move reads both
    // while it runs.
    services.pointer = c.pointer;
    services.msPerProcess = c.msPerProcess;
    // Its client area starts at (300, 400), so client (10, 20) must come out as motion 310,420 in
    // the control rows.
    const FakeControl control(kControlOrigin);
    c.op(mouse, control);
    EXPECT_EQ(log.lines(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Operations, MouseSequenceTest, ::testing::ValuesIn(kSequenceCases),
                         twtest::CaseNamer());

class MouseButtonTest : public RecordingTest {};

TEST_F(MouseButtonTest, EachButtonSendsItsXButtonNumber) {
    // X counts the middle button as 2 and the right one as 3, so the numbers do not follow the
    // order left, right, middle.
    const struct {
        TMouseButton button;
        uint32_t xButton;
    } kButtons[] = {{mbLeft, 1}, {mbRight, 3}, {mbMiddle, 2}, {mbExtra1, 4}, {mbExtra2, 5}};
    for (const auto& b : kButtons) {
        // The log is shared by all rounds of the loop; without this, the second button would be
        // compared with the first one's lines as well.
        log.clear();
        mouse.PressButton(b.button, {});
        mouse.ReleaseButton(b.button, {});
        // The expected list needs its outer parentheses: the preprocessor does not treat braces as
        // grouping and would split the macro's arguments at the commas.
        EXPECT_EQ(log.lines(),
                  (Lines{buttonDown(b.xButton), kProcess, buttonUp(b.xButton), kProcess}))
            << "TMouseButton " << int{b.button};
    }
}

// Stepped motion: the motions it sends, and the event processings of the wait before each.
struct Step {
    TPoint to;
    // Counts processings, not milliseconds: with a 7 ms clock a 20 ms wait takes 3, as 21 is the
    // first reading that reaches 20. The processing that follows the motion is not included.
    int waitProcessings;
};

struct SteppedCase {
    const char* name;
    TPoint from;
    TPoint to;
    int32_t duration;
    uint32_t msPerProcess;
    std::vector<Step> steps;
};

void PrintTo(const SteppedCase& c, std::ostream* os) {
    *os << c.name;
}

// Positions are start + distance * elapsed / duration, truncated toward zero, at elapsed 20, 40
// and then the full duration. For 100 over 45 ms that is 44, 88 and 100; going from 100 to 0 it is
// 100 - 44 = 56, where rounding down would give 55. Elapsed advances by whole steps even with a
// coarse clock, so the 7 ms row has the same points. Each row ends with a second motion to the
// target, without a wait.
const SteppedCase kSteppedCases[] = {
    {"45 ms from the origin: waits 20, 20, 5",
     {0, 0},
     {100, 50},
     45,
     1,
     {{{44, 22}, 20}, {{88, 44}, 20}, {{100, 50}, 5}, {{100, 50}, 0}}},
    {"toward the origin truncates toward zero",
     {100, 100},
     {0, 0},
     45,
     1,
     {{{56, 56}, 20}, {{12, 12}, 20}, {{0, 0}, 5}, {{0, 0}, 0}}},
    // A coarse clock: each wait ends at the first reading at least a step past its start.
    {"a 7 ms clock ends each wait at the first reading past it",
     {0, 0},
     {100, 50},
     45,
     7,
     {{{44, 22}, 3}, {{88, 44}, 3}, {{100, 50}, 1}, {{100, 50}, 0}}},
    {"exactly one step", {0, 0}, {-40, 40}, 20, 1, {{{-40, 40}, 20}, {{-40, 40}, 0}}},
    {"a short Duration is one short step", {0, 0}, {9, -9}, 1, 1, {{{9, -9}, 1}, {{9, -9}, 0}}},
    // The distance and its product with the step need 64 bits.
    {"across the whole coordinate range",
     {kMin, kMax},
     {kMax, kMin},
     40,
     1,
     {{{-1, 0}, 20}, {{kMax, kMin}, 20}, {{kMax, kMin}, 0}}},
};

class SteppedMotionTest : public RecordingTest,
                          public ::testing::WithParamInterface<SteppedCase> {};

TEST_P(SteppedMotionTest, MovesAlongTheLineWaitingBeforeEachStep) {
    const SteppedCase& c = GetParam();
    services.pointer = c.from;
    services.msPerProcess = c.msPerProcess;
    mouse.MovePointer({}, c.to.X, c.to.Y, c.duration);

    Lines expected;
    for (const Step& step : c.steps) {
        // Wait processings and the one after a motion are the same line in the log, so they run
        // together: between the first two motions of the 45 ms row stand 1 + 20 of them.
        expected.insert(expected.end(), step.waitProcessings, kProcess);
        expected.push_back(motion(step.to.X, step.to.Y));
        expected.push_back(kProcess);
    }
    EXPECT_EQ(log.lines(), expected);
}

INSTANTIATE_TEST_SUITE_P(Examples, SteppedMotionTest, ::testing::ValuesIn(kSteppedCases),
                         twtest::CaseNamer());

// What the release at the end still sends after a click whose release did or did not go out.
struct HeldCase {
    const char* name;
    int releasesNotSent;
    // Holds no kProcess: ReleaseHeldButtons sends the release without processing events.
    Lines atTheEnd;
};

void PrintTo(const HeldCase& c, std::ostream* os) {
    *os << c.name;
}

class HeldButtonTest : public RecordingTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldButtonTest, ReleaseHeldButtonsSendsOnlyTheReleasesThatNeverWentOut) {
    // Set before the click, since it is the click's own release that must fail to go out.
    mouse.releasesNotSent = GetParam().releasesNotSent;
    mouse.ClickButton(mbRight, {});
    // Drops the lines of the click, so that what follows comes from ReleaseHeldButtons alone.
    log.clear();
    mouse.ReleaseHeldButtons();
    EXPECT_EQ(log.lines(), GetParam().atTheEnd);
    // Once sent, the release is not repeated.
    log.clear();
    mouse.ReleaseHeldButtons();
    EXPECT_EQ(log.lines(), Lines{});
}

INSTANTIATE_TEST_SUITE_P(Click, HeldButtonTest,
                         ::testing::Values(HeldCase{"release sent", 0, {}},
                                           HeldCase{"release not sent", 1, {buttonUp(3)}}),
                         twtest::CaseNamer());

// A backend call that throws: the modifiers still go up, the error reaches the caller, and the
// operation stops there with no trailing event processing.
struct FailureCase {
    const char* name;
    Operation op;
    // The line at which the log throws. It is also the exception's message, which lets the test
    // tell this failure from another one.
    std::string failOn;
    Lines expected;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

const FailureCase kFailureCases[] = {
    {"button press",
     [](TMouseInput& m, const TControl&) {
         // The same operation as in the sequence table, where it ends with one more kProcess. That
         // last processing comes after the hold and is skipped when the press throws, while both
         // keys still go up.
         m.PressButton(mbLeft, {ssCtrl, ssShift});
     },
     buttonDown(1),
     {keyDown(kControlL), kProcess, keyDown(kShiftL), kProcess, buttonDown(1), keyUp(kShiftL),
      kProcess, keyUp(kControlL), kProcess}},
    {"motion before a press at a point",
     [](TMouseInput& m, const TControl&) { m.PressButton(mbLeft, {ssShift}, 10, 20); },
     motion(10, 20),
     {keyDown(kShiftL), kProcess, motion(10, 20), keyUp(kShiftL), kProcess}},
    {"button release with Alt only",
     [](TMouseInput& m, const TControl&) { m.ReleaseButton(mbLeft, {ssAlt}); },
     buttonUp(1),
     {kProcess, buttonUp(1), kProcess}},
    {"press within a click: no release follows",
     [](TMouseInput& m, const TControl&) { m.ClickButton(mbLeft, {ssShift}); },
     buttonDown(1),
     {keyDown(kShiftL), kProcess, buttonDown(1), keyUp(kShiftL), kProcess}},
    {"a step of a stepped motion: no later step",
     [](TMouseInput& m, const TControl&) { m.MovePointer({}, 100, 50, 45); }, motion(44, 22),
     [] {
         // The wait before the first step is 20 ms, or 20 processings at 1 ms each; the motion is
         // then 100 * 20 / 45 = 44 and 50 * 20 / 45 = 22. This relies on the fixture's defaults, a
         // pointer at the origin and a 1 ms clock, as the failure test sets neither.
         Lines waitThenMotion(20, kProcess);
         waitThenMotion.push_back(motion(44, 22));
         return waitThenMotion;
     }()},
    // The release's own error passes on, and the keys it did not reach are not retried.
    {"the release itself",
     [](TMouseInput& m, const TControl&) {
         // Here the button press succeeds and the hold's cleanup throws at Shift, the first key to
         // go up. Ctrl therefore has no key up line, and the list stops at Shift's.
         m.PressButton(mbLeft, {ssCtrl, ssShift});
     },
     keyUp(kShiftL),
     {keyDown(kControlL), kProcess, keyDown(kShiftL), kProcess, buttonDown(1), keyUp(kShiftL)}},
};

class MouseFailureTest : public RecordingTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(MouseFailureTest, ReleasesModifiersAndPassesTheErrorOn) {
    const FailureCase& c = GetParam();
    log.failOn(c.failOn);
    const FakeControl control(kControlOrigin);
    // A try block instead of EXPECT_THROW, because the message is checked too. ADD_FAILURE does
    // not leave the test, so the log is compared even when nothing was thrown.
    try {
        c.op(mouse, control);
        ADD_FAILURE() << "the backend's error did not reach the caller";
    } catch (const std::runtime_error& e) {
        // failOn is a std::string, so this compares the text and not two pointers.
        EXPECT_EQ(e.what(), c.failOn);
    }
    EXPECT_EQ(log.lines(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(ThrowingBackend, MouseFailureTest, ::testing::ValuesIn(kFailureCases),
                         twtest::CaseNamer());

} // namespace
