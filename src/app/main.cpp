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
        app.Initialize();
        std::vector<std::pair<const unsigned char*, std::size_t>> icons;
        for (const EmbeddedPng& png : kIconPngs)
            icons.emplace_back(png.data, png.size);
        app.SetIcon(icons);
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
