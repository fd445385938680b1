// KeymapConnection.h: a connection of our own to the X server for reading the keyboard state.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

class XDisplay;

class KeymapConnection {
public:
    // Connects to the display that DISPLAY names; null when that fails.
    static std::unique_ptr<KeymapConnection> open();
    explicit KeymapConnection(XDisplay display);
    ~KeymapConnection();
    KeymapConnection(const KeymapConnection&) = delete;
    KeymapConnection& operator=(const KeymapConnection&) = delete;

    // 0 when no key carries the keysym.
    uint8_t KeysymToKeycode(uint32_t keysym) const;
    // One bit per keycode: byte n holds keycodes 8n to 8n+7, its least significant bit first.
    void QueryKeymap(std::array<uint8_t, 32>& keys) const;

private:
    // Behind a pointer so that this header, which src/app includes, needs no Xlib.
    std::unique_ptr<XDisplay> display_;
};
