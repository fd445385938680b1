// HeldConnectionTest.cpp: TXMouseInput while the X server refuses new connections: what a click
// owes goes over the window's connection, what would begin a click does not. A process of its own,
// as GTK opens the window's connection once per process.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <gtk/gtk.h>

#include "FullClientTable.h"
#include "HeadlessServices.h"
#include "Recorder.h"
#include "SyntheticInput.h"
#include "WaitFor.h"
#include "XKeyInput.h"
#include "XMouseInput.h"
#include "XTestClient.h"
#include "XvfbServer.h"

namespace {

using twtest::Event;
using twtest::ScreenPoint;

unsigned buttonsDown(twtest::XTestClient& x) {
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(x.display(), x.root(), &root, &child, &rx, &ry, &wx, &wy, &mask);
    return mask & (Button1Mask | Button2Mask | Button3Mask);
}

TEST(HeldConnection, AReleaseGoesThroughAFullClientTableAndAPressAndAMotionWait) {
    twtest::XvfbServer server("1024x768x24", {"-maxclients", "64"});
    server.setAsDisplay();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    twtest::XTestClient x(server.display());
    twtest::Recorder recorder(server.display(), 100, 100, 400, 300);
    ASSERT_TRUE(recorder.waitReady()) << recorder.describe();
    HeadlessServices services;
    setInputServices(&services);
    GlobalKeyInput = NewXKeyInput();
    const std::unique_ptr<TMouseInput> mouse = NewXMouseInput();

    ASSERT_TRUE(mouse->MovePointer({}, 150, 170));
    ASSERT_TRUE(mouse->PressButton(mbLeft, {}));
    {
        const twtest::FullClientTable full(server.display());
        ASSERT_GT(full.size(), 0u);
        EXPECT_FALSE(mouse->MovePointer({}, 300, 300));
        EXPECT_EQ(x.pointer(), (ScreenPoint{150, 170}));
        EXPECT_FALSE(mouse->PressButton(mbRight, {}));
        EXPECT_TRUE(mouse->ReleaseButton(mbLeft, {}));
        EXPECT_EQ(buttonsDown(x), 0u) << "the release did not reach the server";
    }
    ASSERT_TRUE(recorder.waitForCount(Event::ButtonUp, 1)) << recorder.describe();
    mouse->ClickButton(mbMiddle, {}, 200, 200);
    ASSERT_TRUE(recorder.waitForCount(Event::ButtonUp, 2)) << recorder.describe();
    // The press of button 3 never went out.
    const std::vector<Event> presses = recorder.events(Event::ButtonDown);
    ASSERT_EQ(presses.size(), 2u) << recorder.describe();
    EXPECT_EQ(presses[0].button_or_keycode, 1u);
    EXPECT_EQ(presses[1].button_or_keycode, 2u);

    GlobalKeyInput.reset();
    setInputServices(nullptr);
}

} // namespace
