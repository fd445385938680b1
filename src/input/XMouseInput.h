// XMouseInput.h: mouse input through the XTest extension, one X connection per event.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "MouseInputIntf.h"

// X button number by TMouseButton ordinal: right is 3 and middle is 2, not in ordinal order.
inline constexpr std::array<uint32_t, 5> XButtonMap{1, 3, 2, 4, 5};

// Each send connects to the display that DISPLAY names, sends one XTest request with no
// server-side delay, waits until the server has taken it and disconnects. When the display
// cannot be reached, a press or a motion is not sent and the send returns false; a release then
// goes over the window's own connection.
class TXMouseInput : public TMouseInput {
public:
    // Asked of the server in the same write as the motion.
    std::optional<TPoint> PointerBeforeLastMotion() const override { return beforeLastMotion_; }

protected:
    bool SendButtonPress(TMouseButton Button) override;
    // Always on screen 0; a coordinate beyond -32768..32767 is sent as the nearer end.
    bool SendPointerMotion(int32_t X, int32_t Y) override;
    bool SendButtonRelease(TMouseButton Button) override;

private:
    std::optional<TPoint> beforeLastMotion_;
};

std::unique_ptr<TMouseInput> NewXMouseInput();
