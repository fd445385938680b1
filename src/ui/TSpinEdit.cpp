// TSpinEdit.cpp: a GtkSpinButton of whole numbers.
#include "TSpinEdit.h"

#include <gtk/gtk.h>

namespace {
GtkWidget* newSpin() {
    GtkObject* adjustment = gtk_adjustment_new(0, 0, 100, 1, 10, 0);
    GtkWidget* spin = gtk_spin_button_new(GTK_ADJUSTMENT(adjustment), 1, 0);
    gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(spin), TRUE);
    // Typed values beyond the range are clamped rather than dropped.
    gtk_spin_button_set_update_policy(GTK_SPIN_BUTTON(spin), GTK_UPDATE_ALWAYS);
    return spin;
}
} // namespace

TSpinEdit::TSpinEdit(TForm* owner) : TControl(owner, newSpin()) {}

void TSpinEdit::SetMaxValue(int MaxValue) {
    gtk_spin_button_set_range(GTK_SPIN_BUTTON(Handle()), 0, MaxValue);
}

int TSpinEdit::Value() const {
    GtkSpinButton* spin = GTK_SPIN_BUTTON(Handle());
    const gchar* text = gtk_entry_get_text(GTK_ENTRY(spin));
    gchar* end = nullptr;
    g_strtod(text, &end);
    // Take over what the user typed, even before Enter or a change of focus. GTK would read text
    // that is no number ("", "-") as 0; such text keeps the last value, which is shown again.
    if (end != text && *end == '\0')
        gtk_spin_button_update(spin);
    else
        gtk_spin_button_set_value(spin, gtk_spin_button_get_value(spin));
    return gtk_spin_button_get_value_as_int(spin);
}

void TSpinEdit::SetValue(int Value) {
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(Handle()), Value);
}
