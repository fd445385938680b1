// XDisplay.h: move-only owner of an Xlib connection. Include only from .cpp files that use Xlib.
#pragma once

#include <utility>

#include <X11/Xlib.h>

// The window's own connection, GDK's, for as long as GTK has one; null before (or in a process
// without the window layer). Not to be closed.
Display* windowDisplay();

class XDisplay {
public:
    XDisplay() = default;
    explicit XDisplay(Display* display) : display_(display) {}
    // The display that DISPLAY names; empty when it cannot be opened.
    static XDisplay open() { return XDisplay(XOpenDisplay(nullptr)); }
    XDisplay(XDisplay&& other) noexcept : display_(std::exchange(other.display_, nullptr)) {}
    XDisplay& operator=(XDisplay&& other) noexcept {
        if (this != &other) {
            reset();
            display_ = std::exchange(other.display_, nullptr);
        }
        return *this;
    }
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    ~XDisplay() { reset(); }

    void reset() noexcept {
        if (display_)
            XCloseDisplay(std::exchange(display_, nullptr));
    }
    Display* get() const { return display_; }
    explicit operator bool() const { return display_ != nullptr; }

private:
    Display* display_ = nullptr;
};
