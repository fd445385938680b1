// ModifierHold.h: the Ctrl, Alt and Shift keys held on GlobalKeyInput around one mouse operation.
#pragma once

#include "Types.h"

// Holding presses the keys; release() lets them go, and its errors pass on. If the object dies
// still holding (the operation in between threw), the destructor releases instead.
class ModifierHold {
public:
    explicit ModifierHold(TShiftState shift);
    ModifierHold(const ModifierHold&) = delete;
    ModifierHold& operator=(const ModifierHold&) = delete;
    ~ModifierHold() noexcept;

    void release();

private:
    TShiftState shift_;
    bool held_ = false;
};
