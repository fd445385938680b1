// SyntheticInput.h: the process-wide mouse and key input objects, created and released by main.
#pragma once

#include <memory>

#include "KeyInputIntf.h"
#include "MouseInputIntf.h"

// Both hold their X11 objects from CreateSyntheticInput to ReleaseSyntheticInput and are null
// outside it; nothing here relies on static initialisation.
extern std::unique_ptr<TMouseInput> GlobalMouseInput;
extern std::unique_ptr<TKeyInput> GlobalKeyInput;

// After the GUI toolkit has initialised and before the main window is created: the mouse
// object first, then the key object.
void CreateSyntheticInput();
// Whether the X server that DISPLAY names can take synthetic input: false when it answers that
// it has no XTest extension. True when no connection can be opened, as then nothing is known
// about the server and every send fails alike.
bool SyntheticInputAvailable();
// After the event loop has ended, before anything else is released: mouse first, then key,
// each reference null before its object is destroyed.
void ReleaseSyntheticInput();
