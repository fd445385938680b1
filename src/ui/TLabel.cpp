// TLabel.cpp: a GtkLabel at a fixed place.
#include "TLabel.h"

#include <cstdlib>
#include <utility>

#include <gtk/gtk.h>

#include "FrameHold.h"
#include "Guard.h"
#include "TForm.h"

namespace {

GtkWidget* newLabel() {
    GtkWidget* label = gtk_label_new("");
    gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.0f);
    return label;
}
} // namespace

TLabel::TLabel(TForm* owner) : TControl(owner, newLabel()) {}

void TLabel::SetCaption(const std::string& Caption) {
    if (Caption == caption_)
        return;
    caption_ = Caption;
    // A caption that replaces one shown less than a frame ago waits for the frame's end; the
    // latest one is shown then. An empty caption marks an end and is shown at once.
    const int64_t sinceUs = g_get_monotonic_time() - shownAtUs_;
    if (caption_.empty() || sinceUs >= kHalfFrameUs) {
        showCaption();
        return;
    }
    if (!frameEnd_.pending())
        frameEnd_ =
            GlibSource::timeout(static_cast<unsigned>((kHalfFrameUs - sinceUs + 999) / 1000),
                                &TLabel::onFrameEnd, this);
}

void TLabel::showCaption() {
    frameEnd_.reset();
    shownAtUs_ = g_get_monotonic_time();
    // Plain text: a caption is never taken as markup or mnemonics.
    gtk_label_set_text(GTK_LABEL(Handle()), caption_.c_str());
}

int TLabel::onFrameEnd(void* self) noexcept {
    runGuarded([&] { static_cast<TLabel*>(self)->showCaption(); });
    return G_SOURCE_REMOVE;
}

void TLabel::SetFont(const TFont& Font) {
    GtkWidget* label = Handle();
    PangoFontDescription* desc = pango_font_description_new();
    if (!Font.Name.empty())
        pango_font_description_set_family(desc, Font.Name.c_str());
    // Negative heights are character heights in pixels, design pixels like the layout's.
    if (Font.Height != 0)
        pango_font_description_set_absolute_size(
            desc, std::abs(Font.Height) * (owner_ ? owner_->scale() : 1.0) * PANGO_SCALE);
    if (Font.Style & fsBold)
        pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
    if (Font.Style & fsItalic)
        pango_font_description_set_style(desc, PANGO_STYLE_ITALIC);
    gtk_widget_modify_font(label, desc);
    pango_font_description_free(desc);

    PangoAttrList* attrs = pango_attr_list_new();
    if (Font.Style & fsUnderline)
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    gtk_label_set_attributes(GTK_LABEL(label), attrs);
    pango_attr_list_unref(attrs);

    if (Font.Color == clDefault) {
        gtk_widget_modify_fg(label, GTK_STATE_NORMAL, nullptr);
        return;
    }
    GdkColor c{};
    c.red = static_cast<guint16>((Font.Color & 0xFF) * 257);
    c.green = static_cast<guint16>(((Font.Color >> 8) & 0xFF) * 257);
    c.blue = static_cast<guint16>(((Font.Color >> 16) & 0xFF) * 257);
    gtk_widget_modify_fg(label, GTK_STATE_NORMAL, &c);
}

void TLabel::SetCursor(TCursor Cursor) {
    cursor_ = Cursor;
}

bool TLabel::buttonUp(bool onLabel) {
    return std::exchange(pressed_, false) && onLabel;
}

bool TLabel::contains(int formX, int formY) const {
    GtkAllocation a;
    gtk_widget_get_allocation(Handle(), &a);
    return gtk_widget_get_visible(Handle()) && formX >= a.x && formY >= a.y &&
           formX < a.x + a.width && formY < a.y + a.height;
}
