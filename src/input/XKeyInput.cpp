// XKeyInput.cpp: key events as XTest requests, and the table that decides which keys exist.
#include "XKeyInput.h"

#include <array>
#include <cstdlib>
#include <memory>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include "VirtualKeys.h"
#include "XcbConnection.h"

namespace {

// A run of consecutive codes mapping to consecutive keysyms; most runs are one key long.
struct KeyRow {
    uint16_t first;
    uint16_t last;
    uint32_t firstKeysym;
};

constexpr KeyRow kKeyRows[] = {
    {VK_BACK, VK_BACK, XK_BackSpace},
    {VK_TAB, VK_TAB, XK_Tab},
    {VK_CLEAR, VK_CLEAR, XK_Clear},
    {VK_RETURN, VK_RETURN, XK_Return},
    // Shift and Ctrl are always the left-hand keys. Alt (VK_MENU) has no row.
    {VK_SHIFT, VK_SHIFT, XK_Shift_L},
    {VK_CONTROL, VK_CONTROL, XK_Control_L},
    {VK_CAPITAL, VK_CAPITAL, XK_Caps_Lock},
    {VK_ESCAPE, VK_ESCAPE, XK_Escape},
    {VK_SPACE, VK_SPACE, XK_space},
    {VK_PRIOR, VK_PRIOR, XK_Prior},
    {VK_NEXT, VK_NEXT, XK_Next},
    {VK_END, VK_END, XK_End},
    {VK_HOME, VK_HOME, XK_Home},
    {VK_LEFT, VK_LEFT, XK_Left},
    {VK_UP, VK_UP, XK_Up},
    {VK_RIGHT, VK_RIGHT, XK_Right},
    {VK_DOWN, VK_DOWN, XK_Down},
    {VK_SELECT, VK_SELECT, XK_Select},
    {VK_PRINT, VK_PRINT, XK_Print},
    {VK_EXECUTE, VK_EXECUTE, XK_Execute},
    {VK_INSERT, VK_INSERT, XK_Insert},
    {VK_DELETE, VK_DELETE, XK_Delete},
    {VK_HELP, VK_HELP, XK_Help},
    {VK_0, VK_9, XK_0},
    // The letter codes are uppercase; they become the lowercase keysyms.
    {VK_A, VK_Z, XK_a},
    {VK_NUMPAD0, VK_NUMPAD9, XK_KP_0},
    {VK_MULTIPLY, VK_MULTIPLY, XK_KP_Multiply},
    {VK_ADD, VK_ADD, XK_KP_Add},
    {VK_SEPARATOR, VK_SEPARATOR, XK_KP_Separator},
    {VK_SUBTRACT, VK_SUBTRACT, XK_KP_Subtract},
    {VK_DECIMAL, VK_DECIMAL, XK_KP_Decimal},
    {VK_DIVIDE, VK_DIVIDE, XK_KP_Divide},
    {VK_F1, VK_F24, XK_F1},
    {VK_NUMLOCK, VK_NUMLOCK, XK_Num_Lock},
    {VK_SCROLL, VK_SCROLL, XK_Scroll_Lock},
};

// Every row lies below 256, so the codes above need no entry.
constexpr auto kKeysymByCode = [] {
    std::array<uint32_t, 256> byCode{};
    byCode.fill(NoKeysym);
    for (const KeyRow& row : kKeyRows)
        for (unsigned code = row.first; code <= row.last; ++code)
            byCode[code] = row.firstKeysym + (code - row.first);
    return byCode;
}();

// As XKeysymToKeycode: column by column, each over every keycode in order, the first keycode
// whose column holds the keysym; 0 when none does. On a server with XKEYBOARD, Xlib scans each
// key's XKB symbols rather than the core mapping, and takes no lowercase letter from a key that
// carries only the uppercase one (the core protocol's rule); neither does this. The core mapping
// lists the first two levels of two groups before any third level, so the two orders part only
// where a keysym lies on a third level of one key and in a second group of another.
xcb_keycode_t keycodeForKeysym(xcb_connection_t* connection, uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_keycode_t first = setup->min_keycode;
    const int count = setup->max_keycode - first + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> reply(
        xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, first, static_cast<uint8_t>(count)),
            nullptr),
        &std::free);
    if (!reply)
        return 0;
    const int per = reply->keysyms_per_keycode;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
    if (xcb_get_keyboard_mapping_keysyms_length(reply.get()) < count * per)
        return 0;
    for (int column = 0; column < per; ++column)
        for (int i = 0; i < count; ++i)
            if (keysyms[i * per + column] == keysym)
                return static_cast<xcb_keycode_t>(first + i);
    return 0;
}

void sendKey(uint16_t key, uint8_t type) {
    const uint32_t keysym = KeysymForVirtualKey(key);
    if (keysym == NoKeysym)
        return;
    const XcbConnection connection = XcbConnection::open();
    if (!connection)
        return;
    // 0 is no key: the server would refuse the request with a BadValue.
    if (const xcb_keycode_t keycode = keycodeForKeysym(connection.get(), keysym))
        connection.fakeInput(type, keycode);
}

} // namespace

uint32_t KeysymForVirtualKey(uint16_t Key) {
    return Key < kKeysymByCode.size() ? kKeysymByCode[Key] : NoKeysym;
}

void TXKeyInput::SendKeyPress(uint16_t Key) {
    sendKey(Key, XCB_KEY_PRESS);
}

void TXKeyInput::SendKeyRelease(uint16_t Key) {
    sendKey(Key, XCB_KEY_RELEASE);
}

std::unique_ptr<TKeyInput> NewXKeyInput() {
    return std::make_unique<TXKeyInput>();
}
