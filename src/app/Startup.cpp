// Startup.cpp: input objects, end-of-process hooks, application and main window, in that order.
#include "Startup.h"

#include "Icons.h"
#include "SyntheticInput.h"
#include "TApplication.h"
#include "Unit1.h"

void startTool(TApplication& App) {
    // The input objects come last at start and go first at the end.
    CreateSyntheticInput();
    App.OnEndProcess = [] {
        finishPendingMoveBack();
        ReleaseSyntheticInput();
    };
    App.OnConnectionLost = [] {
        if (GlobalMouseInput)
            GlobalMouseInput->ReleaseHeldButtons();
    };
    App.OnSuspendRequest = [] { suspendAfterTheClick(); };
    App.Initialize();
    App.SetIcon(iconImages());
    App.CreateForm(Form1);
}
