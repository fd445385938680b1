// TestXlib.h: Xlib for the tests, taken in place of <X11/Xlib.h>, so that the tests can include
// it in any order with gtest and with our own headers.
#pragma once

// Xlib's None and Bool macros would rename names in gtest's headers, which come first so.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

// X.h names pointer button 1 Button1, which is also the main window's Start button; the tests
// write the number.
#undef Button1
