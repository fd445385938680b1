// KeymapConnection.cpp: keyboard state over a connection of our own.
#include "KeymapConnection.h"

#include <X11/Xlib.h>

std::unique_ptr<KeymapConnection> KeymapConnection::Open() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    return std::unique_ptr<KeymapConnection>(new KeymapConnection(display));
}

KeymapConnection::~KeymapConnection() {
    XCloseDisplay(display_);
}

uint8_t KeymapConnection::KeysymToKeycode(uint32_t Keysym) const {
    return XKeysymToKeycode(display_, Keysym);
}

void KeymapConnection::QueryKeymap(std::array<uint8_t, 32>& Keys) const {
    XQueryKeymap(display_, reinterpret_cast<char*>(Keys.data()));
}
