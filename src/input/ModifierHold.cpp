// ModifierHold.cpp: holding and releasing the modifier keys of a shift state.
#include "ModifierHold.h"

#include <stdexcept>

#include "KeyInputIntf.h"
#include "SyntheticInput.h"

namespace {

// Only these three members are keys; the other members of a shift state are ignored.
bool hasModifierKeys(TShiftState shift) {
    return shift.Contains(ssCtrl) || shift.Contains(ssAlt) || shift.Contains(ssShift);
}

// Read at each use rather than kept: the hold always acts on the key input in force.
TKeyInput& keyInput() {
    if (!GlobalKeyInput)
        throw std::logic_error("Modifier keys cannot be held: there is no key input.");
    return *GlobalKeyInput;
}

} // namespace

ModifierHold::ModifierHold(TShiftState shift) : shift_(shift) {
    if (!hasModifierKeys(shift_))
        return;
    // When the hold itself fails part-way, no release follows: held_ stays false.
    keyInput().HoldModifiers(shift_);
    held_ = true;
}

ModifierHold::~ModifierHold() noexcept {
    if (!held_ || !GlobalKeyInput)
        return;
    held_ = false;
    try {
        GlobalKeyInput->ReleaseModifiers(shift_);
    } catch (...) {
        // Dropped: we only get here while the operation's own error is on its way to the caller;
        // a second error from the release cannot travel beside it, and the first one matters.
    }
}

void ModifierHold::release() {
    if (!held_)
        return;
    // Cleared first: a release that throws part-way is not repeated by the destructor.
    held_ = false;
    keyInput().ReleaseModifiers(shift_);
}
