// KeyInputIntf.cpp: key events, the modifier hold and typing, on top of the two sends.
#include "KeyInputIntf.h"

#include "InputServices.h"
#include "VirtualKeys.h"

void TKeyInput::PressKey(uint16_t Key) {
    SendKeyPress(Key);
    // Reached only when the send returns: if it throws, no events are processed.
    inputServices().processMessages();
}

void TKeyInput::ReleaseKey(uint16_t Key) {
    SendKeyRelease(Key);
    inputServices().processMessages();
}

void TKeyInput::HoldModifiers(TShiftState Shift) {
    // Each key is tested on its own, so an empty Shift sends nothing and processes no events.
    if (Shift.Contains(ssCtrl))
        PressKey(VK_CONTROL);
    if (Shift.Contains(ssAlt))
        PressKey(VK_MENU);
    if (Shift.Contains(ssShift))
        PressKey(VK_SHIFT);
}

void TKeyInput::ReleaseModifiers(TShiftState Shift) {
    if (Shift.Contains(ssShift))
        ReleaseKey(VK_SHIFT);
    if (Shift.Contains(ssCtrl))
        ReleaseKey(VK_CONTROL);
    if (Shift.Contains(ssAlt))
        ReleaseKey(VK_MENU);
}

void TKeyInput::TapKey(uint16_t Key) {
    PressKey(Key);
    ReleaseKey(Key);
}

void TKeyInput::TapKeys(std::string_view Text) {
    // The cast keeps bytes above 127 from sign-extending where char is signed: byte 0xE9 goes out
    // as 233, not 65513.
    for (char c : Text)
        TapKey(static_cast<unsigned char>(c));
}
