// FakeControl.h: a control with no widget whose client area starts at a chosen screen point.
#pragma once

#include "TControl.h"

// The window layer cannot place a control without a widget, so RecordingServices converts
// through origin itself.
class FakeControl : public TControl {
public:
    explicit FakeControl(TPoint origin) : TControl(nullptr, nullptr), origin(origin) {}
    TPoint origin;
};
