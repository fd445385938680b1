// TEdit.cpp: a GtkEntry.
#include "TEdit.h"

#include <gtk/gtk.h>

TEdit::TEdit(TForm* owner) : TControl(owner, gtk_entry_new()) {}

std::string TEdit::Text() const {
    return gtk_entry_get_text(GTK_ENTRY(Handle()));
}

void TEdit::SetText(const std::string& Text) {
    // Untouched widget: no redraw, and the user's cursor and selection stay.
    if (Text == gtk_entry_get_text(GTK_ENTRY(Handle())))
        return;
    gtk_entry_set_text(GTK_ENTRY(Handle()), Text.c_str());
}
