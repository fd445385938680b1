// KeymapConnection.cpp: keyboard state over a connection of our own.
#include "KeymapConnection.h"

#include <utility>

#include <X11/Xlib.h>

#include "XDisplay.h"

// Reads key state over an X connection that the object owns, passing each query straight to Xlib;
// a failed connection yields null, never an object without a display.
std::unique_ptr<KeymapConnection> KeymapConnection::open() {
    XDisplay display = XDisplay::open();
    if (!display)
        return nullptr;
    return std::make_unique<KeymapConnection>(std::move(display));
}

KeymapConnection::KeymapConnection(XDisplay display)
    : display_(std::make_unique<XDisplay>(std::move(display))) {}

// Defined here because unique_ptr needs the complete XDisplay to delete it.
KeymapConnection::~KeymapConnection() = default;

uint8_t KeymapConnection::KeysymToKeycode(uint32_t keysym) const {
    return XKeysymToKeycode(display_->get(), keysym);
}

void KeymapConnection::QueryKeymap(std::array<uint8_t, 32>& keys) const {
    XQueryKeymap(display_->get(), reinterpret_cast<char*>(keys.data()));
}
