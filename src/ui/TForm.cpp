// TForm.cpp: the top-level window and its fixed-position client area.
#include "TForm.h"

#include <algorithm>

#include <gtk/gtk.h>

#include "FrameHold.h"
#include "Guard.h"
#include "LayoutScale.h"
#include "Notice.h"
#include "PixbufOwner.h"
#include "TApplication.h"
#include "TLabel.h"

namespace {

// GTK 2 draws texts at gtk-xft-dpi: XSETTINGS' Xft/DPI, else the X resource Xft.dpi, else the
// screen's size in millimetres; a gtkrc may set it too. GDK_SCALE means nothing to GTK 2.
double desktopScale(GtkWidget* window) {
    gint dpi = -1;
    gchar* fontName = nullptr;
    g_object_get(gtk_widget_get_settings(window), "gtk-xft-dpi", &dpi, "gtk-font-name", &fontName,
                 nullptr);
    DesktopMetrics metrics;
    if (dpi > 0)
        metrics.dpi = dpi / 1024.0;
    if (fontName) {
        PangoFontDescription* font = pango_font_description_from_string(fontName);
        metrics.fontSize = static_cast<double>(pango_font_description_get_size(font)) / PANGO_SCALE;
        metrics.fontSizeInPixels = pango_font_description_get_size_is_absolute(font);
        pango_font_description_free(font);
        g_free(fontName);
    }
    return layoutScale(metrics);
}

} // namespace

TForm::TForm() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    scale_ = desktopScale(window_);
    fixed_ = gtk_fixed_new();
    // Without this the window could not be made smaller than its controls; a form has no
    // size limits, smaller windows just clip.
    gtk_widget_set_size_request(fixed_, 1, 1);
    gtk_container_add(GTK_CONTAINER(window_), fixed_);
    gtk_widget_show(fixed_);
    g_signal_connect(window_, "delete-event", G_CALLBACK(onDelete), this);
    // Labels have no window: their clicks and cursor come from the events of the form's own.
    gtk_widget_add_events(window_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                       GDK_POINTER_MOTION_MASK | GDK_LEAVE_NOTIFY_MASK);
    g_signal_connect(window_, "button-press-event", G_CALLBACK(onButton), this);
    g_signal_connect(window_, "button-release-event", G_CALLBACK(onButton), this);
    g_signal_connect(window_, "motion-notify-event", G_CALLBACK(onMotion), this);
    g_signal_connect(window_, "leave-notify-event", G_CALLBACK(onMotion), this);
    focus_ = std::make_unique<FrameHold>(window_, FrameHold::Kind::Focus);
}

TForm::~TForm() {
    Destroy();
    components_.clear();
    g_signal_handlers_disconnect_by_data(window_, this);
    focus_.reset();
    notices_.clear();
    gtk_widget_destroy(window_);
}

void TForm::SetCaption(const std::string& Caption) {
    gtk_window_set_title(GTK_WINDOW(window_), Caption.c_str());
}

void TForm::SetBounds(int Left, int Top, int ClientWidth, int ClientHeight) {
    left_ = Left;
    top_ = Top;
    width_ = scaled(ClientWidth);
    height_ = scaled(ClientHeight);
    gtk_window_move(GTK_WINDOW(window_), Left, Top);
    // The place on the screen is the user's, not the layout's: it stays as given (see Show).
    gtk_window_set_default_size(GTK_WINDOW(window_), width_, height_);
}

int TForm::scaled(int designPixels) const {
    return scaledPixels(designPixels, scale_);
}

void TForm::SetIcon(const TIconImages& pngs) {
    withPixbufList(pngs, [&](GList* list) { gtk_window_set_icon_list(GTK_WINDOW(window_), list); });
}

void TForm::Show() {
    // Place before mapping, so the window appears where it was asked to.
    const TPoint at = placement();
    gtk_window_move(GTK_WINDOW(window_), at.X, at.Y);
    gtk_widget_show(window_);
}

TPoint TForm::placement() const {
    if (scale_ == 1)
        return {left_, top_};
    // The place was chosen for the window as drawn; grown, it may run off the screen, or off
    // the monitor that holds its corner, where a window manager does not keep it on.
    GdkScreen* screen = gtk_widget_get_screen(window_);
    GdkRectangle monitor;
    gdk_screen_get_monitor_geometry(screen, gdk_screen_get_monitor_at_point(screen, left_, top_),
                                    &monitor);
    return {fitOnScreen(left_, width_, monitor.x, monitor.width),
            fitOnScreen(top_, height_, monitor.y, monitor.height)};
}

void TForm::Hide() {
    gtk_widget_hide(window_);
}

bool TForm::Visible() const {
    return gtk_widget_get_visible(window_);
}

void TForm::Close() {
    if (Application && Application->MainForm() == this)
        Application->Terminate();
    else
        Hide();
}

void TForm::Destroy() {
    if (destroyed_)
        return;
    destroyed_ = true;
    Hide();
    if (OnDestroy)
        runGuarded([&] { OnDestroy(this); });
    // Timers go with the components, so no tick can follow OnDestroy.
    components_.clear();
}

TPoint TForm::ClientToScreen(TPoint point) const {
    gint x = 0, y = 0;
    if (GdkWindow* w = gtk_widget_get_window(window_))
        gdk_window_get_origin(w, &x, &y);
    return {x + point.X, y + point.Y};
}

void TForm::Announce(const std::string& Message) {
    AtkObject* window = gtk_widget_get_accessible(window_);
    // Without the accessibility modules nobody could hear it.
    if (ATK_IS_NO_OP_OBJECT(window))
        return;
    // A notice of its own for each message: a screen reader reads the text when it handles the
    // event, and by then a quick run may have ended and announced that too.
    auto it = std::find_if(notices_.begin(), notices_.end(),
                           [&](const auto& notice) { return notice->text() == Message; });
    if (it == notices_.end())
        it = notices_.insert(notices_.end(), std::make_unique<Notice>(window, Message));
    (*it)->show();
}

void TForm::updateFocusChain() {
    std::vector<TControl*> order;
    for (TControl* c : controls_)
        if (c->TabOrder() >= 0 && c->Handle())
            order.push_back(c);
    std::stable_sort(order.begin(), order.end(),
                     [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
    GList* chain = nullptr;
    for (TControl* c : order)
        chain = g_list_append(chain, c->Handle());
    gtk_container_set_focus_chain(GTK_CONTAINER(fixed_), chain);
    g_list_free(chain);
}

int TForm::onDelete(GtkWidget*, void*, void* self) noexcept {
    runGuarded([&] { static_cast<TForm*>(self)->Close(); });
    // The window stays; it is destroyed with the application.
    return TRUE;
}

TLabel* TForm::labelAt(int x, int y) const {
    // The first label laid out at the point takes it.
    for (TControl* c : controls_)
        if (auto* label = dynamic_cast<TLabel*>(c); label && label->contains(x, y))
            return label;
    return nullptr;
}

int TForm::onButton(GtkWidget*, GdkEvent* event, void* self) noexcept {
    runGuarded([&] { static_cast<TForm*>(self)->dispatchButton(*event); });
    return FALSE;
}

int TForm::onMotion(GtkWidget*, GdkEvent* event, void* self) noexcept {
    runGuarded([&] { static_cast<TForm*>(self)->dispatchMotion(*event); });
    return FALSE;
}

void TForm::dispatchButton(const GdkEvent& event) {
    const GdkEventButton& e = event.button;
    // Only events on the form's own window: controls with windows handle theirs.
    if (e.window != gtk_widget_get_window(window_) || e.button != 1 ||
        (e.type != GDK_BUTTON_PRESS && e.type != GDK_BUTTON_RELEASE))
        return;
    // The press grabbed the pointer, so a release outside the label arrives here too. The click
    // comes last: its handler may change the form.
    const TLabel* at = labelAt(static_cast<int>(e.x), static_cast<int>(e.y));
    TLabel* clicked = nullptr;
    for (TControl* c : controls_) {
        auto* label = dynamic_cast<TLabel*>(c);
        if (!label)
            continue;
        if (e.type == GDK_BUTTON_PRESS)
            label->buttonDown(label == at);
        else if (label->buttonUp(label == at))
            clicked = label;
    }
    if (clicked)
        clicked->Click();
}

void TForm::dispatchMotion(const GdkEvent& event) {
    GdkWindow* window = gtk_widget_get_window(window_);
    bool hand = false;
    if (event.type == GDK_MOTION_NOTIFY) {
        const GdkEventMotion& e = event.motion;
        if (e.window != window)
            return;
        const TLabel* label = labelAt(static_cast<int>(e.x), static_cast<int>(e.y));
        hand = label && label->showsHand();
    }
    if (hand == handCursor_)
        return;
    handCursor_ = hand;
    if (hand) {
        GdkCursor* cursor = gdk_cursor_new_for_display(gtk_widget_get_display(window_), GDK_HAND2);
        gdk_window_set_cursor(window, cursor);
        gdk_cursor_unref(cursor);
    } else {
        gdk_window_set_cursor(window, nullptr);
    }
}
