// main.cpp: start and end of the Tapwright process.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "Startup.h"
#include "TApplication.h"
#include "Unit1.h"

namespace {

bool waylandSession() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return (display && *display) || (type && std::strcmp(type, "wayland") == 0);
}

} // namespace

int main(int argc, char** argv) {
    try {
        TApplication app(argc, argv);
        // Only a line: programs under XWayland, games among them, work, and their users must
        // not be asked to dismiss a dialog at every start.
        if (waylandSession())
            std::fputs("tapwright: this is a Wayland session: the clicks reach only X11 windows, "
                       "and F2 and F11 work only while an X11 window has the keyboard focus\n",
                       stderr);
        startTool(app);
        app.Run();
        app.EndProcess();
        Form1 = nullptr;
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tapwright: %s\n", e.what());
        return 1;
    }
}
