// LayoutTest.cpp: the main window as the server and the user see it, and how closing it ends.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include "CaseName.h"
#include "MainWindowFixture.h"
#include "Startup.h"
#include "TApplication.h"
#include "TTimer.h"
#include "Unit1.h"

namespace {

using twtest::PrintTo;
// Width and height 0: a label, which sizes itself to its text.
struct Placement {
    const char* name;
    const TControl* control;
    int left, top, width, height;
    std::string text;
};

std::vector<Placement> loadedLayout() {
    const TForm1& f = *Form1;
    return {
        {"Label2", f.Label2, 25, 35, 0, 0, "X:"},
        {"Label3", f.Label3, 192, 32, 0, 0, "Y:"},
        {"Edit_X", f.Edit_X, 47, 30, 80, 27, ""},
        {"Edit_Y", f.Edit_Y, 216, 28, 80, 27, ""},
        {"Label4", f.Label4, 24, 8, 0, 0, "Press F11 to get X, Y"},
        {"SpinEdit1", f.SpinEdit1, 152, 58, 96, 27, "50"},
        {"Label1", f.Label1, 25, 64, 0, 0, "delay before click: "},
        {"Label5", f.Label5, 25, 93, 0, 0, "repeat count: "},
        {"SpinEdit2", f.SpinEdit2, 152, 88, 96, 27, "100"},
        {"Label6", f.Label6, 264, 64, 0, 0, "milli sec"},
        {"Button1", f.Button1, 224, 160, 104, 40, "Start (F2)"},
        {"Label7", f.Label7, 25, 132, 0, 0, "countdown:"},
        {"Label8", f.Label8, 112, 132, 0, 0, ""},
        {"Label10", f.Label10, 24, 176, 0, 0, CreditText},
    };
}

// Each control where the layout puts it, relative to the client area, at its fixed size.
void expectLoadedLayout() {
    for (const Placement& p : loadedLayout()) {
        SCOPED_TRACE(p.name);
        GtkWidget* w = p.control->Handle();
        int left = -1, top = -1;
        if (!gtk_widget_translate_coordinates(w, Form1->clientArea(), 0, 0, &left, &top)) {
            ADD_FAILURE() << "not inside the client area";
            continue;
        }
        EXPECT_EQ(left, p.left);
        EXPECT_EQ(top, p.top);
        if (p.width > 0) {
            GtkAllocation a;
            gtk_widget_get_allocation(w, &a);
            EXPECT_EQ(a.width, p.width);
            EXPECT_EQ(a.height, p.height);
        }
        EXPECT_EQ(shownText(p.control), p.text);
    }
}

class MainWindow : public MainWindowFixture {};

TEST_F(MainWindow, ShowsOneWindowPlacedSizedAndLoadedAsLaidOut) {
    EXPECT_EQ(x.findWindowsByName("Tapwright").size(), 1u);
    EXPECT_EQ(x.windowGeometry(window), (twtest::WindowRect{397, 306, 337, 208}));
    expectLoadedLayout();

    double low = -1, high = -1;
    gtk_spin_button_get_range(GTK_SPIN_BUTTON(Form1->SpinEdit1->Handle()), &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 100000);
    gtk_spin_button_get_range(GTK_SPIN_BUTTON(Form1->SpinEdit2->Handle()), &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 1000000000);
}

struct KeyCase {
    const char* name;
    guint key;
};

// Presses and releases a key in a widget's window, as a user's key reaches the field that has
// the focus. GTK 2's gtk_test_widget_send_key sends the same events, but leaks the list of child
// windows it looks through; from GLib 2.76 on (Debian 13) list nodes are plain malloc blocks, and
// LeakSanitizer reports them with a stack cut short inside GLib, which no suppression can name.
bool pressKey(GtkWidget* widget, guint key) {
    GdkWindow* window = gtk_widget_get_window(widget);
    return gdk_test_simulate_key(window, -1, -1, key, GdkModifierType(0), GDK_KEY_PRESS) &&
           gdk_test_simulate_key(window, -1, -1, key, GdkModifierType(0), GDK_KEY_RELEASE);
}

class EnterOrEscapeInAField : public MainWindowFixture,
                              public testing::WithParamInterface<KeyCase> {};

TEST_P(EnterOrEscapeInAField, DoesNotPressStart) {
    // Filled in, so that a press of Start would start a run and show "Stop (F2)".
    setFields("100", "200");
    gtk_widget_grab_focus(Form1->Edit_Y->Handle());
    ASSERT_TRUE(pressKey(Form1->Edit_Y->Handle(), GetParam().key));
    gui.settle();
    EXPECT_EQ(shownText(Form1->Button1), "Start (F2)");
}

INSTANTIATE_TEST_SUITE_P(MainWindow, EnterOrEscapeInAField,
                         testing::Values(KeyCase{"Return", GDK_KEY_Return},
                                         KeyCase{"KP_Enter", GDK_KEY_KP_Enter},
                                         KeyCase{"Escape", GDK_KEY_Escape}),
                         twtest::CaseNamer());

TEST_F(MainWindow, TabRunsThroughTheFieldsAndTheButtonInLayoutOrder) {
    const std::vector<std::pair<const TControl*, const char*>> named = {
        {Form1->Edit_X, "Edit_X"},       {Form1->Edit_Y, "Edit_Y"},
        {Form1->SpinEdit1, "SpinEdit1"}, {Form1->SpinEdit2, "SpinEdit2"},
        {Form1->Button1, "Button1"},
    };
    const auto focused = [&]() -> std::string {
        GtkWidget* w = gtk_window_get_focus(GTK_WINDOW(Form1->Handle()));
        for (const auto& [control, name] : named)
            if (control->Handle() == w)
                return name;
        return w ? G_OBJECT_TYPE_NAME(w) : "nothing";
    };
    gtk_widget_grab_focus(Form1->Edit_X->Handle());
    ASSERT_EQ(focused(), "Edit_X");
    std::vector<std::string> visited;
    for (int i = 0; i < 5; ++i) {
        gtk_widget_child_focus(Form1->Handle(), GTK_DIR_TAB_FORWARD);
        visited.push_back(focused());
    }
    // Labels take no focus, so the fifth Tab is back at the start.
    EXPECT_EQ(visited,
              (std::vector<std::string>{"Edit_Y", "SpinEdit1", "SpinEdit2", "Button1", "Edit_X"}));
}

TEST_F(MainWindow, EnlargingTheWindowMovesAndStretchesNothing) {
    gtk_window_resize(GTK_WINDOW(Form1->Handle()), 500, 400);
    const bool resized = gui.pumpUntil([&] {
        const auto g = x.windowGeometry(window);
        GtkAllocation client;
        gtk_widget_get_allocation(Form1->clientArea(), &client);
        return g && g->width == 500 && g->height == 400 && client.width == 500 &&
               client.height == 400;
    });
    ASSERT_TRUE(resized) << "the window never took the size 500 x 400";
    gui.settle();
    expectLoadedLayout();
}

// Runs the tool's main loop with a run clicking every 5 ms and closes the window as a window
// manager would, from a client of its own; then ends as main does. Prints what it saw.
[[noreturn]] void closeWhileClicking() {
    static int destroyed = 0;
    static bool hotkeyOpenAfterDestroy = true;
    // Registered before the session exists, so it runs after the session's static objects
    // (the application among them) are gone: a late second FormDestroy would be counted.
    std::atexit([] {
        std::fprintf(stderr, "FormDestroy ran %d time(s); hotkey connection %s\n", destroyed,
                     hotkeyOpenAfterDestroy ? "open" : "closed");
    });
    GuiSession& gui = GuiSession::get();
    startTool(*Application);
    const TNotifyEvent formDestroy = Form1->OnDestroy;
    Form1->OnDestroy = [formDestroy](TObject* sender) {
        formDestroy(sender);
        ++destroyed;
        hotkeyOpenAfterDestroy = HotkeyDisplay != nullptr;
    };
    Form1->Edit_X->SetText("100");
    Form1->Edit_Y->SetText("200");
    Form1->SpinEdit1->SetValue(5);
    Form1->SpinEdit2->SetValue(1000000);
    Form1->Button1->Click();

    twtest::XTestClient client(gui.server().display());
    TTimer closer;
    closer.OnTimer = [&](TObject*) {
        if (ClicksLeft > 1000000 - 3)
            return;
        if (const Window w = client.findWindowByName("Tapwright")) {
            client.sendDeleteWindow(w);
            closer.SetEnabled(false);
        }
    };
    closer.SetInterval(5);
    closer.SetEnabled(true);
    // A close that is never acted on would otherwise leave the loop running until ctest's timeout.
    TTimer giveUp;
    giveUp.OnTimer = [](TObject*) {
        std::fprintf(stderr, "the loop still ran 20 s after the start\n");
        std::_Exit(1);
    };
    giveUp.SetInterval(20000);
    giveUp.SetEnabled(true);
    Application->Run();
    std::fprintf(stderr, "loop ended with the left button %s\n",
                 leftButtonDown(client) ? "down" : "up");
    Application->EndProcess();
    Form1 = nullptr;
    std::fflush(nullptr);
    std::exit(0);
}

TEST(MainWindowClose, ClosingWhileClickingEndsWithStatusZeroAfterOneFormDestroy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(closeWhileClicking(), testing::ExitedWithCode(0),
                "loop ended with the left button up\n(.|\n)*"
                "FormDestroy ran 1 time\\(s\\); hotkey connection closed");
}

} // namespace
