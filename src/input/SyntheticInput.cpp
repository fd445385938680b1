// SyntheticInput.cpp: creation and release of GlobalMouseInput and GlobalKeyInput.
#include "SyntheticInput.h"

#include <utility>

#include "XKeyInput.h"
#include "XMouseInput.h"
#include "XcbConnection.h"

// Constant-initialised to null, so they are null before any code of the process runs.
std::unique_ptr<TMouseInput> GlobalMouseInput;
std::unique_ptr<TKeyInput> GlobalKeyInput;

void CreateSyntheticInput() {
    GlobalMouseInput = NewXMouseInput();
    GlobalKeyInput = NewXKeyInput();
}

void ReleaseSyntheticInput() {
    // Taken out of the global first: while an object dies, its global already reads null.
    std::unique_ptr<TMouseInput> mouse = std::move(GlobalMouseInput);
    mouse.reset();
    std::unique_ptr<TKeyInput> keys = std::move(GlobalKeyInput);
    keys.reset();
}

bool SyntheticInputAvailable() {
    const XcbConnection connection = XcbConnection::open();
    return !connection || connection.hasXTest();
}
