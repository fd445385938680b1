// MainWindowTest.cpp: start-up of the main window for in-process tests, in main's order.
#include "MainWindowTest.h"

#include <gtk/gtk.h>

#include "Startup.h"
#include "TApplication.h"

void MainWindowTest::SetUp() {
    // A second test in one process would meet a window that has already ended.
    if (Application && Application->Terminated())
        GTEST_SKIP() << "the main window lives once per process; run one test per process";
    gui = &GuiSession::get();
    startTool(*Application);
    Form1->Show();
    x = std::make_unique<twtest::XTestClient>(gui->server().display());
    gui->settle();
    window = x->waitForWindow("Tapwright");
    ASSERT_NE(window, 0u) << "the main window never became viewable";
    // GTK allocates the controls once it has seen the window mapped.
    ASSERT_TRUE(gui->pumpUntil([] { return gtk_widget_get_mapped(Form1->Handle()) != 0; }));
    gui->settle();
}

void MainWindowTest::TearDown() {
    // The end of process, while the server still runs (the session's Xvfb goes at exit).
    if (Application && Form1) {
        Application->EndProcess();
        Form1 = nullptr;
        gdk_display_sync(gdk_display_get_default());
    }
    x.reset();
}

void ClickingWindowTest::SetUp() {
    MainWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    recorder =
        std::make_unique<twtest::Recorder>(gui->server().display(), kRecorderLeft, kRecorderTop,
                                           kRecorderSize, kRecorderSize, recorderOptions());
    ASSERT_TRUE(recorder->waitReady()) << recorder->describe();
    x->warpPointer(kHome.x, kHome.y);
}

void ClickingWindowTest::TearDown() {
    recorder.reset();
    MainWindowTest::TearDown();
}

std::string shownText(const TControl* control) {
    GtkWidget* w = control->Handle();
    if (GTK_IS_LABEL(w))
        return gtk_label_get_text(GTK_LABEL(w));
    if (GTK_IS_BUTTON(w)) {
        const gchar* label = gtk_button_get_label(GTK_BUTTON(w));
        return label ? label : "";
    }
    return gtk_entry_get_text(GTK_ENTRY(w));
}

bool leftButtonDown(twtest::XTestClient& client) {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned mask = 0;
    XQueryPointer(client.display(), client.root(), &root, &child, &rootX, &rootY, &winX, &winY,
                  &mask);
    return (mask & Button1Mask) != 0;
}
