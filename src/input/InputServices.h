// InputServices.h: the process services the synthetic-input layer takes from the window layer.
#pragma once

#include <cstdint>

#include "Types.h"

class TControl;

// Narrow on purpose: tests install a recording stand-in, so the layer runs without GTK.
class InputServices {
public:
    InputServices() = default;
    InputServices(const InputServices&) = delete;
    InputServices& operator=(const InputServices&) = delete;
    virtual ~InputServices() = default;

    // Dispatches the GUI events pending now and returns without waiting for new ones.
    virtual void processMessages() = 0;
    // Pointer position in screen coordinates; (0, 0) when it cannot be told.
    virtual TPoint cursorPos() = 0;
    // Client point of control to screen coordinates.
    virtual TPoint clientToScreen(const TControl& control, TPoint point) = 0;
    // Milliseconds from a monotonic clock, cut to 32 bits: compare readings by unsigned difference.
    virtual uint32_t tickCount() = 0;
};

// The services in force: the window layer's, unless a stand-in is installed.
InputServices& inputServices();
// Installs a stand-in that the caller keeps alive while it is installed; null restores the
// window layer's services.
void setInputServices(InputServices* services);
