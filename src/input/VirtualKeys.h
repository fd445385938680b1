// VirtualKeys.h: the virtual-key codes that the synthetic-input layer translates to X keysyms.
#pragma once

#include <cstdint>

// Every code must stay below 256, the size of the lookup table in XKeyInput.cpp that these values
// index. A code also needs a row in kKeyRows there: without one it resolves to NoKeysym, and its
// press and release send nothing.
inline constexpr uint16_t VK_BACK = 8;
// Same value as the ASCII tab, so a tab character given to TapKeys taps this key; a line feed is
// 10, which has no row, and sends nothing.
inline constexpr uint16_t VK_TAB = 9;
inline constexpr uint16_t VK_CLEAR = 12;
inline constexpr uint16_t VK_RETURN = 13;
inline constexpr uint16_t VK_SHIFT = 16;
inline constexpr uint16_t VK_CONTROL = 17;
// Alt: it has no keysym, so an Alt modifier never reaches the X server.
inline constexpr uint16_t VK_MENU = 18;
inline constexpr uint16_t VK_CAPITAL = 20;
inline constexpr uint16_t VK_ESCAPE = 27;
inline constexpr uint16_t VK_SPACE = 32;
// From here to VK_HELP the codes fall within ASCII punctuation, which TapKeys passes on unchanged:
// '.' is 46 and so taps VK_DELETE.
inline constexpr uint16_t VK_PRIOR = 33;
inline constexpr uint16_t VK_NEXT = 34;
inline constexpr uint16_t VK_END = 35;
inline constexpr uint16_t VK_HOME = 36;
inline constexpr uint16_t VK_LEFT = 37;
inline constexpr uint16_t VK_UP = 38;
inline constexpr uint16_t VK_RIGHT = 39;
inline constexpr uint16_t VK_DOWN = 40;
inline constexpr uint16_t VK_SELECT = 41;
inline constexpr uint16_t VK_PRINT = 42;
inline constexpr uint16_t VK_EXECUTE = 43;
inline constexpr uint16_t VK_INSERT = 45;
inline constexpr uint16_t VK_DELETE = 46;
inline constexpr uint16_t VK_HELP = 47;

// The digits and letters are their ASCII codes; the letters are the uppercase ones.
inline constexpr uint16_t VK_0 = 48;
// The digits share one table row that maps by offset, so they must stay consecutive: VK_7 gives 55
// - 48 = 7, hence XK_0 + 7.
inline constexpr uint16_t VK_1 = 49;
inline constexpr uint16_t VK_2 = 50;
inline constexpr uint16_t VK_3 = 51;
inline constexpr uint16_t VK_4 = 52;
inline constexpr uint16_t VK_5 = 53;
inline constexpr uint16_t VK_6 = 54;
inline constexpr uint16_t VK_7 = 55;
inline constexpr uint16_t VK_8 = 56;
inline constexpr uint16_t VK_9 = 57;
// One row again, by offset from VK_A: VK_C gives 67 - 65 = 2, hence XK_a + 2, the keysym of a
// lowercase c.
inline constexpr uint16_t VK_A = 65;
inline constexpr uint16_t VK_B = 66;
inline constexpr uint16_t VK_C = 67;
inline constexpr uint16_t VK_D = 68;
inline constexpr uint16_t VK_E = 69;
inline constexpr uint16_t VK_F = 70;
inline constexpr uint16_t VK_G = 71;
inline constexpr uint16_t VK_H = 72;
inline constexpr uint16_t VK_I = 73;
inline constexpr uint16_t VK_J = 74;
inline constexpr uint16_t VK_K = 75;
inline constexpr uint16_t VK_L = 76;
inline constexpr uint16_t VK_M = 77;
inline constexpr uint16_t VK_N = 78;
inline constexpr uint16_t VK_O = 79;
inline constexpr uint16_t VK_P = 80;
inline constexpr uint16_t VK_Q = 81;
inline constexpr uint16_t VK_R = 82;
inline constexpr uint16_t VK_S = 83;
inline constexpr uint16_t VK_T = 84;
inline constexpr uint16_t VK_U = 85;
inline constexpr uint16_t VK_V = 86;
inline constexpr uint16_t VK_W = 87;
inline constexpr uint16_t VK_X = 88;
inline constexpr uint16_t VK_Y = 89;
inline constexpr uint16_t VK_Z = 90;

// Consecutive for their shared row. The values are also the ASCII codes from the backquote to 'i',
// so a lowercase 'a' (97) in TapKeys taps VK_NUMPAD1.
inline constexpr uint16_t VK_NUMPAD0 = 96;
inline constexpr uint16_t VK_NUMPAD1 = 97;
inline constexpr uint16_t VK_NUMPAD2 = 98;
inline constexpr uint16_t VK_NUMPAD3 = 99;
inline constexpr uint16_t VK_NUMPAD4 = 100;
inline constexpr uint16_t VK_NUMPAD5 = 101;
inline constexpr uint16_t VK_NUMPAD6 = 102;
inline constexpr uint16_t VK_NUMPAD7 = 103;
inline constexpr uint16_t VK_NUMPAD8 = 104;
inline constexpr uint16_t VK_NUMPAD9 = 105;
inline constexpr uint16_t VK_MULTIPLY = 106;
inline constexpr uint16_t VK_ADD = 107;
inline constexpr uint16_t VK_SEPARATOR = 108;
inline constexpr uint16_t VK_SUBTRACT = 109;
inline constexpr uint16_t VK_DECIMAL = 110;
inline constexpr uint16_t VK_DIVIDE = 111;

// All 24 function keys share one row: VK_F11 gives 122 - 112 = 10, hence XK_F1 + 10. A gap or swap
// here would send the wrong key.
inline constexpr uint16_t VK_F1 = 112;
inline constexpr uint16_t VK_F2 = 113;
inline constexpr uint16_t VK_F3 = 114;
inline constexpr uint16_t VK_F4 = 115;
inline constexpr uint16_t VK_F5 = 116;
inline constexpr uint16_t VK_F6 = 117;
inline constexpr uint16_t VK_F7 = 118;
inline constexpr uint16_t VK_F8 = 119;
inline constexpr uint16_t VK_F9 = 120;
inline constexpr uint16_t VK_F10 = 121;
inline constexpr uint16_t VK_F11 = 122;
inline constexpr uint16_t VK_F12 = 123;
inline constexpr uint16_t VK_F13 = 124;
inline constexpr uint16_t VK_F14 = 125;
inline constexpr uint16_t VK_F15 = 126;
inline constexpr uint16_t VK_F16 = 127;
inline constexpr uint16_t VK_F17 = 128;
inline constexpr uint16_t VK_F18 = 129;
inline constexpr uint16_t VK_F19 = 130;
inline constexpr uint16_t VK_F20 = 131;
inline constexpr uint16_t VK_F21 = 132;
inline constexpr uint16_t VK_F22 = 133;
inline constexpr uint16_t VK_F23 = 134;
inline constexpr uint16_t VK_F24 = 135;

// Codes 136 to 143 have no name here and resolve to NoKeysym.
inline constexpr uint16_t VK_NUMLOCK = 144;
inline constexpr uint16_t VK_SCROLL = 145;
