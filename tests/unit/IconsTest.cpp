// IconsTest.cpp: the embedded icon bytes decode to RGBA images of the promised sizes with a visible
// pointer.

#include "Icons.h"

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const noexcept { g_object_unref(object); }
};
using LoaderPtr = std::unique_ptr<GdkPixbufLoader, GObjectUnref>;

// Returns the decoded image (owned by the loader) or fails the test with GdkPixbuf's reason.
GdkPixbuf* decode(GdkPixbufLoader* loader, const EmbeddedPng& png) {
    GError* error = nullptr;
    const bool ok = gdk_pixbuf_loader_write(loader, png.data, png.size, &error) &&
                    gdk_pixbuf_loader_close(loader, &error);
    const std::string message = error ? error->message : "";
    g_clear_error(&error);
    EXPECT_TRUE(ok) << message;
    return ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
}

int alphaAt(GdkPixbuf* image, int x, int y) {
    const guchar* row =
        gdk_pixbuf_get_pixels(image) + std::ptrdiff_t{y} * gdk_pixbuf_get_rowstride(image);
    return row[x * 4 + 3];
}

struct IconCase {
    int index;
    int pixels;
};

// Gives readable test names in ctest, which shows the printed parameter.
void PrintTo(const IconCase& c, std::ostream* os) {
    *os << c.pixels << "px";
}

class IconTest : public testing::TestWithParam<IconCase> {};

TEST_P(IconTest, DecodesToRgbaPointerOfItsSize) {
    const EmbeddedPng& png = kIconPngs[GetParam().index];
    ASSERT_EQ(png.pixels, GetParam().pixels);
    // The PNG loader is chosen by type so that a wrong signature cannot fall back to another
    // format.
    LoaderPtr loader{gdk_pixbuf_loader_new_with_type("png", nullptr)};
    ASSERT_TRUE(loader);
    GdkPixbuf* image = decode(loader.get(), png);
    ASSERT_NE(image, nullptr);

    ASSERT_EQ(gdk_pixbuf_get_width(image), png.pixels);
    ASSERT_EQ(gdk_pixbuf_get_height(image), png.pixels);
    ASSERT_TRUE(gdk_pixbuf_get_has_alpha(image));
    ASSERT_EQ(gdk_pixbuf_get_n_channels(image), 4);
    ASSERT_EQ(gdk_pixbuf_get_bits_per_sample(image), 8);

    bool transparent = false;
    bool opaque = false;
    for (int y = 0; y < png.pixels; ++y) {
        for (int x = 0; x < png.pixels; ++x) {
            transparent = transparent || alphaAt(image, x, y) == 0;
            opaque = opaque || alphaAt(image, x, y) == 255;
        }
    }
    EXPECT_TRUE(transparent) << "no transparent background";
    EXPECT_TRUE(opaque) << "no opaque pointer";

    // The pointer's tip is at the top left: that quarter of the image must show it.
    const int quarter = png.pixels / 4;
    bool tipVisible = false;
    for (int y = 0; y < quarter; ++y)
        for (int x = 0; x < quarter; ++x)
            tipVisible = tipVisible || alphaAt(image, x, y) == 255;
    EXPECT_TRUE(tipVisible) << "nothing opaque in the top-left " << quarter << "x" << quarter;
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconTest,
                         testing::Values(IconCase{0, 16}, IconCase{1, 32}, IconCase{2, 48}));

} // namespace
