// make_icons: draws the tool's arrow-pointer icon at 16, 32 and 48 pixels for the window and at
// 64, 128 and 256 for menus and software centres, and saves icon-<size>.png.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "PixbufOwner.h"

namespace {

struct Point {
    double x;
    double y;
};

struct Rgb {
    double r;
    double g;
    double b;
};

// The pointer on a 16-unit grid, clockwise from the tip. Straight edges sit on whole units, so at
// every size (a whole multiple of 16 pixels) they fall on pixel boundaries and the outline stays
// crisp.
constexpr std::array<Point, 7> kPointer{{
    {3.0, 1.0},   // tip
    {12.0, 10.0}, // end of the 45-degree edge
    {9.0, 10.0},  // where the tail leaves the wing
    {11.5, 15.0}, // tail, lower right
    {8.0, 15.0},  // tail, lower left
    {6.0, 11.0},  // notch
    {3.0, 14.0},  // foot of the vertical edge
}};

constexpr double kGridUnits = 16.0;
constexpr int kSamplesPerAxis = 8;
constexpr Rgb kFill{0xE0, 0xE0, 0xE0};
constexpr Rgb kOutline{0x20, 0x20, 0x20};
constexpr std::array<int, 6> kSizes{16, 32, 48, 64, 128, 256};

bool insidePolygon(const std::vector<Point>& polygon, Point p) {
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

double distanceToSegment(Point p, Point a, Point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double t =
        std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double distanceToOutline(const std::vector<Point>& polygon, Point p) {
    double best = INFINITY;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
        best = std::min(best, distanceToSegment(p, polygon[j], polygon[i]));
    return best;
}

std::uint8_t toByte(double value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

// The outline is drawn inside the polygon, so every size keeps the same silhouette.
PixbufOwner drawIcon(int size) {
    const double scale = size / kGridUnits;
    std::vector<Point> polygon;
    polygon.reserve(kPointer.size());
    for (const Point& p : kPointer)
        polygon.push_back({p.x * scale, p.y * scale});
    const double outlineWidth = scale;

    PixbufOwner pixbuf{gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size)};
    if (!pixbuf)
        throw std::runtime_error("cannot allocate a " + std::to_string(size) + " pixel image");
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());

    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int covered = 0;
            Rgb sum{0, 0, 0};
            for (int sy = 0; sy < kSamplesPerAxis; ++sy) {
                for (int sx = 0; sx < kSamplesPerAxis; ++sx) {
                    const Point p{x + (sx + 0.5) / kSamplesPerAxis,
                                  y + (sy + 0.5) / kSamplesPerAxis};
                    if (!insidePolygon(polygon, p))
                        continue;
                    const Rgb& c = distanceToOutline(polygon, p) < outlineWidth ? kOutline : kFill;
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                    ++covered;
                }
            }
            guchar* out = pixels + std::ptrdiff_t{y} * stride + std::ptrdiff_t{x} * 4;
            // Colour is averaged over the covered samples only: GdkPixbuf stores straight alpha.
            const double n = covered ? covered : 1;
            out[0] = toByte(sum.r / n);
            out[1] = toByte(sum.g / n);
            out[2] = toByte(sum.b / n);
            out[3] = toByte(255.0 * covered / (kSamplesPerAxis * kSamplesPerAxis));
        }
    }
    return pixbuf;
}

void savePng(GdkPixbuf* pixbuf, const std::string& path) {
    GError* error = nullptr;
    if (!gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, nullptr)) {
        const std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("cannot write " + path + ": " + message);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    try {
        for (int size : kSizes) {
            const std::string path =
                std::string(argv[1]) + "/icon-" + std::to_string(size) + ".png";
            savePng(drawIcon(size).get(), path);
            std::printf("wrote %s\n", path.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_icons: %s\n", e.what());
        return 1;
    }
    return 0;
}
