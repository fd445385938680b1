// DialogAnswerer.cpp: a GLib timeout that finds a mapped message dialog and answers it.
#include "DialogAnswerer.h"

#include <utility>

#include <gtk/gtk.h>

#include "Guard.h"

// A GLib timeout looks every 5 ms for a mapped message dialog; if several are mapped, the last in
// GTK's list is taken. Its title and text are recorded first, then whileOpen runs, and the
// response goes out last.
GtkWidget* openMessageDialog() {
    GtkWidget* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next)
        if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data)))
            found = GTK_WIDGET(l->data);
    // Frees the list's links only; the windows still belong to GTK.
    g_list_free(all);
    return found;
}

DialogAnswerer::DialogAnswerer(int response, std::function<void()> whileOpen)
    : response_(response), whileOpen_(std::move(whileOpen)),
      // The dialog runs its own modal loop, which dispatches this source too.
      source_(GlibSource::timeout(5, &DialogAnswerer::check, this)) {}

std::vector<std::string> DialogAnswerer::texts() const {
    std::vector<std::string> texts;
    texts.reserve(shown_.size());
    for (const Shown& s : shown_)
        texts.push_back(s.text);
    return texts;
}

int DialogAnswerer::check(void* self) noexcept {
    // whileOpen is the test's code and may throw; an exception leaving this noexcept callback
    // would terminate the process.
    runGuarded([&] {
        if (GtkWidget* dialog = openMessageDialog())
            static_cast<DialogAnswerer*>(self)->answer(dialog);
    });
    return G_SOURCE_CONTINUE;
}

void DialogAnswerer::answer(GtkWidget* dialog) {
    gchar* text = nullptr;
    g_object_get(dialog, "text", &text, nullptr);
    const gchar* title = gtk_window_get_title(GTK_WINDOW(dialog));
    // Copied before whileOpen and the response, after which the dialog may be gone.
    shown_.push_back({title ? title : "", text ? text : ""});
    g_free(text);
    if (whileOpen_)
        whileOpen_();
    gtk_dialog_response(GTK_DIALOG(dialog), response_);
}
