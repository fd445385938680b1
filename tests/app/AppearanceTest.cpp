// AppearanceTest.cpp: the main window as the desktop's resolution, font and theme make it look:
// its pixels at 96 dpi against a picture of the window as it was drawn, its layout scaled for a
// higher resolution or a larger font, and the credit line's colour on a dark theme.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ios>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "CaseName.h"
#include "ColorContrast.h"
#include "Startup.h"
#include "TApplication.h"
#include "TestXlib.h"
#include "Unit1.h"
#include "WaitFor.h"
#include "XTestClient.h"
#include "XvfbServer.h"

namespace {

using namespace std::chrono_literals;
using twtest::PrintTo;

// What a desktop sets before the tool starts: X resources (as xrdb puts them on the screen) and
// the gtkrc the toolkit reads instead of the user's and the system's.
struct Desktop {
    std::string xResources;
    std::string gtkrc;
    std::string screen = "2048x1536x24";
};

// Only DejaVu (fonts-dejavu-core), rendered as Debian renders it by default, so that the pictures
// do not depend on the fonts and font settings of the machine.
std::string writeFontConfig(const std::string& dir) {
    std::string path = dir + "fonts.conf";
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

// An RGB colour as 0x00BBGGRR, as the window layer writes colours.
uint32_t colorAt(const Picture& p, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * p.width + x) * 3;
    return p.rgb[i] | p.rgb[i + 1] << 8 | p.rgb[i + 2] << 16;
}

// The tool's window in this process, on a private server set up as `desktop` says. The toolkit
// reads resources, gtkrc and fonts once, when it starts: one desktop per process.
class ToolOnDesktop {
public:
    explicit ToolOnDesktop(const Desktop& desktop)
        : server_(desktop.screen), x_(server_.display()) {
        if (!desktop.xResources.empty()) {
            XChangeProperty(x_.display(), x_.root(), XA_RESOURCE_MANAGER, XA_STRING, 8,
                            PropModeReplace,
                            reinterpret_cast<const unsigned char*>(desktop.xResources.c_str()),
                            static_cast<int>(desktop.xResources.size()));
            x_.sync();
        }
        const std::string dir = dir_.string() + "/";
        std::filesystem::create_directories(dir_);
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
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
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
    const std::filesystem::path dir_ =
        testing::TempDir() + "tapwright-appearance-" + std::to_string(getpid());
    static inline int argc_ = 1;
    static inline char argv0_[] = "tapwright";
    static inline char* argvStore_[] = {argv0_, nullptr};
    static inline char** argv_ = argvStore_;
};

// One desktop per process: a second one in the same process would be the first one again.
class OneDesktop : public testing::Test {
protected:
    void SetUp() override {
        static bool first = true;
        if (!std::exchange(first, false))
            GTEST_SKIP() << "one desktop per process; run this test alone";
    }
};

// A rectangle in the client area's coordinates.
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool inside(const Area& outer) const {
        return x >= outer.x && y >= outer.y && right() <= outer.right() &&
               bottom() <= outer.bottom();
    }
    bool contains(int px, int py) const {
        return px >= x && py >= y && px < right() && py < bottom();
    }
};

std::ostream& operator<<(std::ostream& out, const Area& a) {
    return out << a.width << "x" << a.height << "+" << a.x << "+" << a.y;
}

// Where a label's text is drawn and how large it is: the text's own extent, whatever the label
// was allocated. Labels have no X window, so their coordinates are the client area's.
Area textOfLabel(GtkWidget* label) {
    gint x = 0, y = 0;
    gtk_label_get_layout_offsets(GTK_LABEL(label), &x, &y);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(gtk_label_get_layout(GTK_LABEL(label)), nullptr, &logical);
    return {x + logical.x, y + logical.y, logical.width, logical.height};
}

// Below the baseline of an underlined label's text, across the text: where its underline lies.
// Pango places the line from the font's metrics, which do not change, but shades it as its
// release does (1.50 anti-aliases it, 1.56 draws it solid).
Area underlineOfLabel(GtkWidget* label) {
    gint x = 0, y = 0;
    gtk_label_get_layout_offsets(GTK_LABEL(label), &x, &y);
    const Area text = textOfLabel(label);
    const int baseline =
        y + pango_layout_get_baseline(gtk_label_get_layout(GTK_LABEL(label))) / PANGO_SCALE;
    return {text.x, baseline, text.width, text.bottom() - baseline};
}

// Pixels that differ between two pictures of the same size. Inside `shadeFree` a pixel counts
// only where one picture draws something (a colour other than `background`) and the other does
// not: what is drawn there must not move, but its shade may differ.
int differingPixels(const Picture& a, const Picture& b, const Area& shadeFree,
                    uint32_t background) {
    int n = 0;
    for (int y = 0; y < a.height && y < b.height; ++y)
        for (int x = 0; x < a.width && x < b.width; ++x) {
            const uint32_t pa = colorAt(a, x, y), pb = colorAt(b, x, y);
            n += shadeFree.contains(x, y) ? (pa != background) != (pb != background) : pa != pb;
        }
    return n;
}

// At 96 dpi with the toolkit's default font the window is the one it always was, to the pixel;
// only the link's underline may be shaded otherwise, in the same place.
// TAPWRIGHT_WRITE_REFERENCE=PATH writes the picture taken, to make a new reference.
TEST_F(OneDesktop, At96DpiWithTheDefaultFontTheWindowIsPixelIdenticalToTheReference) {
    ToolOnDesktop tool(Desktop{});
    const Picture shown = tool.drawnWindow();
    if (const char* out = std::getenv("TAPWRIGHT_WRITE_REFERENCE"))
        savePng(shown, out);
    const Picture reference = loadPng(TW_REFERENCE_DIR "/main-window-96dpi.png");
    ASSERT_EQ(shown.width, reference.width);
    ASSERT_EQ(shown.height, reference.height);
    const Area underline = underlineOfLabel(Form1->Label10->Handle());
    const int differing = differingPixels(shown, reference, underline, colorAt(reference, 1, 1));
    if (differing != 0)
        savePng(shown, testing::TempDir() + "main-window-96dpi-shown.png");
    EXPECT_EQ(differing, 0) << "the picture taken is in " << testing::TempDir()
                            << "main-window-96dpi-shown.png";
}

// Pixels two areas share across and down; 0 when they do not meet.
std::pair<int, int> overlap(const Area& a, const Area& b) {
    return {std::max(0, std::min(a.right(), b.right()) - std::max(a.x, b.x)),
            std::max(0, std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y))};
}

Area allocationOf(GtkWidget* widget) {
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    return {a.x, a.y, a.width, a.height};
}

// The text of an entry or spin box, in the client area's coordinates.
Area textOfEntry(GtkWidget* entry) {
    gint x = 0, y = 0;
    gtk_entry_get_layout_offsets(GTK_ENTRY(entry), &x, &y);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(gtk_entry_get_layout(GTK_ENTRY(entry)), nullptr, &logical);
    const Area at = allocationOf(entry);
    return {at.x + x + logical.x, at.y + y + logical.y, logical.width, logical.height};
}

// What a user sees of one control: the area it takes, and its text, which must lie inside it.
struct Seen {
    std::string name;
    Area area;
    Area text;
};

std::vector<Seen> seenControls() {
    const TForm1& f = *Form1;
    std::vector<Seen> seen;
    for (const auto& [name, label] :
         std::vector<std::pair<const char*, const TLabel*>>{{"Label2", f.Label2},
                                                            {"Label3", f.Label3},
                                                            {"Label4", f.Label4},
                                                            {"Label1", f.Label1},
                                                            {"Label5", f.Label5},
                                                            {"Label6", f.Label6},
                                                            {"Label7", f.Label7},
                                                            {"Label8", f.Label8},
                                                            {"Label10", f.Label10}}) {
        // A label's text is what it shows, even where it runs past its allocation.
        const Area text = textOfLabel(label->Handle());
        seen.push_back({name, text, text});
    }
    for (const auto& [name, field] :
         std::vector<std::pair<const char*, const TControl*>>{{"Edit_X", f.Edit_X},
                                                              {"Edit_Y", f.Edit_Y},
                                                              {"SpinEdit1", f.SpinEdit1},
                                                              {"SpinEdit2", f.SpinEdit2}})
        seen.push_back({name, allocationOf(field->Handle()), textOfEntry(field->Handle())});
    GtkWidget* caption = gtk_bin_get_child(GTK_BIN(f.Button1->Handle()));
    seen.push_back({"Button1", allocationOf(f.Button1->Handle()), textOfLabel(caption)});
    return seen;
}

struct ScaleCase {
    const char* name;
    Desktop desktop;
    double scale;
};

class ScaledWindow : public OneDesktop, public testing::WithParamInterface<ScaleCase> {};

// Scaled for a higher resolution or a larger font, the window is the same window, larger: each
// control where the layout puts it, scaled; no two overlap, as none do at 96 dpi; every text
// shows in full, inside its control and the window.
TEST_P(ScaledWindow, IsTheSameWindowLargerWithNothingOverlapping) {
    const ScaleCase& c = GetParam();
    ToolOnDesktop tool(c.desktop);
    ASSERT_DOUBLE_EQ(Form1->scale(), c.scale);
    // The longest count a run can show.
    Form1->Label8->SetCaption("1000000000");
    tool.drawnWindow();
    GtkWidget* form = Form1->Handle();

    const auto scaled = [&](int designPixels) {
        return static_cast<int>(std::lround(designPixels * c.scale));
    };
    const auto window = tool.x().windowGeometry(GDK_WINDOW_XID(gtk_widget_get_window(form)));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->width, scaled(337));
    EXPECT_EQ(window->height, scaled(208));
    const Area client{0, 0, window->width, window->height};

    // The fields, spin boxes and the button, where the layout puts them, scaled.
    const std::map<std::string, Area> laidOut = {{"Edit_X", {47, 30, 80, 27}},
                                                 {"Edit_Y", {216, 28, 80, 27}},
                                                 {"SpinEdit1", {152, 58, 96, 27}},
                                                 {"SpinEdit2", {152, 88, 96, 27}},
                                                 {"Button1", {224, 160, 104, 40}}};
    const std::vector<Seen> seen = seenControls();
    std::ostringstream overlaps;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const Seen& s = seen[i];
        SCOPED_TRACE(s.name);
        if (const auto it = laidOut.find(s.name); it != laidOut.end()) {
            const Area& d = it->second;
            const Area& a = s.area;
            EXPECT_EQ(a.x, scaled(d.x));
            EXPECT_EQ(a.y, scaled(d.y));
            EXPECT_EQ(a.width, scaled(d.width));
            EXPECT_EQ(a.height, scaled(d.height));
        }
        EXPECT_TRUE(s.area.inside(client)) << s.area << " reaches past the window " << client;
        EXPECT_TRUE(s.text.inside(s.area)) << "its text " << s.text << " is cut at " << s.area;
        for (std::size_t j = i + 1; j < seen.size(); ++j) {
            const auto [across, down] = overlap(s.area, seen[j].area);
            if (across > 0 && down > 0) {
                overlaps << " " << s.name << "/" << seen[j].name << " by " << across << "x" << down;
            }
        }
    }
    EXPECT_EQ(overlaps.str(), "") << "controls overlap";

    // The two labels with a font of their own grow with the others.
    const int usualHeight = textOfLabel(Form1->Label2->Handle()).height;
    for (const TLabel* own : {Form1->Label4, Form1->Label10})
        EXPECT_NEAR(textOfLabel(own->Handle()).height, usualHeight, 2)
            << "a text of its own font is not as high as the default font's, " << usualHeight;
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, ScaledWindow,
    testing::Values(
        ScaleCase{"At96Dpi", {}, 1.0},
        // What KDE's and xrdb's setting looks like; GNOME's XSETTINGS Xft/DPI and a
        // gtkrc's gtk-xft-dpi reach GTK's same setting.
        ScaleCase{"XftDpi192", {"Xft.dpi:\t192\n", ""}, 2.0},
        ScaleCase{"Sans14", {"", "gtk-font-name = \"Sans 14\"\n"}, 1.4},
        // 14 points at 192 dpi take 2.8 times the pixels of the usual font at 96.
        ScaleCase{"XftDpi192AndSans14", {"Xft.dpi:\t192\n", "gtk-font-name = \"Sans 14\"\n"}, 2.8}),
    twtest::CaseNamer());

struct ArrowCase {
    const char* name;
    Desktop desktop;
    double factor; // the resolution over 96 dpi
};

class SpinArrows : public OneDesktop, public testing::WithParamInterface<ArrowCase> {};

// The spin boxes' arrows, as the server shows their panel: at a higher resolution as large, for
// their field, as at 96 dpi, where GTK sizes them from the font's points alone.
TEST_P(SpinArrows, TakeTheSameShareOfTheirFieldAsAt96Dpi) {
    const ArrowCase& c = GetParam();
    ToolOnDesktop tool(c.desktop);
    tool.drawnWindow();
    // At 96 dpi with the usual font: 14 x 25 at the right edge of a field 96 x 27.
    constexpr int kWidthAt96 = 14, kHeightAt96 = 25;
    for (const TSpinEdit* spin : {Form1->SpinEdit1, Form1->SpinEdit2}) {
        GtkWidget* w = spin->Handle();
        const auto field = tool.x().windowGeometry(GDK_WINDOW_XID(gtk_widget_get_window(w)));
        const auto panel = tool.x().windowGeometry(GDK_WINDOW_XID(GTK_SPIN_BUTTON(w)->panel));
        ASSERT_TRUE(field && panel);
        EXPECT_NEAR(panel->width, c.factor * kWidthAt96, 1);
        EXPECT_NEAR(panel->height, c.factor * kHeightAt96, 1);
        EXPECT_EQ(panel->x + panel->width, field->x + field->width);
        EXPECT_EQ(panel->y, field->y);
    }
}

INSTANTIATE_TEST_SUITE_P(Resolutions, SpinArrows,
                         testing::Values(ArrowCase{"At96Dpi", {}, 1.0},
                                         ArrowCase{"XftDpi144", {"Xft.dpi:\t144\n", ""}, 1.5},
                                         ArrowCase{"XftDpi192", {"Xft.dpi:\t192\n", ""}, 2.0},
                                         ArrowCase{"XftDpi288", {"Xft.dpi:\t288\n", ""}, 3.0}),
                         twtest::CaseNamer());

struct PlacementCase {
    const char* name;
    Desktop desktop;
    twtest::WindowRect window;
};

class WindowPlacement : public OneDesktop, public testing::WithParamInterface<PlacementCase> {};

// With no window manager to keep it on the screen, a window grown past the screen's edge moves
// just enough to fit; one that fits stays where the layout puts it.
TEST_P(WindowPlacement, IsWhereTheLayoutPutsItOrMovedJustEnoughToFit) {
    const PlacementCase& c = GetParam();
    ToolOnDesktop tool(c.desktop);
    GtkWidget* form = Form1->Handle();
    // Not its picture: the server has none of what lies off the screen.
    ASSERT_TRUE(tool.pumpUntil([&] { return gtk_widget_get_mapped(form); }));
    EXPECT_EQ(tool.x().windowGeometry(GDK_WINDOW_XID(gtk_widget_get_window(form))), c.window);
}

constexpr const char* kSans20 = "gtk-font-name = \"Sans 20\"\n";

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowPlacement,
    testing::Values(
        // 674 x 416 at (397, 306) ends 2 pixels below a screen of 720.
        PlacementCase{"Sans20On1280x720", {"", kSans20, "1280x720x24"}, {397, 304, 674, 416}},
        PlacementCase{"Sans20On2048x1536", {"", kSans20}, {397, 306, 674, 416}},
        PlacementCase{
            "XftDpi288On1280x720", {"Xft.dpi:\t288\n", "", "1280x720x24"}, {269, 96, 1011, 624}},
        // Wider than the screen: its left edge on the screen's.
        PlacementCase{"Sans20On640x480", {"", kSans20, "640x480x24"}, {0, 64, 674, 416}}),
    twtest::CaseNamer());

struct ThemeCase {
    const char* name;
    std::string gtkrc;
    uint32_t background; // the window's, as the theme sets it
    uint32_t credit;     // the credit line's text
};

class CreditLine : public OneDesktop, public testing::WithParamInterface<ThemeCase> {};

// Blue while it stands out from the window's background; on a dark theme the theme's own link
// colour, or else its text colour. Seen in the pixels the server shows.
TEST_P(CreditLine, ShowsAColourThatStandsOutFromTheBackground) {
    const ThemeCase& c = GetParam();
    ToolOnDesktop tool(Desktop{"", c.gtkrc});
    const Picture shown = tool.drawnWindow();
    ASSERT_FALSE(shown.rgb.empty());
    EXPECT_EQ(colorAt(shown, 1, 1), c.background);

    // Text edges blend the text's colour into the background; the pixels the text covers in full
    // stand out most, and show its colour itself.
    const Area text = textOfLabel(Form1->Label10->Handle());
    uint32_t strongest = c.background;
    for (int y = text.y; y < text.bottom(); ++y)
        for (int x = text.x; x < text.right(); ++x)
            if (const uint32_t color = colorAt(shown, x, y);
                contrastRatio(color, c.background) > contrastRatio(strongest, c.background))
                strongest = color;
    EXPECT_EQ(strongest, c.credit) << std::hex << "the text is drawn in 0x" << strongest;
    EXPECT_GE(contrastRatio(strongest, c.background), kMinTextContrast);
}

// Adwaita-dark's window: #33393B behind #EEEEEC; its link colour is a light blue.
constexpr const char* kDarkStyle = R"(style "dark" {
  bg[NORMAL] = "#33393B"
  fg[NORMAL] = "#EEEEEC"
  base[NORMAL] = "#232729"
  text[NORMAL] = "#EEEEEC"
)";
constexpr const char* kDarkEnd = R"(}
widget_class "*" style "dark"
)";

INSTANTIATE_TEST_SUITE_P(
    Themes, CreditLine,
    testing::Values(
        ThemeCase{"GtkDefault", "", 0xD5DADC, 0xFF0000},
        ThemeCase{"DarkWithoutLinkColour", std::string(kDarkStyle) + kDarkEnd, 0x3B3933, 0xECEEEE},
        ThemeCase{"DarkWithLinkColour",
                  std::string(kDarkStyle) + "  GtkWidget::link-color = \"#8AB4F8\"\n" + kDarkEnd,
                  0x3B3933, 0xF8B48A}),
    twtest::CaseNamer());

} // namespace
