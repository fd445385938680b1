// ServerButtons.cpp: XI2 raw button events on a connection of their own.
#include "ServerButtons.h"

#include <stdexcept>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

// Counts left-button events over an X connection of its own. The constructor selects raw presses
// and releases on the root window, and they queue on that connection until take() drains and
// tallies them. Connection owns the display, so it is closed even when the constructor throws.
struct ServerButtons::Connection {
    Display* display = nullptr;
    int opcode = 0;
    ~Connection() {
        if (display)
            XCloseDisplay(display);
    }
};

ServerButtons::ServerButtons(const std::string& display)
    : connection_(std::make_unique<Connection>()) {
    Connection& c = *connection_;
    c.display = XOpenDisplay(display.c_str());
    int event = 0, error = 0, major = 2, minor = 2;
    if (!c.display || !XQueryExtension(c.display, "XInputExtension", &c.opcode, &event, &error) ||
        XIQueryVersion(c.display, &major, &minor) != Success)
        throw std::runtime_error("no XInput 2 on " + display);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    // Only master devices are selected, so a click is not counted again for the device behind the
    // master.
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    XISelectEvents(c.display, DefaultRootWindow(c.display), &mask, 1);
    // Waits until the server has processed the selection, so clicks made right after construction
    // are counted.
    XSync(c.display, False);
}

// Defined here because unique_ptr needs the complete Connection type to delete it.
ServerButtons::~ServerButtons() = default;

ServerButtons::Counts ServerButtons::take() {
    Connection& c = *connection_;
    // The round trip comes after every event the server has handled, so all of theirs are
    // queued by the time it returns.
    XSync(c.display, False);
    Counts counts;
    while (XPending(c.display) > 0) {
        XEvent event;
        XNextEvent(c.display, &event);
        XGenericEventCookie& cookie = event.xcookie;
        if (cookie.type != GenericEvent || cookie.extension != c.opcode ||
            !XGetEventData(c.display, &cookie))
            continue;
        const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
        if (raw->detail == 1)
            ++(raw->evtype == XI_RawButtonPress ? counts.presses : counts.releases);
        // Frees the data fetched by XGetEventData; events skipped above have none to free.
        XFreeEventData(c.display, &cookie);
    }
    return counts;
}
