// TApplication.cpp: start, event loop, end of process and the error report.
#include "TApplication.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <malloc.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include "ErrorText.h"
#include "Guard.h"
#include "PixbufOwner.h"

TApplication* Application = nullptr;

namespace {

std::string messageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

// Every connection of the process shares this handler. Once the server is gone no button can be
// left down and nothing more can be drawn, so the process ends at once: exiting normally would
// close the dead connections again and report each of them.
int onConnectionLost(Display* display) {
    std::fprintf(stderr, "tapwright: lost the connection to the X server %s\n",
                 display ? DisplayString(display) : "");
    std::fflush(stderr);
    // The break may come from inside a click, between its press and release; when only this
    // connection broke and the server lives on, the release must still reach it.
    if (Application && Application->OnConnectionLost)
        Application->OnConnectionLost();
    _exit(1);
}

// SIGINT, SIGTERM and SIGHUP end the tool as closing the window does; GLib delivers them to the
// main loop, also to the nested loop of an open error dialog, so nothing runs in the signal
// handler itself.
gboolean onTerminationSignal(gpointer) noexcept {
    runGuarded([] {
        if (Application)
            Application->Terminate();
    });
    return G_SOURCE_CONTINUE;
}

void logStackTrace() noexcept {
    void* frames[64];
    const int n = backtrace(frames, 64);
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
}

// GTK 2 blinks a text cursor for ever unless told otherwise. Where neither the desktop nor a gtkrc
// sets a limit, stop after 10 s without input, as current desktops do, so that a focused window
// left alone repaints nothing. At rc level, so a desktop setting that arrives later still wins.
void limitCursorBlinking() {
    gint seconds = 0;
    g_object_get(gtk_settings_get_default(), "gtk-cursor-blink-timeout", &seconds, nullptr);
    if (seconds == G_MAXINT)
        gtk_rc_parse_string("gtk-cursor-blink-timeout = 10");
}

} // namespace

TApplication::TApplication(int& argc, char**& argv) {
    // All work is on this thread; GLib's helper thread (signals, child watches) would otherwise
    // get a malloc arena of its own, several hundred kB resident for a few small blocks.
    mallopt(M_ARENA_MAX, 1);
    // Ends the process with GTK's own message when no display can be opened.
    gtk_init(&argc, &argv);
    // GTK takes --display but leaves DISPLAY as it was; every connection the process opens later
    // (hotkeys, synthetic input) must reach the server that shows the window.
    setenv("DISPLAY", gdk_display_get_name(gdk_display_get_default()), 1);
    limitCursorBlinking();
    Application = this;
    XSetIOErrorHandler(onConnectionLost);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        g_unix_signal_add(sig, onTerminationSignal, nullptr);
}

TApplication::~TApplication() {
    EndProcess();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize() {
    initialized_ = true;
}

void TApplication::SetIcon(const TIconImages& Pngs) {
    withPixbufList(Pngs, [&](GList* list) { gtk_window_set_default_icon_list(list); });
}

void TApplication::adoptForm(std::unique_ptr<TForm> form) {
    TForm* raw = form.get();
    forms_.push_back(std::move(form));
    if (raw->OnCreate)
        runGuarded([&] { raw->OnCreate(raw); });
    if (!mainForm_)
        mainForm_ = raw;
}

void TApplication::Run() {
    // Not when a termination came during start-up, while a report was open.
    if (mainForm_ && !terminated_)
        mainForm_->Show();
    while (!terminated_)
        g_main_context_iteration(nullptr, TRUE);
}

void TApplication::ProcessMessages() {
    // One non-blocking pass per dispatch, until a pass finds nothing to do; asking
    // g_main_context_pending first would poll every source twice for each event handled.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

void TApplication::Terminate() {
    terminated_ = true;
    // The dialog's modal loop would keep the process waiting for an answer nobody may give.
    if (dialog_)
        gtk_dialog_response(GTK_DIALOG(dialog_), GTK_RESPONSE_NONE);
    g_main_context_wakeup(nullptr);
}

void TApplication::HandleException(std::exception_ptr Error) noexcept {
    if (suppressed_)
        return;
    const std::string message = messageOf(Error);
    if (reporting_) {
        std::fprintf(stderr, "tapwright: error while reporting an error: %s\n", message.c_str());
        logStackTrace();
        Halt();
    }
    reporting_ = true;
    std::fprintf(stderr, "tapwright: %s\n", message.c_str());
    logStackTrace();
    showError(message);
    reporting_ = false;
}

void TApplication::showError(const std::string& message) {
    // The log has the whole message; the dialog a screenful.
    constexpr std::size_t kDialogMessageBytes = 1000;
    const std::string shortened = ShortenForDialog(message, kDialogMessageBytes);
    if (terminated_ || !initialized_) {
        // No dialog, so no buttons to explain.
        const std::string text = ErrorMessageText(shortened);
        std::fputs(text.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        return;
    }
    const std::string text = ErrorDialogText(shortened);
    GtkWindow* parent =
        mainForm_ && mainForm_->Visible() ? GTK_WINDOW(mainForm_->Handle()) : nullptr;
    // "%s": the message may hold user text and must never act as a format or as markup.
    GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                               GTK_BUTTONS_OK_CANCEL, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), Title().c_str());
    // A pasted text has no spaces to wrap at; break inside words too, so the dialog stays on
    // screen.
    GList* labels = gtk_container_get_children(
        GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))));
    for (GList* l = labels; l; l = l->next)
        if (GTK_IS_LABEL(l->data))
            gtk_label_set_line_wrap_mode(GTK_LABEL(l->data), PANGO_WRAP_WORD_CHAR);
    g_list_free(labels);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    dialog_ = dialog;
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    dialog_ = nullptr;
    gtk_widget_destroy(dialog);
    // Closed by Terminate: the process ends as a termination does, once the loop is left.
    if (terminated_)
        return;
    if (response != GTK_RESPONSE_OK) {
        // Cancel, Escape or the close button.
        suppressed_ = true;
        Halt();
    }
}

void TApplication::EndProcess() noexcept {
    if (ended_)
        return;
    ended_ = true;
    terminated_ = true;
    if (OnEndProcess)
        runGuarded([&] { OnEndProcess(); });
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
        (*it)->Destroy();
    forms_.clear();
    mainForm_ = nullptr;
}

void TApplication::Halt() noexcept {
    EndProcess();
    std::fflush(nullptr);
    std::exit(0);
}

std::string TApplication::Title() const {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return ErrorDialogTitle(n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string());
}
