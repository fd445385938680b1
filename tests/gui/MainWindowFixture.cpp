// MainWindowFixture.cpp: starting and ending the main window for one test, and what the tests
// look at.
#include "MainWindowFixture.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "Startup.h"
#include "TApplication.h"
#include "Unit1.h"

// SetUp creates Form1, puts a counter around Timer1's handler and waits until both GTK and the X
// server have the window up. A test then acts through the form's controls or the separate XTest
// connection, and waits by pumping the session's loop until a condition or a number of polls is
// reached. The run's state is read from the GTK widgets' text together with Timer2. TearDown
// releases the keys, drops the recorder and ends the form, leaving the application for the next
// test.
std::string shownText(const TControl* control) {
    GtkWidget* w = control->Handle();
    if (GTK_IS_LABEL(w))
        return gtk_label_get_text(GTK_LABEL(w));
    if (GTK_IS_BUTTON(w)) {
        const gchar* label = gtk_button_get_label(GTK_BUTTON(w));
        return label ? label : "";
    }
    // Takes in spin boxes too, since a GtkSpinButton is a GtkEntry in GTK 3.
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

std::ostream& operator<<(std::ostream& out, const VisibleState& s) {
    return out << "{X \"" << s.x << "\", Y \"" << s.y << "\", button \"" << s.button
               << "\", countdown \"" << s.countdown << "\", " << (s.running ? "running" : "idle")
               << "}";
}

void MainWindowFixture::SetUp() {
    // The end of the process ends the application too; nothing can start after it.
    if (Application && Application->Terminated())
        GTEST_SKIP() << "an earlier test in this process ended the tool; run one test per process";
    // The error report's Cancel, or a second error while one is shown, ends the process with
    // status 0, which ctest would count as a pass; the process then ends with 3 instead.
    static const bool registered =
        std::atexit([] {
            // The handler is registered once and stays for the whole process, so this flag tells a
            // normal exit between tests from one during a test.
            if (!MainWindowFixture::inTest_)
                return;
            std::fprintf(stderr, "FAILURE: the tool ended the test process\n");
            std::fflush(stderr);
            // Calling exit again from an exit handler is undefined. _Exit need not flush streams,
            // hence the fflush before it.
            std::_Exit(3);
        }) == 0;
    ASSERT_TRUE(registered);
    // Set before createForm, so that an exit while the form is being created counts as a failure
    // too.
    inTest_ = true;
    createForm();
    ASSERT_NE(Form1, nullptr);
    // The form's own handler is kept and called from the wrapper, so the tool polls as usual. The
    // wrapper holds this fixture's address, which is why the form must not outlive the test.
    auto poll = std::move(Form1->Timer1->OnTimer);
    Form1->Timer1->OnTimer = [this, poll](TObject* sender) {
        // Counted on the way out, also when the poll throws.
        struct Count {
            int& n;
            ~Count() { ++n; }
        } count{polls};
        poll(sender);
    };
    Form1->Show();
    GtkWidget* form = Form1->Handle();
    // GTK allocates the controls once it has seen the window mapped.
    ASSERT_TRUE(gui.pumpUntil([&] { return gtk_widget_get_mapped(form); }));
    window = GDK_WINDOW_XID(gtk_widget_get_window(form));
    // GTK's mapped flag is the toolkit's own view; this asks the server over the test's separate
    // connection.
    ASSERT_TRUE(gui.pumpUntil([&] { return x.isViewable(window); })) << "main window never mapped";
    ASSERT_EQ(x.waitForWindow("Tapwright"), window) << "the window named Tapwright is not Form1's";
    gui.settle();
}

void MainWindowFixture::createForm() {
    startTool(*Application);
}

// googletest calls this even after SetUp failed or skipped, so Form1 may be null and the recorder
// never started.
void MainWindowFixture::TearDown() {
    // Goes to x directly: the fixture's releaseKeycode would erase from held_ while this loop
    // walks it. A key left down would still be down on the shared server in the next test.
    for (unsigned keycode : held_)
        x.releaseKeycode(keycode);
    held_.clear();
    recorder.reset();
    // While the server still runs (the session's Xvfb goes at exit); the application lives on
    // for the next test.
    if (Form1) {
        if (Application->OnEndProcess)
            Application->OnEndProcess();
        Form1->Destroy();
        // Cleared so that the next SetUp's check of Form1 shows that createForm made a new one.
        Form1 = nullptr;
    }
    gui.settle();
    inTest_ = false;
}

bool MainWindowFixture::startRecorder(const twtest::RecorderOptions& options) {
    recorder =
        std::make_unique<twtest::Recorder>(gui.server().display(), kRecorderLeft, kRecorderTop,
                                           kRecorderWidth, kRecorderHeight, options);
    return recorder->waitReady();
}

// Needs a startRecorder call first, as recorder is null until then.
std::vector<std::string> MainWindowFixture::pressesSeen() {
    std::vector<std::string> points;
    for (const twtest::Event& e : recorder->events(twtest::Event::ButtonDown))
        points.push_back(at({e.xRoot, e.yRoot}));
    return points;
}

std::string MainWindowFixture::at(twtest::ScreenPoint p) {
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

void MainWindowFixture::pressKeycode(unsigned keycode) {
    // A failed assertion leaves only this method: nothing is pressed or noted in held_, but the
    // test body goes on.
    ASSERT_NE(keycode, 0u) << "key not in the server's keyboard map";
    x.pressKeycode(keycode);
    held_.push_back(keycode);
}

void MainWindowFixture::releaseKeycode(unsigned keycode) {
    x.releaseKeycode(keycode);
    // Removes every entry of the key, so one pressed twice and released once is not released again
    // in TearDown.
    std::erase(held_, keycode);
}

bool MainWindowFixture::waitPolls(int n) {
    // Counts from now: with polls at 7 and n at 2 it waits for 9. After stopPolling the count
    // stands still and the wait ends false at the deadline.
    const int target = polls + n;
    return gui.pumpUntil([&] { return polls >= target; });
}

void MainWindowFixture::stopPolling() {
    Form1->Timer1->SetEnabled(false);
}

void MainWindowFixture::pollOnce() {
    // Calls the method directly, past the counting wrapper, so polls does not change.
    Form1->Timer1Timer(Form1);
}

void MainWindowFixture::setFields(const std::string& xText, const std::string& yText) {
    Form1->Edit_X->SetText(xText);
    Form1->Edit_Y->SetText(yText);
}

std::pair<std::string, std::string> MainWindowFixture::fields() const {
    return {Form1->Edit_X->Text(), Form1->Edit_Y->Text()};
}

void MainWindowFixture::setRun(int delayMs, int repeatCount) {
    Form1->SpinEdit1->SetValue(delayMs);
    Form1->SpinEdit2->SetValue(repeatCount);
}

void MainWindowFixture::enter(const std::string& xText, const std::string& yText, int delayMs,
                              int repeatCount) {
    setFields(xText, yText);
    setRun(delayMs, repeatCount);
}

std::string MainWindowFixture::countdown() const {
    return shownText(Form1->Label8);
}

bool MainWindowFixture::running() const {
    return Form1->Timer2->Enabled() && shownText(Form1->Button1) == "Stop (F2)";
}

bool MainWindowFixture::idle() const {
    // Not the opposite of running(): if the timer and the button's label disagree, both are false.
    return !Form1->Timer2->Enabled() && shownText(Form1->Button1) == "Start (F2)" &&
           countdown().empty();
}

VisibleState MainWindowFixture::visibleState() const {
    // The running flag here is Timer2 alone, so a label that disagrees with it shows up in a
    // comparison.
    return {shownText(Form1->Edit_X), shownText(Form1->Edit_Y), shownText(Form1->Button1),
            countdown(), Form1->Timer2->Enabled()};
}

bool MainWindowFixture::handCursor() const {
    GdkCursor* cursor = gdk_window_get_cursor(gtk_widget_get_window(Form1->Handle()));
    // A window with no cursor of its own gives null, which counts as no hand.
    return cursor && gdk_cursor_get_cursor_type(cursor) == GDK_HAND2;
}

twtest::ScreenPoint MainWindowFixture::onScreen(int clientX, int clientY) const {
    const TPoint p = Form1->ClientToScreen({clientX, clientY});
    return {p.X, p.Y};
}
