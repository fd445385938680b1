// KeymapConnection.h: a connection of our own to the X server for reading the keyboard state.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

struct _XDisplay;

class KeymapConnection {
public:
    // Connects to the display that DISPLAY names; null when that fails.
    static std::unique_ptr<KeymapConnection> Open();
    ~KeymapConnection();
    KeymapConnection(const KeymapConnection&) = delete;
    KeymapConnection& operator=(const KeymapConnection&) = delete;

    // 0 when no key carries the keysym.
    uint8_t KeysymToKeycode(uint32_t Keysym) const;
    // One bit per keycode: byte n holds keycodes 8n to 8n+7, its least significant bit first.
    void QueryKeymap(std::array<uint8_t, 32>& Keys) const;

private:
    explicit KeymapConnection(_XDisplay* display) : display_(display) {}
    _XDisplay* display_;
};
