// TLabel.cpp: a GtkLabel at a fixed place.
#include "TLabel.h"

#include <cstdlib>
#include <optional>
#include <utility>

#include <gtk/gtk.h>

#include "ColorContrast.h"
#include "FrameHold.h"
#include "Guard.h"
#include "TForm.h"

namespace {

// The widget's data that leads back to its TLabel.
constexpr const char* kLabelKey = "tapwright-label";
// How often a held label's accessible may catch up with its caption.
constexpr int64_t kCatchUpUs = 1000000;

GtkWidget* newLabel() {
    GtkWidget* label = gtk_label_new("");
    gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.0f);
    return label;
}

// GDK's colours have 16 bits a channel; ours 8, as 0x00BBGGRR.
uint32_t fromGdk(const GdkColor& c) {
    return static_cast<uint32_t>(c.red >> 8) | static_cast<uint32_t>(c.green >> 8) << 8 |
           static_cast<uint32_t>(c.blue >> 8) << 16;
}

GdkColor toGdk(uint32_t color) {
    GdkColor c{};
    c.red = static_cast<guint16>((color & 0xFF) * 257);
    c.green = static_cast<guint16>(((color >> 8) & 0xFF) * 257);
    c.blue = static_cast<guint16>(((color >> 16) & 0xFF) * 257);
    return c;
}

// The label's own colour while it stands out from what it is drawn on, the window's background;
// on a theme where it would not (blue on a dark theme), the theme's link colour, or else its
// text colour. The theme's colours are those of its gtkrc styles, before any colour of ours.
uint32_t readableOnTheme(GtkWidget* label, GtkWidget* window, uint32_t wanted) {
    const GtkStyle* labelStyle = gtk_rc_get_style(label);
    const GtkStyle* windowStyle = window ? gtk_rc_get_style(window) : labelStyle;
    gtk_widget_ensure_style(label);
    GdkColor* link = nullptr;
    gtk_widget_style_get(label, "link-color", &link, nullptr);
    std::optional<uint32_t> linkColor;
    if (link) {
        linkColor = fromGdk(*link);
        gdk_color_free(link);
    }
    return readableColor(wanted, fromGdk(windowStyle->bg[GTK_STATE_NORMAL]), linkColor,
                         fromGdk(labelStyle->fg[GTK_STATE_NORMAL]));
}

} // namespace

TLabel::TLabel(TForm* owner) : TControl(owner, newLabel()) {
    g_object_set_data(G_OBJECT(Handle()), kLabelKey, this);
}

TLabel::~TLabel() {
    // The widget, and an accessible that assistive technology holds, may outlive this object.
    g_object_set_data(G_OBJECT(Handle()), kLabelKey, nullptr);
}

TLabel* TLabel::fromHandle(GtkWidget* widget) {
    return static_cast<TLabel*>(g_object_get_data(G_OBJECT(widget), kLabelKey));
}

void TLabel::Click() {
    if (OnClick)
        OnClick(this);
}

void TLabel::clickSoon() {
    ++pendingClicks_;
    if (!clicks_.pending())
        clicks_ = GlibSource::timeout(0, &TLabel::onClickSoon, this);
}

int TLabel::onClickSoon(void* self) noexcept {
    runGuarded([&] {
        auto* label = static_cast<TLabel*>(self);
        // Counted down first: a click may process events, and another action may come in them.
        while (label->pendingClicks_ > 0) {
            --label->pendingClicks_;
            label->Click();
        }
    });
    return G_SOURCE_REMOVE;
}

void TLabel::HoldAccessibleUpdates(bool Hold) {
    if (Hold == accessibleHeld_)
        return;
    accessibleHeld_ = Hold;
    accessibleBehind_ = false;
    nextCatchUpUs_ = 0;
    // The label's accessible learns of a new caption only through the widget's property
    // notifications; GTK itself does not need them to draw it.
    if (Hold)
        g_object_freeze_notify(G_OBJECT(Handle()));
    else
        g_object_thaw_notify(G_OBJECT(Handle()));
}

void TLabel::catchUpAccessible() {
    const int64_t now = g_get_monotonic_time();
    if (!accessibleHeld_ || !accessibleBehind_ || now < nextCatchUpUs_)
        return;
    // First: the accessible, told of the change, reads the caption again.
    accessibleBehind_ = false;
    nextCatchUpUs_ = now + kCatchUpUs;
    g_object_thaw_notify(G_OBJECT(Handle()));
    g_object_freeze_notify(G_OBJECT(Handle()));
}

void TLabel::SetFocusControl(TControl* FocusControl) {
    GtkWidget* target = FocusControl->Handle();
    // Only the relation: the caption is plain text, so it has no mnemonic key to give.
    gtk_label_set_mnemonic_widget(GTK_LABEL(Handle()), target);
    if (GTK_IS_LABEL(target))
        return;
    const std::string name = caption_.substr(0, caption_.find_last_not_of(": ") + 1);
    atk_object_set_name(gtk_widget_get_accessible(target), name.c_str());
}

void TLabel::SetCaption(const std::string& Caption) {
    if (Caption == caption_)
        return;
    caption_ = Caption;
    showSoon();
}

void TLabel::HoldDisplay(bool Hold) {
    if (Hold == displayHeld_)
        return;
    displayHeld_ = Hold;
    if (!Hold && caption_ != gtk_label_get_text(GTK_LABEL(Handle())))
        showSoon();
}

void TLabel::showSoon() {
    // An empty caption marks an end (a stop) and shows at once, also while held.
    if (displayHeld_ && !caption_.empty())
        return;
    // A caption that replaces one shown less than a frame ago waits for the frame's end; the
    // latest one is shown then: each redraw of a fast run's countdown is X server work that its
    // clicks wait behind, so no more than the display can show. An empty caption marks an end and
    // is shown at once.
    const int64_t sinceUs = g_get_monotonic_time() - shownAtUs_;
    if (caption_.empty() || sinceUs >= kFrameUs) {
        showCaption();
        return;
    }
    if (!frameEnd_.pending())
        frameEnd_ = GlibSource::timeout(static_cast<unsigned>((kFrameUs - sinceUs + 999) / 1000),
                                        &TLabel::onFrameEnd, this);
}

void TLabel::showCaption() {
    frameEnd_.reset();
    // The end of the hold shows it.
    if (displayHeld_ && !caption_.empty())
        return;
    shownAtUs_ = g_get_monotonic_time();
    accessibleBehind_ = accessibleHeld_;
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
    const GdkColor c =
        toGdk(readableOnTheme(label, owner_ ? owner_->Handle() : nullptr, Font.Color));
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
