// TControl.cpp: placing a control in its form's client area.
#include "TControl.h"

#include <gtk/gtk.h>

#include "TForm.h"
#include "TLabel.h"

TControl::TControl(TForm* owner, GtkWidget* widget) : owner_(owner), widget_(widget) {
    if (owner_ && widget_) {
        gtk_fixed_put(GTK_FIXED(owner_->clientArea()), widget_, 0, 0);
        gtk_widget_show(widget_);
        owner_->controls_.push_back(this);
    }
}

TControl::~TControl() {
    // The widget belongs to the form's container and may outlive us until the window goes, so
    // no late signal may reach this object.
    if (widget_)
        g_signal_handlers_disconnect_by_data(widget_, this);
    if (owner_)
        std::erase(owner_->controls_, this);
}

void TControl::SetBounds(int Left, int Top, int Width, int Height) {
    width_ = Width;
    height_ = Height;
    if (!widget_)
        return;
    gtk_fixed_move(GTK_FIXED(owner_->clientArea()), widget_, owner_->scaled(Left),
                   owner_->scaled(Top));
    if (!AutoSize())
        gtk_widget_set_size_request(widget_, owner_->scaled(Width), owner_->scaled(Height));
}

void TControl::SetTabOrder(int TabOrder) {
    tabOrder_ = TabOrder;
    if (owner_)
        owner_->updateFocusChain();
}

void TControl::SetDescribedBy(const TLabel* Label) {
    AtkObject* self = gtk_widget_get_accessible(widget_);
    AtkObject* label = gtk_widget_get_accessible(Label->Handle());
    atk_object_set_description(self, Label->Caption().c_str());
    atk_object_add_relationship(self, ATK_RELATION_DESCRIBED_BY, label);
    atk_object_add_relationship(label, ATK_RELATION_DESCRIPTION_FOR, self);
}

void TControl::SetFocus() {
    if (!widget_)
        return;
    gtk_widget_grab_focus(widget_);
    // An entry selects its text as it takes the focus only where the desktop's
    // gtk-entry-select-on-focus says so.
    if (GTK_IS_EDITABLE(widget_))
        gtk_editable_select_region(GTK_EDITABLE(widget_), 0, -1);
}

TPoint TControl::ClientToScreen(TPoint point) const {
    if (!widget_ || !owner_)
        return point;
    gint x = 0, y = 0;
    gtk_widget_translate_coordinates(widget_, owner_->Handle(), 0, 0, &x, &y);
    const TPoint origin = owner_->ClientToScreen({x, y});
    return {origin.X + point.X, origin.Y + point.Y};
}
