// ErrorReport.cpp: the error report's log lines, its dialog and its text on standard output.
#include "ErrorReport.h"

#include <execinfo.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdio>
#include <utility>

#include <gtk/gtk.h>

#include "ErrorText.h"
#include "TForm.h"

namespace {

// The log has the whole message; the dialog and standard output a screenful.
constexpr std::size_t kDialogMessageBytes = 1000;

// The dialog that runErrorDialog waits on, for closeErrorDialog.
GtkWidget* openDialog = nullptr;

std::string dialogTitle() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return errorDialogTitle(n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string());
}

} // namespace

void logError(const std::string& message) noexcept {
    std::fprintf(stderr, "tapwright: %s\n", message.c_str());
    void* frames[64];
    const int n = backtrace(frames, 64);
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
}

void printError(const std::string& message) {
    // No dialog, so no buttons to explain.
    const std::string text = errorMessageText(shortenForDialog(message, kDialogMessageBytes));
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

ReportAnswer runErrorDialog(TForm* parent, const std::string& message) {
    const std::string text = errorDialogText(shortenForDialog(message, kDialogMessageBytes));
    // "%s": the message may hold user text and must never act as a format or as markup.
    GtkWidget* dialog =
        gtk_message_dialog_new(parent ? GTK_WINDOW(parent->Handle()) : nullptr, GTK_DIALOG_MODAL,
                               GTK_MESSAGE_ERROR, GTK_BUTTONS_OK_CANCEL, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), dialogTitle().c_str());
    // A pasted text has no spaces to wrap at; break inside words too, so the dialog stays on
    // screen.
    GList* labels = gtk_container_get_children(
        GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))));
    for (GList* l = labels; l; l = l->next)
        if (GTK_IS_LABEL(l->data))
            gtk_label_set_line_wrap_mode(GTK_LABEL(l->data), PANGO_WRAP_WORD_CHAR);
    g_list_free(labels);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    openDialog = dialog;
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    const bool closed = openDialog == nullptr;
    openDialog = nullptr;
    gtk_widget_destroy(dialog);
    if (closed)
        return ReportAnswer::Closed;
    return response == GTK_RESPONSE_OK ? ReportAnswer::Ok : ReportAnswer::Cancel;
}

void closeErrorDialog() noexcept {
    if (GtkWidget* dialog = std::exchange(openDialog, nullptr))
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_NONE);
}
