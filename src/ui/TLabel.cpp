// TLabel.cpp: a GtkLabel inside an event box, so it can take clicks and show a cursor.
#include "TLabel.h"

#include <gtk/gtk.h>

#include "Guard.h"

TLabel::TLabel(TForm* Owner) : TControl(Owner, gtk_event_box_new()) {
    label_ = gtk_label_new("");
    gtk_misc_set_alignment(GTK_MISC(label_), 0.0f, 0.0f);
    gtk_container_add(GTK_CONTAINER(Handle()), label_);
    gtk_widget_show(label_);
    gtk_widget_add_events(Handle(), GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
    g_signal_connect(Handle(), "button-press-event", G_CALLBACK(onPress), this);
    g_signal_connect(Handle(), "button-release-event", G_CALLBACK(onRelease), this);
    g_signal_connect(Handle(), "realize", G_CALLBACK(onRealize), this);
}

void TLabel::SetCaption(const std::string& Caption) {
    if (Caption == caption_)
        return;
    caption_ = Caption;
    // Plain text: a caption is never taken as markup or mnemonics.
    gtk_label_set_text(GTK_LABEL(label_), caption_.c_str());
}

void TLabel::SetFont(const TFont& Font) {
    font_ = Font;
    PangoFontDescription* desc = pango_font_description_new();
    if (!Font.Name.empty())
        pango_font_description_set_family(desc, Font.Name.c_str());
    if (Font.Height < 0)
        pango_font_description_set_absolute_size(desc, -Font.Height * PANGO_SCALE);
    else if (Font.Height > 0)
        pango_font_description_set_absolute_size(desc, Font.Height * PANGO_SCALE);
    if (Font.Style & fsBold)
        pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
    if (Font.Style & fsItalic)
        pango_font_description_set_style(desc, PANGO_STYLE_ITALIC);
    gtk_widget_modify_font(label_, desc);
    pango_font_description_free(desc);

    PangoAttrList* attrs = pango_attr_list_new();
    if (Font.Style & fsUnderline)
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    gtk_label_set_attributes(GTK_LABEL(label_), attrs);
    pango_attr_list_unref(attrs);

    if (Font.Color != clDefault) {
        GdkColor c;
        c.pixel = 0;
        c.red = static_cast<guint16>((Font.Color & 0xFF) * 257);
        c.green = static_cast<guint16>(((Font.Color >> 8) & 0xFF) * 257);
        c.blue = static_cast<guint16>(((Font.Color >> 16) & 0xFF) * 257);
        gtk_widget_modify_fg(label_, GTK_STATE_NORMAL, &c);
    } else {
        gtk_widget_modify_fg(label_, GTK_STATE_NORMAL, nullptr);
    }
}

void TLabel::SetCursor(TCursor Cursor) {
    cursor_ = Cursor;
    if (gtk_widget_get_realized(Handle()))
        onRealize(Handle(), this);
}

void TLabel::onRealize(GtkWidget* widget, void* self) noexcept {
    runGuarded([&] {
        auto* label = static_cast<TLabel*>(self);
        GdkWindow* w = gtk_widget_get_window(widget);
        if (!w)
            return;
        if (label->cursor_ == crHandPoint) {
            GdkCursor* hand = gdk_cursor_new_for_display(gtk_widget_get_display(widget), GDK_HAND2);
            gdk_window_set_cursor(w, hand);
            gdk_cursor_unref(hand);
        } else {
            gdk_window_set_cursor(w, nullptr);
        }
    });
}

int TLabel::onPress(GtkWidget*, void* event, void* self) noexcept {
    auto* e = static_cast<GdkEventButton*>(event);
    auto* label = static_cast<TLabel*>(self);
    if (e->type == GDK_BUTTON_PRESS && e->button == 1)
        label->pressed_ = true;
    return FALSE;
}

int TLabel::onRelease(GtkWidget* widget, void* event, void* self) noexcept {
    auto* e = static_cast<GdkEventButton*>(event);
    auto* label = static_cast<TLabel*>(self);
    if (e->button != 1 || !label->pressed_)
        return FALSE;
    label->pressed_ = false;
    // The press grabbed the pointer for us; a release outside the label is no click.
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    const bool inside = e->x >= 0 && e->y >= 0 && e->x < a.width && e->y < a.height;
    if (inside && label->OnClick)
        runGuarded([&] { label->OnClick(label); });
    return FALSE;
}
