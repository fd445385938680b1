// XKeyInput.h: key input through the XTest extension, and the virtual-key to keysym table.
#pragma once

#include <cstdint>
#include <memory>

#include "KeyInputIntf.h"

// X11's VoidSymbol: the key has no row in the table, and nothing is sent for it.
inline constexpr uint32_t NoKeysym = 0xFFFFFF;

// The keysym of a virtual-key code, compared on all 16 bits; NoKeysym when it has no row.
uint32_t KeysymForVirtualKey(uint16_t Key);

// Each send of a key with a row connects to the display that DISPLAY names, looks the keysym up
// in the server's keyboard mapping as XKeysymToKeycode does, sends one XTest request with no
// server-side delay, waits until the server has taken it and disconnects. Nothing is sent, and
// no connection is made, for a key without a row; nothing is sent when the display cannot be
// reached or no key of its keyboard carries the keysym.
class TXKeyInput : public TKeyInput {
protected:
    void SendKeyPress(uint16_t Key) override;
    void SendKeyRelease(uint16_t Key) override;
};

std::unique_ptr<TKeyInput> NewXKeyInput();
