// EventCost.cpp: timing own-connection events with the window layer's services set aside.
#include "EventCost.h"

#include "ClickTarget.h"
#include "HeadlessServices.h"
#include "InputServices.h"
#include "XMouseInput.h"

double ownConnectionEventUs(int events, int x, int y) {
    HeadlessServices services;
    setInputServices(&services);
    const auto mouse = NewXMouseInput();
    const uint64_t from = monoUs();
    for (int i = 0; i < events; ++i)
        mouse->MovePointer({}, x, y);
    const uint64_t to = monoUs();
    setInputServices(nullptr);
    return events > 0 ? double(to - from) / events : 0;
}
