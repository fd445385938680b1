// KeyInputTest.cpp: key events, the modifier hold and typing, against a recording backend.
#include <cctype>
#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CaseName.h"
#include "RecordingTest.h"
#include "VirtualKeys.h"

namespace {

// Runs key operations against a backend that logs what it is asked to do, and compares the whole
// log with a written-out list. Table rows pair an operation with its lines; the parameterized
// tests apply it to GlobalKeyInput and then read the log, where key events and event processings
// are interleaved. A second table names a line at which the log throws, so the expected list shows
// how far the operation got. Keysyms are plain numbers here, so the expectations do not depend on
// KeysymForVirtualKey.
constexpr uint32_t kShiftL = 0xFFE1;
constexpr uint32_t kControlL = 0xFFE3;
constexpr uint32_t kLowerA = 0x61;
constexpr uint32_t kLowerB = 0x62;
constexpr uint32_t kKp1 = 0xFFB1;
constexpr uint32_t kKp2 = 0xFFB2;
constexpr uint32_t kDelete = 0xFFFF;
constexpr uint32_t kDown = 0xFF54;
constexpr uint32_t kF11 = 0xFFC8;
constexpr uint32_t kF2 = 0xFFBF;
constexpr uint32_t kNumLock = 0xFF7F;

using Lines = std::vector<std::string>;

// A code without a keysym loses the two key lines but keeps both processings, hence the bare
// {kProcess, kProcess} rows below.
Lines tap(uint32_t keysym) {
    return {keyDown(keysym), kProcess, keyUp(keysym), kProcess};
}

Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct KeyCase {
    const char* name;
    std::function<void(TKeyInput&)> op;
    Lines expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name; without it a failure
// would show the struct as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

// TapKeys reads bytes as virtual key codes, not as characters: 'a' is 97, the code of numpad 1, so
// "ab" gives kKp1 and kKp2, while '.' is 46 (Delete) and '(' is 40 (Down). ';' is 59, which has no
// row.
const KeyCase kKeyCases[] = {
    {"PressKey", [](TKeyInput& k) { k.PressKey(VK_A); }, {keyDown(kLowerA), kProcess}},
    {"ReleaseKey", [](TKeyInput& k) { k.ReleaseKey(VK_F2); }, {keyUp(kF2), kProcess}},
    {"a key without a row still processes events",
     [](TKeyInput& k) { k.PressKey(VK_MENU); },
     {kProcess}},
    {"HoldModifiers: Ctrl, Alt, Shift",
     [](TKeyInput& k) {
         // The second kProcess in a row is Alt's: it has no keysym, so its turn between Ctrl and
         // Shift shows only as a processing.
         k.HoldModifiers({ssShift, ssAlt, ssCtrl});
     },
     {keyDown(kControlL), kProcess, kProcess, keyDown(kShiftL), kProcess}},
    {"ReleaseModifiers: Shift, Ctrl, Alt",
     [](TKeyInput& k) {
         // Not the mirror of the hold order: Alt comes last here, so its lone kProcess ends the
         // list.
         k.ReleaseModifiers({ssShift, ssAlt, ssCtrl});
     },
     {keyUp(kShiftL), kProcess, keyUp(kControlL), kProcess, kProcess}},
    {"HoldModifiers ignores members beyond Ctrl",
     [](TKeyInput& k) { k.HoldModifiers(TShiftState::fromBits(0xFFFFFFF8u)); },
     {}},
    {"ReleaseModifiers ignores members beyond Ctrl",
     [](TKeyInput& k) { k.ReleaseModifiers(TShiftState::fromBits(0xFFFFFFF8u | 1u)); },
     {keyUp(kShiftL), kProcess}},
    {"TapKey of a letter is the lowercase key, no Shift", [](TKeyInput& k) { k.TapKey(65); },
     tap(kLowerA)},
    {"TapKey F11", [](TKeyInput& k) { k.TapKey(122); }, tap(kF11)},
    {"TapKey F2", [](TKeyInput& k) { k.TapKey(113); }, tap(kF2)},
    {"TapKey Alt sends nothing", [](TKeyInput& k) { k.TapKey(18); }, {kProcess, kProcess}},
    {"TapKey Pause sends nothing", [](TKeyInput& k) { k.TapKey(19); }, {kProcess, kProcess}},
    {"TapKey 0x141 is not VK_A", [](TKeyInput& k) { k.TapKey(0x141); }, {kProcess, kProcess}},
    {"TapKeys of nothing", [](TKeyInput& k) { k.TapKeys(""); }, {}},
    {"TapKeys capitals type lowercase", [](TKeyInput& k) { k.TapKeys("AB"); },
     tap(kLowerA) + tap(kLowerB)},
    {"TapKeys small letters are the numpad", [](TKeyInput& k) { k.TapKeys("ab"); },
     tap(kKp1) + tap(kKp2)},
    {"TapKeys full stop is Delete", [](TKeyInput& k) { k.TapKeys("."); }, tap(kDelete)},
    {"TapKeys parenthesis is Down", [](TKeyInput& k) { k.TapKeys("("); }, tap(kDown)},
    // 0x90 is VK_NUMLOCK only as an unsigned byte; sign-extended it would be a code with no row.
    {"TapKeys takes bytes as unsigned", [](TKeyInput& k) { k.TapKeys("\x90"); }, tap(kNumLock)},
    {"TapKeys of a byte without a row", [](TKeyInput& k) { k.TapKeys("A;B"); },
     tap(kLowerA) + Lines{kProcess, kProcess} + tap(kLowerB)},
};

class KeySequenceTest : public RecordingTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeySequenceTest, SendsExactlyTheStepsInOrder) {
    GetParam().op(*GlobalKeyInput);
    EXPECT_EQ(log.lines(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Operations, KeySequenceTest, ::testing::ValuesIn(kKeyCases),
                         twtest::CaseNamer());

// TapKey has no finally step: a press that throws is not followed by its release, and typing
// stops at the first tap that throws.
struct KeyFailureCase {
    const char* name;
    std::function<void(TKeyInput&)> op;
    // Must equal a log line exactly. The log stores the line before it throws, so this text is
    // also the last entry of expected.
    std::string failOn;
    Lines expected;
};

void PrintTo(const KeyFailureCase& c, std::ostream* os) {
    *os << c.name;
}

const KeyFailureCase kKeyFailureCases[] = {
    {"TapKey press", [](TKeyInput& k) { k.TapKey(VK_A); }, keyDown(kLowerA), {keyDown(kLowerA)}},
    {"TapKey release",
     [](TKeyInput& k) { k.TapKey(VK_A); },
     keyUp(kLowerA),
     {keyDown(kLowerA), kProcess, keyUp(kLowerA)}},
    {"TapKeys second byte", [](TKeyInput& k) { k.TapKeys("ABA"); }, keyDown(kLowerB),
     tap(kLowerA) + Lines{keyDown(kLowerB)}},
};

class KeyFailureTest : public RecordingTest,
                       public ::testing::WithParamInterface<KeyFailureCase> {};

TEST_P(KeyFailureTest, StopsAtTheFailureAndPassesItOn) {
    const KeyFailureCase& c = GetParam();
    // Has to be set before the operation runs, since the log compares lines as they are added.
    log.failOn(c.failOn);
    EXPECT_THROW(c.op(*GlobalKeyInput), std::runtime_error);
    EXPECT_EQ(log.lines(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(ThrowingBackend, KeyFailureTest, ::testing::ValuesIn(kKeyFailureCases),
                         twtest::CaseNamer());

} // namespace
