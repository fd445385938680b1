// AccessibilityModules.h: GTK's accessibility modules, loaded when the desktop has
// accessibility on.
#pragma once

// GTK 2 widgets reach assistive technology only through the gail and atk-bridge modules, which
// GTK loads from GTK_MODULES and from the desktop's Gtk/Modules setting. A desktop that turns
// accessibility on elsewhere (the AT-SPI bus's IsEnabled, which a screen reader sets and which
// follows GNOME's toolkit-accessibility setting; GNOME_ACCESSIBILITY=1) expects a GTK 2 program
// to load them itself. Loads what of the two is missing then; GNOME_ACCESSIBILITY=0 or
// NO_AT_BRIDGE keep them out. Costs one look at the root window where no AT-SPI bus serves the
// display. Once, right after GTK is initialised.
void loadAccessibilityModules();
