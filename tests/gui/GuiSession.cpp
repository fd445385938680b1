// GuiSession.cpp: in-process GUI test support.
#include "GuiSession.h"

#include <memory>

#include <gtk/gtk.h>

#include "TApplication.h"
#include "TTimer.h"

namespace {

int argcStore = 1;
char argv0[] = "tapwright-test";
char* argvStore[] = {argv0, nullptr};
char** argvPtr = argvStore;

gboolean keepAwake(gpointer) {
    return G_SOURCE_CONTINUE;
}

struct DialogAnswer {
    DialogSeen* seen;
    int response;
    std::function<void()> whileOpen;
};

gboolean answer(gpointer data) {
    GtkWidget* dialog = openMessageDialog();
    if (!dialog)
        return G_SOURCE_CONTINUE;
    std::unique_ptr<DialogAnswer> a(static_cast<DialogAnswer*>(data));
    a->seen->shown = true;
    a->seen->title = gtk_window_get_title(GTK_WINDOW(dialog));
    gchar* text = nullptr;
    g_object_get(dialog, "text", &text, nullptr);
    a->seen->text = text ? text : "";
    g_free(text);
    if (a->whileOpen)
        a->whileOpen();
    gtk_dialog_response(GTK_DIALOG(dialog), a->response);
    return G_SOURCE_REMOVE;
}

} // namespace

GtkWidget* openMessageDialog() {
    GtkWidget* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next)
        if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data)))
            found = GTK_WIDGET(l->data);
    g_list_free(all);
    return found;
}

GuiSession& GuiSession::get() {
    static GuiSession session;
    return session;
}

GuiSession::GuiSession() {
    server_.setAsDisplay();
    static TApplication app(argcStore, argvPtr);
    app.Initialize();
}

bool GuiSession::pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    const guint wake = g_timeout_add(5, keepAwake, nullptr);
    bool ok = true;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end) {
            ok = pred();
            break;
        }
        g_main_context_iteration(nullptr, TRUE);
    }
    g_source_remove(wake);
    return ok;
}

bool GuiSession::letTicksPass(int n, const std::function<void()>& onPass) {
    TTimer witness;
    int ticks = 0;
    witness.OnTimer = [&](TObject*) { ++ticks; };
    witness.SetInterval(10);
    witness.SetEnabled(true);
    return pumpUntil([&] {
        if (onPass)
            onPass();
        return ticks >= n;
    });
}

void GuiSession::settle() {
    gdk_display_sync(gdk_display_get_default());
    Application->ProcessMessages();
}

void answerNextDialog(DialogSeen& seen, int response, std::function<void()> whileOpen) {
    g_timeout_add(5, answer, new DialogAnswer{&seen, response, std::move(whileOpen)});
}
