// AccessibilityModules.cpp: asking the desktop whether accessibility is on, and GTK's module
// setting that loads gail and atk-bridge.
#include "AccessibilityModules.h"

#include <memory>
#include <string>
#include <string_view>

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

namespace {

constexpr std::string_view kModules[] = {"gail", "atk-bridge"};
// A launcher that does not answer in this time is taken as off; start-up must not hang on it.
constexpr int kStatusTimeoutMs = 500;

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct VariantUnref {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};

// GTK splits module lists at colons and commas.
bool listed(std::string_view list, std::string_view module) {
    while (!list.empty()) {
        const auto end = list.find_first_of(":,");
        if (list.substr(0, end) == module)
            return true;
        if (end == std::string_view::npos)
            break;
        list.remove_prefix(end + 1);
    }
    return false;
}

// at-spi-bus-launcher puts the bus's address on the root window of the display it serves.
bool atSpiBusOnDisplay() {
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const Atom property = XInternAtom(display, "AT_SPI_BUS", True);
    if (property == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 0, False,
                           AnyPropertyType, &type, &format, &items, &after, &data);
    if (data)
        XFree(data);
    return status == Success && type != None;
}

// org.a11y.Status of the session's AT-SPI bus launcher: IsEnabled or ScreenReaderEnabled. A
// connection of its own, closed again; and no bus is started for the question.
bool statusEnabled() {
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address)
        return false;
    const auto flags =
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    const std::unique_ptr<GDBusConnection, GObjectUnref> bus(
        g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, nullptr));
    if (!bus)
        return false;
    const std::unique_ptr<GVariant, VariantUnref> reply(g_dbus_connection_call_sync(
        bus.get(), "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "GetAll",
        g_variant_new("(s)", "org.a11y.Status"), G_VARIANT_TYPE("(a{sv})"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, kStatusTimeoutMs, nullptr, nullptr));
    g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
    if (!reply)
        return false;
    gboolean enabled = FALSE, screenReader = FALSE;
    const std::unique_ptr<GVariant, VariantUnref> properties(
        g_variant_get_child_value(reply.get(), 0));
    g_variant_lookup(properties.get(), "IsEnabled", "b", &enabled);
    g_variant_lookup(properties.get(), "ScreenReaderEnabled", "b", &screenReader);
    return enabled || screenReader;
}

bool accessibilityOn() {
    if (g_getenv("NO_AT_BRIDGE"))
        return false;
    if (const char* gnome = g_getenv("GNOME_ACCESSIBILITY"))
        return std::string_view(gnome) == "1";
    return atSpiBusOnDisplay() && statusEnabled();
}

} // namespace

void loadAccessibilityModules() {
    GtkSettings* settings = gtk_settings_get_default();
    gchar* setting = nullptr;
    g_object_get(settings, "gtk-modules", &setting, nullptr);
    std::string modules = setting ? setting : "";
    g_free(setting);
    const char* variable = g_getenv("GTK_MODULES");
    const std::string_view fromEnvironment = variable ? variable : "";

    std::string missing;
    // Appended piece by piece: GCC 12 at -O3 warns, wrongly, about the copy in "" + string.
    for (const std::string_view module : kModules) {
        if (listed(modules, module) || listed(fromEnvironment, module))
            continue;
        if (!missing.empty())
            missing += ':';
        missing += module;
    }
    if (missing.empty() || !accessibilityOn())
        return;
    // GTK loads the modules that a change of this setting adds, as it does for the desktop's.
    if (!modules.empty())
        modules += ':';
    modules += missing;
    gtk_settings_set_string_property(settings, "gtk-modules", modules.c_str(), "tapwright");
}
