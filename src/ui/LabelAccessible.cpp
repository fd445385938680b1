// LabelAccessible.cpp: gail's label accessible, with the link role and a click action added for
// the labels that are links, and a caption that is current when read.
#include "LabelAccessible.h"

#include <atk/atk.h>
#include <gtk/gtk.h>

#include "Guard.h"
#include "TLabel.h"

namespace {

GType gailLabelType = 0;
GType accessibleType = 0;
AtkObjectClass* gailLabelClass = nullptr;

// The callbacks but doAction only read a flag of ours, which cannot throw, so they need no guard.
TLabel* linkOf(gpointer accessible) {
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
    TLabel* label = widget ? TLabel::fromHandle(widget) : nullptr;
    return label && label->Link() ? label : nullptr;
}

AtkRole getRole(AtkObject* accessible) noexcept {
    return linkOf(accessible) ? ATK_ROLE_LINK : gailLabelClass->get_role(accessible);
}

// gail learns of a new caption from the widget's notifications, which a held label keeps back;
// a reader's question lets them through first. Neither the TLabel's flags nor GObject's
// notifications can throw.
void catchUp(gpointer accessible) noexcept {
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
    if (TLabel* label = widget ? TLabel::fromHandle(widget) : nullptr)
        label->catchUpAccessible();
}

const gchar* getName(AtkObject* accessible) noexcept {
    catchUp(accessible);
    return gailLabelClass->get_name(accessible);
}

// gail's text operations, each after a catch-up; the rest of its text interface (extents,
// attributes, selections) reads the widget itself.
const AtkTextIface* gailText = nullptr;

template <auto Slot> struct CaughtUp;
template <class R, class... A, R (*AtkTextIface::*Slot)(AtkText*, A...)> struct CaughtUp<Slot> {
    static R read(AtkText* text, A... args) noexcept {
        catchUp(text);
        return (gailText->*Slot)(text, args...);
    }
};

// gail counts the widget's characters, which may be ahead of the text it gives while the label
// is held: the count and the characters follow that text.
gint characterCount(AtkText* text) noexcept {
    gchar* all = CaughtUp<&AtkTextIface::get_text>::read(text, 0, -1);
    const auto count = static_cast<gint>(all ? g_utf8_strlen(all, -1) : 0);
    g_free(all);
    return count;
}

gunichar characterAt(AtkText* text, gint offset) noexcept {
    gchar* one = CaughtUp<&AtkTextIface::get_text>::read(text, offset, offset + 1);
    const gunichar c = one ? g_utf8_get_char(one) : 0;
    g_free(one);
    return c;
}

gint actionCount(AtkAction* action) noexcept {
    return linkOf(action) ? 1 : 0;
}

gboolean doAction(AtkAction* action, gint i) noexcept {
    TLabel* label = linkOf(action);
    if (!label || i != 0)
        return FALSE;
    runGuarded([&] { label->clickSoon(); });
    return TRUE;
}

const gchar* actionName(AtkAction* action, gint i) noexcept {
    return linkOf(action) && i == 0 ? "click" : nullptr;
}

// GObject cannot give one object an interface that its type lacks, so every label has the action
// interface, and only a link has an action in it.
void initAction(gpointer iface, gpointer) noexcept {
    auto* action = static_cast<AtkActionIface*>(iface);
    action->get_n_actions = actionCount;
    action->do_action = doAction;
    action->get_name = actionName;
}

// The interface starts as a copy of gail's.
void initText(gpointer iface, gpointer) noexcept {
    auto* text = static_cast<AtkTextIface*>(iface);
    gailText = static_cast<const AtkTextIface*>(g_type_interface_peek_parent(iface));
    text->get_text = CaughtUp<&AtkTextIface::get_text>::read;
    text->get_text_after_offset = CaughtUp<&AtkTextIface::get_text_after_offset>::read;
    text->get_text_at_offset = CaughtUp<&AtkTextIface::get_text_at_offset>::read;
    text->get_text_before_offset = CaughtUp<&AtkTextIface::get_text_before_offset>::read;
    text->get_character_at_offset = characterAt;
    text->get_character_count = characterCount;
}

void initClass(gpointer klass, gpointer) noexcept {
    gailLabelClass = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
    ATK_OBJECT_CLASS(klass)->get_role = getRole;
    ATK_OBJECT_CLASS(klass)->get_name = getName;
}

// The factory that the registry asks for the accessible of each label.
struct Factory {
    AtkObjectFactory parent;
};
struct FactoryClass {
    AtkObjectFactoryClass parent;
};

AtkObject* createAccessible(GObject* widget) noexcept {
    auto* accessible = ATK_OBJECT(g_object_new(accessibleType, nullptr));
    atk_object_initialize(accessible, widget);
    return accessible;
}

GType accessibleTypeOf() noexcept {
    return accessibleType;
}

void initFactoryClass(gpointer klass, gpointer) noexcept {
    auto* factory = static_cast<AtkObjectFactoryClass*>(klass);
    factory->create_accessible = createAccessible;
    factory->get_accessible_type = accessibleTypeOf;
}

} // namespace

void installLabelAccessible() {
    if (accessibleType)
        return;
    AtkRegistry* registry = atk_get_default_registry();
    const GType given =
        atk_object_factory_get_accessible_type(atk_registry_get_factory(registry, GTK_TYPE_LABEL));
    // Without gail every widget has the no-op accessible, which nobody reads.
    if (!g_type_is_a(given, GTK_TYPE_ACCESSIBLE) || g_type_is_a(given, ATK_TYPE_ACTION))
        return;
    gailLabelType = given;

    GTypeQuery query;
    g_type_query(gailLabelType, &query);
    GTypeInfo info{};
    info.class_size = static_cast<guint16>(query.class_size);
    info.class_init = initClass;
    info.instance_size = static_cast<guint16>(query.instance_size);
    accessibleType = g_type_register_static(gailLabelType, "TapwrightLabelAccessible", &info,
                                            static_cast<GTypeFlags>(0));
    const GInterfaceInfo action{initAction, nullptr, nullptr};
    g_type_add_interface_static(accessibleType, ATK_TYPE_ACTION, &action);
    // Given again, over gail's: GObject lets a type replace an interface of its parent's until
    // its class is made.
    const GInterfaceInfo text{initText, nullptr, nullptr};
    g_type_add_interface_static(accessibleType, ATK_TYPE_TEXT, &text);

    GTypeInfo factoryInfo{};
    factoryInfo.class_size = sizeof(FactoryClass);
    factoryInfo.class_init = initFactoryClass;
    factoryInfo.instance_size = sizeof(Factory);
    const GType factory =
        g_type_register_static(ATK_TYPE_OBJECT_FACTORY, "TapwrightLabelAccessibleFactory",
                               &factoryInfo, static_cast<GTypeFlags>(0));
    atk_registry_set_factory_type(registry, GTK_TYPE_LABEL, factory);
}
