// InputServices.cpp: the window layer's services, and the switch to a stand-in.
#include "InputServices.h"

#include "Platform.h"
#include "TApplication.h"
#include "TControl.h"

namespace {

class WindowLayerServices final : public InputServices {
public:
    void processMessages() override {
        // Before the application exists there is no event loop, so nothing can be pending.
        if (Application)
            Application->ProcessMessages();
    }
    TPoint cursorPos() override { return GetCursorPos(); }
    TPoint clientToScreen(const TControl& control, TPoint point) override {
        return control.ClientToScreen(point);
    }
    uint32_t tickCount() override { return GetTickCount(); }
};

InputServices* installed = nullptr;

} // namespace

InputServices& inputServices() {
    static WindowLayerServices windowLayer;
    return installed ? *installed : windowLayer;
}

void setInputServices(InputServices* services) {
    installed = services;
}
