// AppearanceTest.cpp: the main window as the desktop's resolution, font and theme make it look:
// its pixels at 96 dpi against a picture of the window as it was drawn.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "Startup.h"
#include "TApplication.h"
#include "TestXlib.h"
#include "Unit1.h"
#include "WaitFor.h"
#include "XTestClient.h"
#include "XvfbServer.h"

namespace {

using namespace std::chrono_literals;

// What a desktop sets before the tool starts: X resources (as xrdb puts them on the screen) and
// the gtkrc the toolkit reads instead of the user's and the system's.
struct Desktop {
    std::string xResources;
    std::string gtkrc;
};

// Only DejaVu (fonts-dejavu-core), rendered as Debian renders it by default, so that the pictures
// do not depend on the fonts and font settings of the machine.
std::string writeFontConfig(const std::string& dir) {
    const std::string path = dir + "fonts.conf";
    std::ofstream conf(path);
    conf << R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>)"
         << dir << R"(fontconfig-cache</cachedir>
  <match target="pattern">
    <edit name="family" mode="prepend" binding="strong"><string>DejaVu Sans</string></edit>
  </match>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintslight</const></edit>
    <edit name="lcdfilter" mode="assign"><const>lcddefault</const></edit>
  </match>
</fontconfig>
)";
    return path;
}

// An RGB picture, 3 bytes a pixel, rows without padding.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    friend bool operator==(const Picture&, const Picture&) = default;
};

Picture loadPng(const std::string& path) {
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
    if (!pixbuf) {
        ADD_FAILURE() << path << ": " << (error ? error->message : "cannot load");
        g_clear_error(&error);
        return {};
    }
    Picture p{gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf), {}};
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < 3; ++c)
                p.rgb.push_back(pixels[y * stride + x * channels + c]);
    g_object_unref(pixbuf);
    return p;
}

void savePng(const Picture& p, const std::string& path) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(p.rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8,
                                                 p.width, p.height, p.width * 3, nullptr, nullptr);
    GError* error = nullptr;
    if (!gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, nullptr)) {
        ADD_FAILURE() << path << ": " << (error ? error->message : "cannot save");
        g_clear_error(&error);
    }
    g_object_unref(pixbuf);
}

// Pixels that differ between two pictures of the same size.
int differingPixels(const Picture& a, const Picture& b) {
    int n = 0;
    for (std::size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3)
        n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
    return n;
}

// The tool's window in this process, on a private server set up as `desktop` says. The toolkit
// reads resources, gtkrc and fonts once, when it starts: one desktop per process.
class ToolOnDesktop {
public:
    explicit ToolOnDesktop(const Desktop& desktop)
        : server_("2048x1536x24"), x_(server_.display()) {
        if (!desktop.xResources.empty()) {
            XChangeProperty(x_.display(), x_.root(), XA_RESOURCE_MANAGER, XA_STRING, 8,
                            PropModeReplace,
                            reinterpret_cast<const unsigned char*>(desktop.xResources.c_str()),
                            static_cast<int>(desktop.xResources.size()));
            x_.sync();
        }
        const std::string dir =
            testing::TempDir() + "tapwright-appearance-" + std::to_string(getpid()) + "/";
        g_mkdir_with_parents(dir.c_str(), 0700);
        // The text cursor stays on, so that two pictures agree.
        std::ofstream(dir + "gtkrc") << "gtk-cursor-blink = 0\n" << desktop.gtkrc;
        setenv("GTK2_RC_FILES", (dir + "gtkrc").c_str(), 1);
        setenv("FONTCONFIG_FILE", writeFontConfig(dir).c_str(), 1);
        server_.setAsDisplay();
        // Where tools/screenshot's pointer is, the middle of its screen: on the window, which so
        // has the focus, and on no control that lights up under it.
        x_.warpPointer(512, 384);
        static TApplication app(argc_, argv_);
        startTool(app);
        Form1->Show();
    }
    ~ToolOnDesktop() {
        // While the server still runs: the window is destroyed there.
        Application->EndProcess();
        gdk_display_sync(gdk_display_get_default());
    }
    ToolOnDesktop(const ToolOnDesktop&) = delete;
    ToolOnDesktop& operator=(const ToolOnDesktop&) = delete;

    twtest::XTestClient& x() { return x_; }

    bool pumpUntil(const std::function<bool()>& pred) {
        return twtest::waitFor(pred, 10s, [] {
            while (gtk_events_pending())
                gtk_main_iteration();
        });
    }

    // The window's client area as the server shows it, once the window is mapped, has the focus
    // (the pointer starts on it) and two pictures in a row agree.
    Picture drawnWindow() {
        GtkWidget* form = Form1->Handle();
        const bool shown = pumpUntil(
            [&] { return gtk_widget_get_mapped(form) && gtk_window_is_active(GTK_WINDOW(form)); });
        EXPECT_TRUE(shown) << "the window was never mapped and focused";
        const Window window = GDK_WINDOW_XID(gtk_widget_get_window(form));
        Picture last;
        Picture now;
        const bool steady = pumpUntil([&] {
            gdk_window_process_all_updates();
            gdk_display_sync(gdk_display_get_default());
            last = std::move(now);
            now = capture(window);
            return !now.rgb.empty() && now == last;
        });
        EXPECT_TRUE(steady) << "the window's pixels kept changing";
        return now;
    }

private:
    Picture capture(Window window) {
        const auto rect = x_.windowGeometry(window);
        if (!rect)
            return {};
        XImage* image =
            XGetImage(x_.display(), x_.root(), rect->x, rect->y, static_cast<unsigned>(rect->width),
                      static_cast<unsigned>(rect->height), AllPlanes, ZPixmap);
        if (!image)
            return {};
        Picture p{rect->width, rect->height, {}};
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                p.rgb.push_back(static_cast<uint8_t>((pixel >> 16) & 0xFF));
                p.rgb.push_back(static_cast<uint8_t>((pixel >> 8) & 0xFF));
                p.rgb.push_back(static_cast<uint8_t>(pixel & 0xFF));
            }
        XDestroyImage(image);
        return p;
    }

    twtest::XvfbServer server_;
    twtest::XTestClient x_;
    static inline int argc_ = 1;
    static inline char argv0_[] = "tapwright";
    static inline char* argvStore_[] = {argv0_, nullptr};
    static inline char** argv_ = argvStore_;
};

// A second desktop in one process would be the first one again.
bool firstDesktop() {
    static bool first = true;
    return std::exchange(first, false);
}

// At 96 dpi with the toolkit's default font the window is the one it always was, to the pixel.
// TAPWRIGHT_WRITE_REFERENCE=PATH writes the picture taken, to make a new reference.
TEST(Appearance, At96DpiWithTheDefaultFontTheWindowIsPixelIdenticalToTheReference) {
    if (!firstDesktop())
        GTEST_SKIP() << "one desktop per process; run this test alone";
    ToolOnDesktop tool(Desktop{});
    const Picture shown = tool.drawnWindow();
    if (const char* out = std::getenv("TAPWRIGHT_WRITE_REFERENCE"))
        savePng(shown, out);
    const Picture reference = loadPng(TW_REFERENCE_DIR "/main-window-96dpi.png");
    ASSERT_EQ(shown.width, reference.width);
    ASSERT_EQ(shown.height, reference.height);
    const int differing = differingPixels(shown, reference);
    if (differing != 0)
        savePng(shown, testing::TempDir() + "main-window-96dpi-shown.png");
    EXPECT_EQ(differing, 0) << "the picture taken is in " << testing::TempDir()
                            << "main-window-96dpi-shown.png";
}

} // namespace
