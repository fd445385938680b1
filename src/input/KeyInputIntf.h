// KeyInputIntf.h: the abstract key-input class: key events by virtual-key code.
#pragma once

#include <cstdint>
#include <string_view>

#include "Types.h"

// Each public operation sends through the two virtual ones and processes pending GUI events
// after every key event, so other handlers run before it returns. Stateless: no key is
// remembered as pressed.
class TKeyInput : public TObject {
public:
    void PressKey(uint16_t Key);
    void ReleaseKey(uint16_t Key);
    // Key down for Ctrl, Alt and Shift, in that order, as far as they are in Shift.
    void HoldModifiers(TShiftState Shift);
    // Key up for Shift, Ctrl and Alt, in that order: not the reverse of the hold.
    void ReleaseModifiers(TShiftState Shift);
    // Press then release; when the press throws, the release is not sent.
    void TapKey(uint16_t Key);
    // Taps each byte's value as a virtual-key code, first to last: no translation, no case
    // change, no Shift. The first tap that throws ends the typing.
    void TapKeys(std::string_view Text);

protected:
    virtual void SendKeyPress(uint16_t Key) = 0;
    virtual void SendKeyRelease(uint16_t Key) = 0;
};
