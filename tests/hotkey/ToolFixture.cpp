// ToolFixture.cpp: starting and ending the main window for one test, and what the tests look at.
#include "ToolFixture.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "Startup.h"
#include "TApplication.h"
#include "TestXlib.h"
#include "Unit1.h"

// Runs the tool's main window inside the test process and lets a test drive it with the X server's
// keys and pointer. SetUp creates the form, wraps Timer1's handler so that polls counts its runs,
// and waits for the window to be viewable; waitPolls then measures progress by that count.
// TearDown releases the keys listed in held_ before it destroys the form. DialogWatch answers
// message dialogs from a GLib timer, so it needs a running main loop.
DialogWatch::DialogWatch() {
    source_ = g_timeout_add(5, &DialogWatch::check, this);
}

// The timeout holds a bare this and never ends by itself, so it must go before the object does.
DialogWatch::~DialogWatch() {
    g_source_remove(source_);
}

int DialogWatch::check(void* self) noexcept {
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
        if (!GTK_IS_MESSAGE_DIALOG(l->data) || !gtk_widget_get_mapped(GTK_WIDGET(l->data)))
            continue;
        gchar* text = nullptr;
        // g_object_get hands out a copy of the text, hence the g_free below.
        g_object_get(l->data, "text", &text, nullptr);
        static_cast<DialogWatch*>(self)->texts_.push_back(text ? text : "");
        g_free(text);
        gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_OK);
    }
    g_list_free(all);
    return G_SOURCE_CONTINUE;
}

std::ostream& operator<<(std::ostream& out, const VisibleState& s) {
    return out << "{X \"" << s.x << "\", Y \"" << s.y << "\", button \"" << s.button
               << "\", countdown \"" << s.countdown << "\", " << (s.running ? "running" : "idle")
               << "}";
}

void ToolTest::SetUp() {
    // The error report's Cancel, or a second error while one is shown, ends the process with
    // status 0, which ctest would count as a pass; the process then ends with 3 instead.
    static const bool registered =
        std::atexit([] {
            // Outside a test a normal exit keeps its own status.
            if (!ToolTest::inTest_)
                return;
            std::fprintf(stderr, "FAILURE: the tool ended the test process\n");
            std::fflush(stderr);
            // exit must not be called again from an exit handler, and _Exit may leave streams
            // unflushed.
            std::_Exit(3);
        }) == 0;
    ASSERT_TRUE(registered);
    // Set before the form exists, so that an exit during its creation is caught too.
    inTest_ = true;
    createForm();
    ASSERT_NE(Form1, nullptr);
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
    GtkWidget* window = Form1->Handle();
    ASSERT_TRUE(gui.pumpUntil([&] { return gtk_widget_get_mapped(window); }));
    const Window xid = GDK_WINDOW_XID(gtk_widget_get_window(window));
    // GTK's mapped flag is the client's view; this one asks the server.
    ASSERT_TRUE(gui.pumpUntil([&] { return x.isViewable(xid); })) << "main window never mapped";
    gui.settle();
}

void ToolTest::createForm() {
    startTool(*Application);
}

void ToolTest::TearDown() {
    // Calls x directly: the fixture's releaseKeycode erases from held_, which would break this
    // loop.
    for (unsigned keycode : held_)
        x.releaseKeycode(keycode);
    held_.clear();
    // TearDown also runs after a SetUp that failed before there was a form.
    if (Form1)
        Form1->Destroy();
    Form1 = nullptr;
    gui.settle();
    inTest_ = false;
}

std::unique_ptr<twtest::Recorder> ToolTest::startRecorder() {
    twtest::RecorderOptions options;
    options.focus = true;
    auto recorder =
        std::make_unique<twtest::Recorder>(gui.server().display(), kRecorderLeft, kRecorderTop,
                                           kRecorderWidth, kRecorderHeight, options);
    // EXPECT, as ASSERT cannot be used in a function that returns a value; a recorder that is not
    // ready is still returned.
    EXPECT_TRUE(recorder->waitReady()) << recorder->describe();
    return recorder;
}

std::vector<std::string> ToolTest::pressesSeen(twtest::Recorder& recorder) {
    std::vector<std::string> points;
    for (const twtest::Event& e : recorder.events(twtest::Event::ButtonDown))
        points.push_back(at({e.xRoot, e.yRoot}));
    return points;
}

std::string ToolTest::at(twtest::ScreenPoint p) {
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

void ToolTest::pressKeycode(unsigned keycode) {
    ASSERT_NE(keycode, 0u) << "key not in the server's keyboard map";
    x.pressKeycode(keycode);
    held_.push_back(keycode);
}

void ToolTest::releaseKeycode(unsigned keycode) {
    x.releaseKeycode(keycode);
    // Drops every entry of the key, so one release settles repeated presses.
    std::erase(held_, keycode);
}

// Counts from now: with polls at 7, waitPolls(3) waits for 10.
bool ToolTest::waitPolls(int n) {
    const int target = polls + n;
    return gui.pumpUntil([&] { return polls >= target; });
}

void ToolTest::stopPolling() {
    Form1->Timer1->SetEnabled(false);
}

// Calls the form's method, not the wrapped OnTimer, so polls stays unchanged.
void ToolTest::pollOnce() {
    Form1->Timer1Timer(Form1);
}

void ToolTest::setFields(const std::string& xText, const std::string& yText) {
    Form1->Edit_X->SetText(xText);
    Form1->Edit_Y->SetText(yText);
}

std::pair<std::string, std::string> ToolTest::fields() const {
    return {Form1->Edit_X->Text(), Form1->Edit_Y->Text()};
}

void ToolTest::setRun(int delayMs, int repeatCount) {
    Form1->SpinEdit1->SetValue(delayMs);
    Form1->SpinEdit2->SetValue(repeatCount);
}

bool ToolTest::running() const {
    return Form1->Timer2->Enabled();
}

VisibleState ToolTest::visibleState() const {
    return {Form1->Edit_X->Text(), Form1->Edit_Y->Text(), Form1->Button1->Caption(),
            Form1->Label8->Caption(), running()};
}

bool ToolTest::handCursor() const {
    GdkCursor* cursor = gdk_window_get_cursor(gtk_widget_get_window(Form1->Handle()));
    // The cursor is null when the window has none of its own, which counts as no hand.
    return cursor && gdk_cursor_get_cursor_type(cursor) == GDK_HAND2;
}

twtest::ScreenPoint ToolTest::onScreen(int clientX, int clientY) const {
    const TPoint p = Form1->ClientToScreen({clientX, clientY});
    return {p.X, p.Y};
}
