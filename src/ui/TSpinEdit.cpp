// TSpinEdit.cpp: a GtkSpinButton of whole numbers.
#include "TSpinEdit.h"

#include <algorithm>
#include <cmath>

#include <gtk/gtk.h>

#include "Guard.h"
#include "LayoutScale.h"

namespace {

// GTK's own size for the arrows: the font's size read as pixels, at least 6, even.
constexpr int kMinArrow = 6;
// GtkEntry's inner border where the theme sets none.
constexpr int kInnerBorder = 2;

GtkWidget* newSpin() {
    GtkObject* adjustment = gtk_adjustment_new(0, 0, 100, 1, 10, 0);
    GtkWidget* spin = gtk_spin_button_new(GTK_ADJUSTMENT(adjustment), 1, 0);
    gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(spin), TRUE);
    // Typed values beyond the range are clamped rather than dropped.
    gtk_spin_button_set_update_policy(GTK_SPIN_BUTTON(spin), GTK_UPDATE_ALWAYS);
    return spin;
}
// The pixels of a line of text in font at dpi, as GtkEntry counts them for its height.
int lineHeight(GtkWidget* widget, const PangoFontDescription* font, double dpi) {
    PangoContext* context = gtk_widget_create_pango_context(widget);
    pango_cairo_context_set_resolution(context, dpi);
    PangoFontMetrics* metrics =
        pango_context_get_metrics(context, font, pango_context_get_language(context));
    const int pixels = PANGO_PIXELS(pango_font_metrics_get_ascent(metrics) +
                                    pango_font_metrics_get_descent(metrics));
    pango_font_metrics_unref(metrics);
    g_object_unref(context);
    return pixels;
}

} // namespace

TSpinEdit::TSpinEdit(TForm* owner) : TControl(owner, newSpin()) {
    const double factor =
        resolutionScale(gdk_screen_get_resolution(gtk_widget_get_screen(Handle())));
    if (factor > 1)
        scaleArrows(factor);
}

// GTK 2 makes the arrows as wide as the font's size in points, and their panel as high as the
// text's line with fixed borders, so at a higher resolution they stay small while the box grows:
// 14 of 288 pixels across and 56 of 81 down at 288 dpi. The panel is sized as at 96 dpi, times
// the resolution's factor: the box's font gets a size in points that makes the arrows that wide,
// drawn at a resolution that keeps the text's pixels, and the text's inner border above and below
// grows by what the fixed borders lack.
void TSpinEdit::scaleArrows(double factor) {
    GtkWidget* spin = Handle();
    gtk_widget_ensure_style(spin);
    const GtkStyle* style = gtk_widget_get_style(spin);
    const double dpi = gdk_screen_get_resolution(gtk_widget_get_screen(spin));

    const double size = pango_font_description_get_size(style->font_desc);
    const int arrowAt96 = std::max(PANGO_PIXELS(size), kMinArrow) & ~1;
    const int arrow =
        scaledPixels(arrowAt96 + 2 * style->xthickness, factor) - 2 * style->xthickness;
    const double textPixels =
        pango_font_description_get_size_is_absolute(style->font_desc) ? size : size * dpi / 72;
    textDpi_ = 72 * textPixels / (arrow * PANGO_SCALE);

    GtkBorder* given = nullptr;
    gtk_widget_style_get(spin, "inner-border", &given, nullptr);
    GtkBorder border =
        given ? *given : GtkBorder{kInnerBorder, kInnerBorder, kInnerBorder, kInnerBorder};
    if (given)
        gtk_border_free(given);
    const int borders = border.top + border.bottom + 2 * style->ythickness;
    const int extra = scaledPixels(lineHeight(spin, style->font_desc, 96) + borders, factor) -
                      (lineHeight(spin, style->font_desc, dpi) + borders);
    border.top = static_cast<gint16>(border.top + extra / 2);
    border.bottom = static_cast<gint16>(border.bottom + extra - extra / 2);
    gtk_entry_set_inner_border(GTK_ENTRY(spin), &border);

    // Last: the new font gives the box a new style.
    PangoFontDescription* font = pango_font_description_copy(style->font_desc);
    pango_font_description_set_size(font, arrow * PANGO_SCALE);
    g_signal_connect_after(spin, "style-set", G_CALLBACK(onStyleSet), this);
    g_signal_connect_after(spin, "direction-changed", G_CALLBACK(onStyleSet), this);
    gtk_widget_modify_font(spin, font);
    pango_font_description_free(font);
    onStyleSet(spin, nullptr, this);
}

void TSpinEdit::onStyleSet(GtkWidget* spin, void*, void* self) noexcept {
    // GTK gives the box's text the screen's resolution again with each new style.
    runGuarded([&] {
        pango_cairo_context_set_resolution(gtk_widget_get_pango_context(spin),
                                           static_cast<TSpinEdit*>(self)->textDpi_);
        gtk_widget_queue_resize(spin);
    });
}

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
