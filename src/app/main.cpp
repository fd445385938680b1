// main.cpp: start and end of the Tapwright process.
#include <cstdio>
#include <exception>

#include "Icons.h"
#include "SyntheticInput.h"
#include "TApplication.h"
#include "Unit1.h"

int main(int argc, char** argv) {
    try {
        TApplication app(argc, argv);
        // The input objects come last at start and go first at the end.
        CreateSyntheticInput();
        app.OnEndProcess = [] { ReleaseSyntheticInput(); };
        app.OnConnectionLost = [] {
            if (GlobalMouseInput)
                GlobalMouseInput->ReleaseHeldButtons();
        };
        app.Initialize();
        app.SetIcon(iconImages());
        app.CreateForm(Form1);
        app.Run();
        app.EndProcess();
        Form1 = nullptr;
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tapwright: %s\n", e.what());
        return 1;
    }
}
