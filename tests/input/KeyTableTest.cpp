// KeyTableTest.cpp: KeysymForVirtualKey against every 16-bit code.
#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "XKeyInput.h"

namespace {

struct Row {
    uint16_t first;
    uint16_t last;
    uint32_t firstKeysym;
};

// The table written out independently of the code, in keysym values rather than XK_ names.
const Row kRows[] = {
    {8, 8, 0xFF08},     // VK_BACK: XK_BackSpace
    {9, 9, 0xFF09},     // VK_TAB: XK_Tab
    {12, 12, 0xFF0B},   // VK_CLEAR: XK_Clear
    {13, 13, 0xFF0D},   // VK_RETURN: XK_Return
    {16, 16, 0xFFE1},   // VK_SHIFT: XK_Shift_L
    {17, 17, 0xFFE3},   // VK_CONTROL: XK_Control_L
    {20, 20, 0xFFE5},   // VK_CAPITAL: XK_Caps_Lock
    {27, 27, 0xFF1B},   // VK_ESCAPE: XK_Escape
    {32, 32, 0x20},     // VK_SPACE: XK_space
    {33, 33, 0xFF55},   // VK_PRIOR: XK_Prior
    {34, 34, 0xFF56},   // VK_NEXT: XK_Next
    {35, 35, 0xFF57},   // VK_END: XK_End
    {36, 36, 0xFF50},   // VK_HOME: XK_Home
    {37, 37, 0xFF51},   // VK_LEFT: XK_Left
    {38, 38, 0xFF52},   // VK_UP: XK_Up
    {39, 39, 0xFF53},   // VK_RIGHT: XK_Right
    {40, 40, 0xFF54},   // VK_DOWN: XK_Down
    {41, 41, 0xFF60},   // VK_SELECT: XK_Select
    {42, 42, 0xFF61},   // VK_PRINT: XK_Print
    {43, 43, 0xFF62},   // VK_EXECUTE: XK_Execute
    {45, 45, 0xFF63},   // VK_INSERT: XK_Insert
    {46, 46, 0xFFFF},   // VK_DELETE: XK_Delete
    {47, 47, 0xFF6A},   // VK_HELP: XK_Help
    {48, 57, 0x30},     // VK_0 to VK_9: the code itself
    {65, 90, 0x61},     // VK_A to VK_Z: the lowercase letter
    {96, 105, 0xFFB0},  // VK_NUMPAD0 to VK_NUMPAD9: XK_KP_0 to XK_KP_9
    {106, 106, 0xFFAA}, // VK_MULTIPLY: XK_KP_Multiply
    {107, 107, 0xFFAB}, // VK_ADD: XK_KP_Add
    {108, 108, 0xFFAC}, // VK_SEPARATOR: XK_KP_Separator
    {109, 109, 0xFFAD}, // VK_SUBTRACT: XK_KP_Subtract
    {110, 110, 0xFFAE}, // VK_DECIMAL: XK_KP_Decimal
    {111, 111, 0xFFAF}, // VK_DIVIDE: XK_KP_Divide
    {112, 135, 0xFFBE}, // VK_F1 to VK_F24: XK_F1 to XK_F24
    {144, 144, 0xFF7F}, // VK_NUMLOCK: XK_Num_Lock
    {145, 145, 0xFF14}, // VK_SCROLL: XK_Scroll_Lock
};

// The codes below 256 that have no row, as a separate list: with kRows it must cover 0 to 255
// exactly once, which checks the two transcriptions against each other.
const std::pair<uint16_t, uint16_t> kNoRowRanges[] = {
    {0, 7},   {10, 11}, {14, 15}, {18, 19},   {21, 26},   {28, 31},
    {44, 44}, {58, 64}, {91, 95}, {136, 143}, {146, 255},
};

std::map<uint16_t, uint32_t> expectedRows() {
    std::map<uint16_t, uint32_t> rows;
    for (const Row& r : kRows)
        for (unsigned code = r.first; code <= r.last; ++code)
            rows[static_cast<uint16_t>(code)] = r.firstKeysym + (code - r.first);
    return rows;
}

TEST(KeysymForVirtualKey, MapsExactlyTheRowsOverAll16BitCodes) {
    const auto rows = expectedRows();
    ASSERT_EQ(rows.size(), 101u);
    for (uint32_t code = 0; code <= 0xFFFF; ++code) {
        const auto key = static_cast<uint16_t>(code);
        const auto row = rows.find(key);
        const uint32_t expected = row == rows.end() ? NoKeysym : row->second;
        ASSERT_EQ(KeysymForVirtualKey(key), expected) << "code " << code;
    }
    // X11's VoidSymbol.
    EXPECT_EQ(NoKeysym, 0xFFFFFFu);
}

TEST(KeysymForVirtualKey, ListedCodesWithoutRowComplementTheRows) {
    const auto rows = expectedRows();
    std::set<unsigned> covered;
    for (const auto& [first, last] : kNoRowRanges)
        for (unsigned code = first; code <= last; ++code) {
            EXPECT_FALSE(rows.contains(static_cast<uint16_t>(code))) << "code " << code;
            EXPECT_EQ(KeysymForVirtualKey(static_cast<uint16_t>(code)), NoKeysym) << code;
            covered.insert(code);
        }
    for (const auto& [code, keysym] : rows)
        EXPECT_TRUE(covered.insert(code).second) << "code " << code;
    EXPECT_EQ(covered.size(), 256u);
}

} // namespace
